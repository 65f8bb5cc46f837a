/*
 * Checks the line break in the notice text, the reading and extending of the history file, and the
 * console text, mails, report lines and counters of a first run. The fixtures build on one
 * another: History points programDir at a temporary directory and fixes the date, and
 * InstallNotice adds the mail directory and the user. Mails are read back from disk and compared
 * as bytes. Tests that loop over several cases share one fixture, so they put state and files back
 * themselves before each case.
 */
#include "output/history.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "data/tables.h"
#include "platform/paths.h"
#include "state/settings.h"
#include "support/system_name.h"
#include "tests/support/fresh_run.h"
#include "tests/support/scoped_temp_dir.h"
#include "tests/support/scripted_console.h"

namespace jubilot {
namespace {

using testing::ScopedTempDir;
using testing::ScriptedConsole;

// The words around the name take 57 characters for a new installation and 64 for an update, so the
// ten characters of "Linux v6.1" give 67 and 74, both short enough to stay whole.
TEST(InstallText, BreaksAtTheLastBlankWithin78Characters) {
  EXPECT_EQ(installText("Linux v6.1", false).str(),
            "Jubilot v2.30 wurde auf diesem System (Linux v6.1) neu installiert.");
  EXPECT_EQ(installText("Linux v6.1", true).str(),
            "Jubilot v2.30 wurde auf diesem System (Linux v6.1) als Update installiert.");
  // 78 characters still fit; 79 break at the blank before "installiert.".
  EXPECT_EQ(installText("Linux v6.12345", true).str(),
            "Jubilot v2.30 wurde auf diesem System (Linux v6.12345) als Update installiert.");
  // The name has 15 characters here, and 64 + 15 = 79 is one too many. The first line keeps 66
  // characters, and the blank itself is gone.
  EXPECT_EQ(installText("Linux v6.123456", true).str(),
            "Jubilot v2.30 wurde auf diesem System (Linux v6.123456) als Update\r\n"
            "installiert.");
  // A blank exactly at position 78 is the one replaced.
  const std::string name(38, 'x');  // the blank behind the name is the 78th character
  // 39 characters before the name and 38 x put the blank at index 77, just where the search
  // begins. Begun one index lower, it would fall back to the blank before the bracket.
  EXPECT_EQ(installText(name + " y", false).str(),
            "Jubilot v2.30 wurde auf diesem System (" + name + "\r\ny) neu installiert.");
  // Blanks inside the name count like any others. Of these 85 characters the blank at index 72 is
  // the last one within the width.
  EXPECT_EQ(installText("unknown OS (OEM ID=2Ah) v5.0", false).str(),
            "Jubilot v2.30 wurde auf diesem System (unknown OS (OEM ID=2Ah) v5.0) neu\r\n"
            "installiert.");
}

// The fixed date makes the line that checkHistory adds the same on every day the test runs.
class History : public testing::FreshRunTest {
 protected:
  void SetUp() override {
    FreshRunTest::SetUp();
    settings.programDir = dir_.path();
    settings.today = makeDate(2026, 12, 21);
  }
  ScopedTempDir dir_;
};

TEST_F(History, FirstUpdateAndKnownRuns) {
  struct Case {
    const char* what;
    // None means no file at all. That differs from an empty file, which counts as an update.
    std::optional<std::string> before;
    std::string after;
    bool known;
    bool update;
  };
  // The file without a line end shows that one is put in before the new line, so that two versions
  // never share a line. Where the version is known, the file must come back byte for byte, even
  // with its bare line feed.
  const Case cases[] = {
      {"no file", std::nullopt, "Jubilot v2.30, 21.12.2026\r\n", false, false},
      {"an older version", std::string("Jubilot v2.20, 01.05.1998\r\n"),
       "Jubilot v2.20, 01.05.1998\r\nJubilot v2.30, 21.12.2026\r\n", false, true},
      {"an older version without a line end", std::string("Jubilot v2.20, 01.05.1998"),
       "Jubilot v2.20, 01.05.1998\r\nJubilot v2.30, 21.12.2026\r\n", false, true},
      {"an empty file", std::string(""), "Jubilot v2.30, 21.12.2026\r\n", false, true},
      {"this version", std::string("Jubilot v2.20, 01.05.1998\r\nJubilot v2.30, 02.01.1999\r\n"),
       "Jubilot v2.20, 01.05.1998\r\nJubilot v2.30, 02.01.1999\r\n", true, false},
      {"this version indented, anything behind it", std::string(" \tJubilot v2.30 (Beta)\n"),
       " \tJubilot v2.30 (Beta)\n", true, false},
      {"another case is another version", std::string("JUBILOT V2.30, 02.01.1999\r\n"),
       "JUBILOT V2.30, 02.01.1999\r\nJubilot v2.30, 21.12.2026\r\n", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // checkHistory never lowers versionKnown, so the row after a known version depends on this
    // reset. The directory and the date are set again after it.
    resetSettings();
    settings.programDir = dir_.path();
    settings.today = makeDate(2026, 12, 21);
    // The first row leaves its result under the upper-case name. It has to go before a later row
    // writes its own file in lower case, or two history files could lie side by side.
    dir_.write("JUBILOT.HIS", "");
    platform::removeFile(dir_.file("JUBILOT.HIS"));
    if (c.before) {
      // The code asks for the name in upper case, so each row with a file also shows that it is
      // found in another case.
      dir_.write("jubilot.his", *c.before);
    }
    checkHistory();
    EXPECT_EQ(runState.versionKnown, c.known);
    EXPECT_EQ(runState.updateInstall, c.update);
    // A file that was there is extended under the name it had; a new one gets the upper-case name.
    EXPECT_EQ(dir_.read(c.before ? "jubilot.his" : "JUBILOT.HIS"), c.after);
    platform::removeFile(dir_.file("jubilot.his"));
  }
}

// A history file with a Ctrl-Z, behind which no reader looks, is
// rewritten without it through the work file; the old file stays as the
// history backup, and the other backups are not touched.
TEST_F(History, AFileWithCtrlZIsRewrittenWithItsOwnBackup) {
  const std::string before =
      "Jubilot v2.20, 01.05.1998\x1A"
      "Rest\r\n";
  dir_.write("JUBILOT.HIS", before);
  // Put there beforehand so that its unchanged content shows the rewrite used the history backup
  // alone.
  dir_.write("JUBILLOG.BAK", "Log-Sicherung\r\n");
  checkHistory();
  EXPECT_FALSE(runState.versionKnown);
  EXPECT_TRUE(runState.updateInstall);
  // The old line ended at the Ctrl-Z without a line end, yet it gets one before the new line
  // follows.
  EXPECT_EQ(dir_.read("JUBILOT.HIS"), "Jubilot v2.20, 01.05.1998\r\nJubilot v2.30, 21.12.2026\r\n");
  EXPECT_EQ(dir_.read("JUBILHIS.BAK"), before);
  EXPECT_EQ(dir_.read("JUBILLOG.BAK"), "Log-Sicherung\r\n");
  EXPECT_FALSE(dir_.exists("JUBILDAT.BAK"));
  EXPECT_FALSE(dir_.exists("JUBILTMP.$$$"));
}

// No default box is set here, since the route depends on them: each test sets those it needs.
class InstallNotice : public History {
 protected:
  void SetUp() override {
    History::SetUp();
    dir_.makeDir("xp/AUTOEXEC");
    settings.xpPath = dir_.file("xp/");
    settings.userName = "Erika";
  }
  // Every box gets the same file name, so the mail to the maintainer lands in BOX.ips whichever
  // box carries it, and the cases differ in name and type alone.
  static ServerRecord box(const char* name, std::uint8_t netType) {
    ServerRecord record = newServer(name);
    record.netType = netType;
    record.userName = "erika";
    record.fileName = "BOX";
    record.realName = "Erika";
    record.domain = ".de";
    return record;
  }
  std::vector<std::string> report() const {
    std::vector<std::string> lines;
    for (const TextLine& line : reportLines) {
      lines.push_back(line.text.str());
    }
    return lines;
  }
  // The body of the only mail of a ZConnect file.
  std::string bodyOf(const std::string& file) const {
    // The first empty line ends the header, and the four characters skipped are its two CR LF
    // pairs. Empty lines further on belong to the body and stay.
    const std::string bytes = dir_.read("xp/AUTOEXEC/" + file);
    return bytes.substr(bytes.find("\r\n\r\n") + 4);
  }
};

// Both default boxes would fit here, so the recipient also proves that the Fido box goes first.
// Quiet mode is on, and the console text must appear all the same.
TEST_F(InstallNotice, ConsoleTextAndTheMailsThroughAZoneTwoFidoBox) {
  defaultFidoBox = box("2:240/5", 30);
  defaultBox = box("ZBOX", 2);
  SignatureBlock signature;
  signature.lines.push_back(TextLine{"Gruss, Erika"});
  signatureBlocks.push_back(signature);
  runState.signatureCount = 1;
  settings.quiet = true;
  ScriptedConsole console;
  giveInstallNotice();
  // One empty line stands before the notice and three behind it; the last two are written after
  // both mails.
  EXPECT_EQ(console.output(),
            "\n"
            "Diese Version von Jubilot (Jubilot v2.30) wurde zum ersten mal\n"
            "gestartet. Der Autor von Jubilot m\x94"
            "chte es gerne erfahren, wenn eine neue\n"
            "Version installiert wurde, um den Benutzer auf Updates aufmerksam machen\n"
            "zu k\x94nnen.\n"
            "Jubilot wird jetzt automatisch eine Mail an den Autor erzeugen.\n"
            "Diese kann in CrossPoint bearbeitet werden.\n"
            "\n\n\n"
            "\n\n");
  // Built anew because the system name depends on the machine. checkHistory has not run, so
  // updateInstall is still false and the wording is that of a new installation.
  const std::string text = installText(operatingSystemName(), false).str();
  const std::string install = dir_.read("xp/AUTOEXEC/BOX.ips");
  EXPECT_EQ(install.substr(0, install.find("\r\nABS: ")), "EMP: Jan Berger@2:2426/1120.17");
  EXPECT_NE(install.find("\r\nBET: Installation Jubilot v2.30\r\n"), std::string::npos);
  EXPECT_EQ(bodyOf("BOX.ips"),
            "Jubilot v2.30  (c) 1996-2026 Jan Berger, 2:2426/1120.17\r\n"
            "Freeware. Fragen, Fehler und Anregungen bitte an jubilot@example.org\r\n\r\n" +
                text + "\r\n\r\nGruss, Erika\r\n");
  // The signature belongs to the mail to the maintainer alone: this body ends with the paragraph
  // on that mail and the empty line from appendLines.
  EXPECT_EQ(bodyOf("INSTALL.zer"),
            "Jubilot v2.30  (c) 1996-2026 Jan Berger, 2:2426/1120.17\r\n"
            "Freeware. Fragen, Fehler und Anregungen bitte an jubilot@example.org\r\n\r\n" +
                text +
                "\r\n\r\nEs wurde eine automatische Installationsmail an den Autor erzeugt.\r\n"
                "\r\n");
  const std::string notice = dir_.read("xp/AUTOEXEC/INSTALL.zer");
  EXPECT_EQ(notice.substr(0, notice.find("\r\nABS: ")), "EMP: Erika");
  EXPECT_EQ(report(), (std::vector<std::string>{"Installations-Mail erzeugt.", ""}));
  EXPECT_EQ(runState.mailCount, 1);
  EXPECT_EQ(runState.reportEvents, 2);
  EXPECT_TRUE(mailLines.empty());
}

TEST_F(InstallNotice, TheBoxChoice) {
  struct Case {
    const char* what;
    const char* fidoName;
    std::uint8_t fidoType;
    const char* normalName;
    std::uint8_t normalType;
    const char* file;  // the file of the mail to the maintainer, or none
    const char* recipient;
  };
  // Type 30 passes as Fido, 2 and 40 pass for the normal box, and 3 does not. In the fourth row
  // both boxes fail on their type, in the last both types fit and the names are empty.
  const Case cases[] = {
      {"zone 2 Fido box", "2:240/5", 30, "ZBOX", 2, "BOX.ips", "Jan Berger@2:2426/1120.17"},
      {"zone 1 Fido box, ZConnect default", "1:234/5", 30, "ZBOX", 2, "BOX.ips",
       "jubilot@example.org"},
      {"zone 1 Fido box, UUCP default", "1:234/5", 30, "UBOX", 40, "BOX.ips",
       "jubilot@example.org"},
      {"a zone 2 name on a box of another type", "2:240/5", 2, "MBOX", 3, nullptr, nullptr},
      {"no default box with a name", "", 30, "", 2, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetSettings();
    freeAllTables();
    settings.programDir = dir_.path();
    settings.xpPath = dir_.file("xp/");
    settings.userName = "Erika";
    defaultFidoBox = box(c.fidoName, c.fidoType);
    defaultBox = box(c.normalName, c.normalType);
    // A BOX.ips left by an earlier row would make the rows without a route fail.
    platform::removeFile(dir_.file("xp/AUTOEXEC/BOX.ips"));
    platform::removeFile(dir_.file("xp/AUTOEXEC/INSTALL.zer"));
    ScriptedConsole console;
    giveInstallNotice();
    // The notice and at most the one mail to the maintainer, in lower case.
    const std::vector<std::string> files = dir_.names("xp/AUTOEXEC");
    const std::vector<std::string> expected = c.file != nullptr
                                                  ? std::vector<std::string>{c.file, "INSTALL.zer"}
                                                  : std::vector<std::string>{"INSTALL.zer"};
    EXPECT_EQ(files, expected);
    if (c.file != nullptr) {
      const std::string mail = dir_.read(std::string("xp/AUTOEXEC/") + c.file);
      EXPECT_EQ(mail.substr(0, mail.find("\r\n")), std::string("EMP: ") + c.recipient);
      EXPECT_EQ(report(), (std::vector<std::string>{"Installations-Mail erzeugt.", ""}));
      EXPECT_EQ(runState.mailCount, 1);
    } else {
      EXPECT_FALSE(dir_.exists("xp/AUTOEXEC/BOX.ips"));
      EXPECT_EQ(report(),
                (std::vector<std::string>{"Installations-Mail konnte nicht erzeugt werden.",
                                          "Es wurde keine geeignete Serverbox gefunden.", ""}));
      EXPECT_EQ(runState.mailCount, 0);
      // Searched with the empty lines around it, so the text must stand as a paragraph of its own.
      EXPECT_NE(bodyOf("INSTALL.zer")
                    .find("\r\n\r\nEine automatische Installationsmail an den Autor konnte "
                          "nicht erzeugt\r\nwerden. Es wurde keine geeignete Serverbox "
                          "gefunden.\r\n\r\n"),
                std::string::npos);
    }
    EXPECT_TRUE(dir_.exists("xp/AUTOEXEC/INSTALL.zer"));
  }
}

// The notice counts two report events, the mail to the maintainer (or
// the lines that tell why there is none) and the notice mail, and one mail.
TEST_F(InstallNotice, CountsTwoReportEventsWithOrWithoutTheMailToTheMaintainer) {
  for (const bool withBox : {true, false}) {
    SCOPED_TRACE(withBox);
    // This has to drop the report lines and the Fido box of the first pass, or the second would
    // still find a route. The counters are in runState and are set back by hand.
    freeAllTables();
    runState.mailCount = 0;
    runState.reportEvents = 0;
    if (withBox) {
      defaultFidoBox = box("2:240/5", 30);
    }
    ScriptedConsole console;
    giveInstallNotice();
    EXPECT_EQ(runState.reportEvents, 2);
    EXPECT_EQ(runState.mailCount, withBox ? 1 : 0);
    // One line of text and the closing empty line with the mail, two and the empty line without
    // it.
    EXPECT_EQ(report().size(), withBox ? 2u : 3u);
  }
}

}  // namespace
}  // namespace jubilot
