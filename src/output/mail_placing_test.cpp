// Where a built mail lands in AUTOEXEC: building writes nothing, a box
// file of any letter case is appended to and shared by the mails of a run,
// a plain message goes around a taken name, nothing is written through a
// link, and a failed write leaves no file.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "data/tables.h"
#include "output/mail_writer.h"
#include "platform/pickup.h"
#include "platform/stop.h"
#include "state/settings.h"
#include "support/strings.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/mail_samples.h"
#include "tests/support/scripted_console.h"

namespace jubilot {
namespace {

using testing::bodyOf;
using testing::boxOf;
using testing::fidoBox;
using testing::FileSizeLimit;
using testing::MailFiles;
using testing::ScriptedConsole;
using testing::stopCode;

// ---------------------------------------------------------------- placing

class MailPlace : public MailFiles {};

// A mail is built first and placed later: building writes nothing, and the
// new file gets its extension in lower case.
TEST_F(MailPlace, TheBuildersNameTheFileAndWriteNothing) {
  defaultFidoBox = fidoBox();
  struct Case {
    const char* what;
    MailFile mail;
    std::string fileName;
    bool zconnect;
  };
  const Case cases[] = {
      {"a ZConnect box",
       boxMailFile(bodyOf({"Hallo"}), "JUB00001.msg", "maria@example.net", "Gruss",
                   boxOf("MAILBOX", 2)),
       "MAILBOX.ips", true},
      {"a box of another net type",
       boxMailFile(bodyOf({"Hallo"}), "JUB00001.msg", "maria@example.net", "Gruss",
                   boxOf("MAGIC", 3)),
       "JUB00001.msg", false},
      {"a plain message",
       plainMessageFile(bodyOf({"Hallo"}), "INSTALL.msg", "a@b", "Gruss", boxOf("BOX", 0)),
       "INSTALL.msg", false},
      {"an own mail", ownMailFile(bodyOf({"x"}), "REPORT00.zer", "Hans Muster", "Bericht"),
       "REPORT00.zer", true},
      {"a ZConnect mail",
       zconnectMailFile(bodyOf({"x"}), "REMIND.zer", "Erika", "Jubilot", "Denk dran", "", "",
                        fidoBox()),
       "REMIND.zer", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.mail.fileName.str(), c.fileName) << c.what;
    EXPECT_EQ(c.mail.zconnect, c.zconnect) << c.what;
    EXPECT_FALSE(c.mail.bytes.empty()) << c.what;
  }
  EXPECT_TRUE(autoexecFiles().empty());
  const platform::Placement placed = placeMail(cases[0].mail);
  EXPECT_TRUE(placed.created);
  EXPECT_EQ(autoexecFiles(), std::vector<std::string>{"MAILBOX.ips"});
  EXPECT_EQ(dir.read("AUTOEXEC/MAILBOX.ips"), cases[0].mail.bytes);
}

// A box file that is there under another letter case (one the point
// program left, or an older run's upper-case name) is appended to; no
// second file beside it.
TEST_F(MailPlace, AnExistingBoxFileOfAnyCaseIsAppendedTo) {
  for (const char* existing : {"MAILBOX.IPS", "MAILBOX.Ips", "mailbox.ips"}) {
    SCOPED_TRACE(existing);
    dir.write(std::string("AUTOEXEC/") + existing, "EMP: alt\r\n");
    const platform::Placement placed =
        placeMail(MailFile{Text("MAILBOX.ips"), true, "EMP: neu\r\n"});
    EXPECT_FALSE(placed.created);
    EXPECT_EQ(autoexecFiles(), std::vector<std::string>{existing});
    EXPECT_EQ(dir.read(std::string("AUTOEXEC/") + existing), "EMP: alt\r\nEMP: neu\r\n");
    std::filesystem::remove(dir.file(std::string("AUTOEXEC/") + existing));
  }
}

// Mails of one run to one box share its file, kept open between them;
// once the point program has taken the file, the next mail makes a new
// one.
TEST_F(MailPlace, MailsToOneBoxShareItsFileUntilItIsTaken) {
  platform::PickupAppends appends;
  EXPECT_TRUE(placeMail(MailFile{Text("MAILBOX.ips"), true, "EMP: eins\r\n"}, appends).created);
  EXPECT_FALSE(placeMail(MailFile{Text("MAILBOX.ips"), true, "EMP: zwei\r\n"}, appends).created);
  std::filesystem::rename(dir.file("AUTOEXEC/MAILBOX.ips"), dir.file("TAKEN.ips"));
  EXPECT_TRUE(placeMail(MailFile{Text("MAILBOX.ips"), true, "EMP: drei\r\n"}, appends).created);
  EXPECT_FALSE(placeMail(MailFile{Text("MAILBOX.ips"), true, "EMP: vier\r\n"}, appends).created);
  appends.close();
  EXPECT_EQ(dir.read("TAKEN.ips"), "EMP: eins\r\nEMP: zwei\r\n");
  EXPECT_EQ(dir.read("AUTOEXEC/MAILBOX.ips"), "EMP: drei\r\nEMP: vier\r\n");
  EXPECT_EQ(autoexecFiles(), std::vector<std::string>{"MAILBOX.ips"});
}

// A name taken by something that is no file (a dangling link, a
// directory) is passed over by a plain message like a taken file name.
TEST_F(MailPlace, APlainMessageGoesAroundANameThatIsNoFile) {
  std::filesystem::create_symlink(dir.file("NOWHERE"), dir.file("AUTOEXEC/JUB00001.msg"));
  dir.makeDir("AUTOEXEC/JUB00002.MSG");
  for (const char* name : {"JUB00001.msg", "JUB00002.msg"}) {
    SCOPED_TRACE(name);
    const platform::Placement placed = placeMail(MailFile{Text(name), false, "Empfaenger:  a\r\n"});
    const std::string written = placed.real.substr(placed.real.rfind('/') + 1);
    EXPECT_TRUE(std::regex_match(written, std::regex("[A-Z0-9]{8}\\.msg"))) << written;
    EXPECT_NE(upperCopy(written), upperCopy(name));
    EXPECT_EQ(dir.read("AUTOEXEC/" + written), "Empfaenger:  a\r\n");
  }
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("AUTOEXEC/JUB00001.msg")));
  EXPECT_FALSE(dir.exists("NOWHERE"));
  EXPECT_EQ(autoexecFiles().size(), 4u);
}

// Nothing is written through a link in AUTOEXEC.
TEST_F(MailPlace, ABoxFileThatIsALinkStopsWithAWriteError) {
  dir.write("ELSEWHERE.IPS", "fremd\r\n");
  std::filesystem::create_symlink(dir.file("ELSEWHERE.IPS"), dir.file("AUTOEXEC/MAILBOX.IPS"));
  ScriptedConsole console;
  EXPECT_EQ(stopCode([&] {
              sendBoxMail(bodyOf({"Hallo"}), "JUB00001.msg", "maria@example.net", "Alles Gute",
                          boxOf("MAILBOX", 2));
            }),
            101);
  EXPECT_EQ(console.output(), "Fehler: Schreibfehler bei " + dir.path() + "AUTOEXEC/MAILBOX.ips\n");
  EXPECT_EQ(dir.read("ELSEWHERE.IPS"), "fremd\r\n");
  EXPECT_EQ(autoexecFiles(), std::vector<std::string>{"MAILBOX.IPS"});
}

TEST_F(MailPlace, RemovePickupLeftoversRemovesOnlyTheWorkFile) {
  dir.write("AUTOEXEC/JUBILTMP.$$$", "EMP: halb");
  dir.write("AUTOEXEC/ZBOX.ips", "EMP: ganz\r\n");
  removePickupLeftovers();
  EXPECT_EQ(autoexecFiles(), std::vector<std::string>{"ZBOX.ips"});
  removePickupLeftovers();  // nothing left: no error
  EXPECT_EQ(dir.read("AUTOEXEC/ZBOX.ips"), "EMP: ganz\r\n");
  std::filesystem::remove_all(dir.file("AUTOEXEC"));
  removePickupLeftovers();  // and none without AUTOEXEC
}

// ---------------------------------------------------------------- plain files

class MailPlainFile : public MailFiles {};

TEST_F(MailPlainFile, WritesUnderTheGivenNameAndGivesThePath) {
  const Text path = writePlainMessage(bodyOf({"Hallo"}), "JUB00001.msg", "maria@example.net",
                                      "Alles Gute", boxOf("BOX", 0));
  EXPECT_EQ(path.str(), dir.path() + "AUTOEXEC/JUB00001.msg");
  EXPECT_EQ(dir.read("AUTOEXEC/JUB00001.msg"),
            "Empfaenger:  maria@example.net\r\n"
            "Betreff:     Alles Gute\r\n"
            "Server:      BOX\r\n"
            "\r\n"
            "Hallo\r\n");
}

TEST_F(MailPlainFile, ATakenNameIsVariedAndTheOldFileStays) {
  dir.write("AUTOEXEC/jub00001.msg", "alt\r\n");
  const Text path = writePlainMessage(bodyOf({"Hallo"}), "JUB00001.msg", "maria@example.net",
                                      "Alles Gute", boxOf("BOX", 0));
  const std::string prefix = dir.path() + "AUTOEXEC/";
  ASSERT_EQ(path.str().substr(0, prefix.size()), prefix);
  const std::string name = path.str().substr(prefix.size());
  EXPECT_TRUE(std::regex_match(name, std::regex("[A-Z0-9]{8}\\.msg"))) << name;
  EXPECT_NE(upperCopy(name), "JUB00001.MSG");
  EXPECT_EQ(dir.read("AUTOEXEC/jub00001.msg"), "alt\r\n");
  EXPECT_EQ(dir.read("AUTOEXEC/" + name),
            "Empfaenger:  maria@example.net\r\n"
            "Betreff:     Alles Gute\r\n"
            "Server:      BOX\r\n"
            "\r\n"
            "Hallo\r\n");
  EXPECT_EQ(autoexecFiles().size(), 2u);
}

TEST_F(MailPlainFile, ALongCrossPointDirectoryIsNotCut) {
  // A directory whose path with "AUTOEXEC/JUB00001.msg" passes 255 bytes.
  std::string sub;
  while (dir.path().size() + sub.size() < 240) {
    sub += "verzeichnis/";
  }
  dir.makeDir(sub + "AUTOEXEC");
  settings.xpPath = dir.path() + sub;
  ASSERT_GT(settings.xpPath.size() + std::string_view("AUTOEXEC/JUB00001.msg").size(), 255u);
  dir.write(sub + "AUTOEXEC/JUB00001.msg", "alt\r\n");
  writePlainMessage(bodyOf({"Hallo"}), "JUB00001.msg", "maria@example.net", "Alles Gute",
                    boxOf("BOX", 0));
  const std::vector<std::string> names = dir.names(sub + "AUTOEXEC");
  ASSERT_EQ(names.size(), 2u);
  const std::string written = names[0] == "JUB00001.msg" ? names[1] : names[0];
  EXPECT_TRUE(std::regex_match(written, std::regex("[A-Z0-9]{8}\\.msg"))) << written;
  EXPECT_EQ(dir.read(sub + "AUTOEXEC/JUB00001.msg"), "alt\r\n");
  EXPECT_EQ(dir.read(sub + "AUTOEXEC/" + written),
            "Empfaenger:  maria@example.net\r\n"
            "Betreff:     Alles Gute\r\n"
            "Server:      BOX\r\n"
            "\r\n"
            "Hallo\r\n");
}

TEST_F(MailPlainFile, AWriteThatFailsHalfWayLeavesNoFile) {
  ScriptedConsole console;
  {
    FileSizeLimit limit(20);
    EXPECT_EQ(stopCode([&] {
                writePlainMessage(bodyOf({"Hallo"}), "JUB00001.msg", "maria@example.net",
                                  "Alles Gute", boxOf("BOX", 0));
              }),
              101);
  }
  EXPECT_TRUE(autoexecFiles().empty());
  EXPECT_EQ(console.output(),
            "Fehler: Schreibfehler bei " + dir.path() + "AUTOEXEC/JUB00001.msg\n");
}

}  // namespace
}  // namespace jubilot
