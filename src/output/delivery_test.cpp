#include "output/delivery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/stop.h"
#include "state/settings.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/fresh_run.h"
#include "tests/support/scoped_temp_dir.h"
#include "tests/support/scripted_console.h"

namespace jubilot {
namespace {

using testing::FileSizeLimit;
using testing::ScopedTempDir;
using testing::ScriptedConsole;
using testing::stopCode;

MailFile zconnect(std::string_view name, std::string_view bytes) {
  return MailFile{Text(name), true, std::string(bytes)};
}

MailFile plain(std::string_view name, std::string_view bytes) {
  return MailFile{Text(name), false, std::string(bytes)};
}

// A program directory and a CrossPoint tree in a scratch directory.
class DeliveryTest : public testing::FreshRunTest {
 protected:
  void SetUp() override {
    FreshRunTest::SetUp();
    dir_.makeDir("prog");
    dir_.makeDir("xp/AUTOEXEC");
    settings.programDir = dir_.file("prog/");
    settings.xpPath = dir_.file("xp/");
  }

  std::string log() const { return dir_.read("prog/JUBILOT.LOG"); }
  std::string mail(std::string_view name) const {
    return dir_.read("xp/AUTOEXEC/" + std::string(name));
  }
  std::vector<std::string> autoexec() const { return dir_.names("xp/AUTOEXEC"); }

  ScopedTempDir dir_;
};

TEST_F(DeliveryTest, EachCommitPlacesTheMailAndAppendsItsLogLines) {
  dir_.write("xp/AUTOEXEC/ZBOX.IPS", "EMP: alt\r\n");
  {
    Delivery delivery;
    delivery.commit(LoggedMail{zconnect("ZBOX.ips", "EMP: anna\r\n"), Text("anna, Geb"), Text()});
    delivery.commit(
        LoggedMail{plain("JUB00001.msg", "Empfaenger:  bernd\r\n"), Text("bernd, Geb"), Text()});
    // A held-back mail: its log line alone.
    delivery.commit(LoggedMail{std::nullopt, Text("!otto, Geb"), Text()});
    const std::vector<Text> calendarRows = {Text("*Termine, A"), Text("*Termine, B")};
    delivery.commit(zconnect("TERMIN00.zer", "EMP: Erika\r\n"), calendarRows);
    delivery.close();
  }
  EXPECT_EQ(autoexec(), (std::vector<std::string>{"JUB00001.msg", "TERMIN00.zer", "ZBOX.IPS"}));
  EXPECT_EQ(mail("ZBOX.IPS"), "EMP: alt\r\nEMP: anna\r\n");
  EXPECT_EQ(mail("JUB00001.msg"), "Empfaenger:  bernd\r\n");
  EXPECT_EQ(mail("TERMIN00.zer"), "EMP: Erika\r\n");
  EXPECT_EQ(log(), "anna, Geb\r\nbernd, Geb\r\n!otto, Geb\r\n*Termine, A\r\n*Termine, B\r\n");
}

// The log line is written behind its mail: a mail that cannot be placed
// is not logged, and a run that logged nothing leaves no empty log.
TEST_F(DeliveryTest, AMailThatCannotBePlacedIsNotLogged) {
  for (const bool logBefore : {false, true}) {
    SCOPED_TRACE(logBefore);
    std::filesystem::remove(dir_.file("prog/JUBILOT.LOG"));
    if (logBefore) {
      dir_.write("prog/JUBILOT.LOG", "# Log\r\n");
    }
    std::filesystem::remove_all(dir_.file("xp/AUTOEXEC"));
    ScriptedConsole console;
    {
      Delivery delivery;
      EXPECT_EQ(stopCode([&] {
                  delivery.commit(LoggedMail{zconnect("ZBOX.ips", "EMP: a\r\n"), Text("a, Geb"), Text()});
                }),
                101);
    }
    EXPECT_EQ(console.output(),
              "Fehler: Schreibfehler bei " + dir_.file("xp/AUTOEXEC/ZBOX.ips") + "\n");
    EXPECT_EQ(dir_.exists("prog/JUBILOT.LOG"), logBefore);
    EXPECT_EQ(log(), logBefore ? "# Log\r\n" : "");
    dir_.makeDir("xp/AUTOEXEC");
  }
}

// A log line that does not fit (a full disk) takes its mail back, whether
// the mail made its file or was appended to one (kept open since the mail
// before); the mails committed before stay with their lines.
TEST_F(DeliveryTest, ALogLineThatCannotBeWrittenTakesItsMailBack) {
  struct Case {
    const char* what;
    MailFile mail;
  };
  const Case cases[] = {
      {"appended to the box file of the mail before", zconnect("ZBOX.ips", "EMP: neu\r\n")},
      {"a new box file", zconnect("NEU.ips", "EMP: neu\r\n")},
      {"a plain message", plain("JUB00002.msg", "Empfaenger:  neu\r\n")},
  };
  const std::string before = "# Log\r\n" + std::string(400, '#') + "\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir_.write("prog/JUBILOT.LOG", before);
    std::filesystem::remove_all(dir_.file("xp/AUTOEXEC"));
    dir_.write("xp/AUTOEXEC/ZBOX.IPS", "EMP: alt\r\n");
    ScriptedConsole console;
    {
      Delivery delivery;
      delivery.commit(LoggedMail{plain("JUB00001.msg", "Empfaenger:  eins\r\n"), Text("eins"), Text()});
      delivery.commit(LoggedMail{zconnect("ZBOX.ips", "EMP: zwei\r\n"), Text("zwei"), Text()});
      // Room for the mail, not for its line of 100 bytes.
      FileSizeLimit limit(before.size() + 12 + 50);
      EXPECT_EQ(stopCode([&] {
                  delivery.commit(LoggedMail{c.mail, Text(std::string(100, 'x')), Text()});
                }),
                101);
    }
    EXPECT_EQ(console.output(),
              "Fehler: Schreibfehler bei " + dir_.file("prog/JUBILOT.LOG") + "\n");
    EXPECT_EQ(autoexec(), (std::vector<std::string>{"JUB00001.msg", "ZBOX.IPS"}));
    EXPECT_EQ(mail("ZBOX.IPS"), "EMP: alt\r\nEMP: zwei\r\n");
    EXPECT_EQ(mail("JUB00001.msg"), "Empfaenger:  eins\r\n");
    EXPECT_EQ(log(), before + "eins\r\nzwei\r\n");
  }
}

// The log is opened before the first mail is placed: a log that cannot be
// opened stops the run with AUTOEXEC as it was.
TEST_F(DeliveryTest, ALogThatCannotBeOpenedStopsBeforeAnyMail) {
  struct Case {
    const char* what;
    int code;
    std::string message;
  };
  const Case cases[] = {
      {"a directory in the log's place", 100,
       "Fehler: Lesefehler bei " + dir_.file("prog/JUBILOT.LOG") + "\n"},
      {"a missing program directory", 101,
       "Fehler: Schreibfehler bei " + dir_.file("prog/JUBILOT.LOG") + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir_.file("prog"));
    if (c.code == 100) {
      dir_.makeDir("prog/JUBILOT.LOG");
    }
    ScriptedConsole console;
    Delivery delivery;
    EXPECT_EQ(stopCode([&] {
                delivery.commit(LoggedMail{zconnect("ZBOX.ips", "EMP: a\r\n"), Text("a, Geb"), Text()});
              }),
              c.code);
    EXPECT_EQ(console.output(), c.message);
    EXPECT_TRUE(autoexec().empty());
  }
}

// The end of a log edited by hand is mended once, at the first commit and
// before its mail: the later lines follow the run's own line ends.
TEST_F(DeliveryTest, TheEndOfTheLogIsMendedAtTheFirstCommit) {
  struct Case {
    const char* what;
    std::string before;
    std::string mended;
    bool rewritten;
  };
  const Case cases[] = {
      {"a last line without its line end", "a@b, X, 01.01.2024", "a@b, X, 01.01.2024\r\n", false},
      {"Ctrl-Z behind the last line", "a@b, X, 01.01.2024\r\n\x1A", "a@b, X, 01.01.2024\r\n", true},
      {"Ctrl-Z right after the date, bytes behind it",
       "a@b, X, 01.01.2024\x1A"
       "alt\r\n",
       "a@b, X, 01.01.2024\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir_.write("prog/JUBILOT.LOG", c.before);
    dir_.write("prog/JUBILLOG.BAK", "alte Sicherung\r\n");
    std::filesystem::remove_all(dir_.file("xp/AUTOEXEC"));
    dir_.makeDir("xp/AUTOEXEC");
    Delivery delivery;
    delivery.commit(LoggedMail{zconnect("ZBOX.ips", "EMP: eins\r\n"), Text("eins"), Text()});
    EXPECT_EQ(log(), c.mended + "eins\r\n");
    EXPECT_EQ(dir_.read("prog/JUBILLOG.BAK"), c.rewritten ? c.before : "alte Sicherung\r\n");
    delivery.commit(LoggedMail{zconnect("ZBOX.ips", "EMP: zwei\r\n"), Text("zwei"), Text()});
    delivery.close();
    EXPECT_EQ(log(), c.mended + "eins\r\nzwei\r\n");
    EXPECT_EQ(mail("ZBOX.ips"), "EMP: eins\r\nEMP: zwei\r\n");
    EXPECT_FALSE(dir_.exists("prog/JUBILTMP.$$$"));
  }
}

// CrossPoint takes the box file away while the run goes on: the next mail
// to that box makes a new file and never lands in the one taken.
TEST_F(DeliveryTest, ABoxFileTakenAwayMidRunGetsANewFile) {
  Delivery delivery;
  delivery.commit(LoggedMail{zconnect("ZBOX.ips", "EMP: eins\r\n"), Text("eins"), Text()});
  std::filesystem::rename(dir_.file("xp/AUTOEXEC/ZBOX.ips"), dir_.file("xp/TAKEN.ips"));
  delivery.commit(LoggedMail{zconnect("ZBOX.ips", "EMP: zwei\r\n"), Text("zwei"), Text()});
  delivery.commit(LoggedMail{zconnect("ZBOX.ips", "EMP: drei\r\n"), Text("drei"), Text()});
  delivery.close();
  EXPECT_EQ(dir_.read("xp/TAKEN.ips"), "EMP: eins\r\n");
  EXPECT_EQ(mail("ZBOX.ips"), "EMP: zwei\r\nEMP: drei\r\n");
  EXPECT_EQ(log(), "eins\r\nzwei\r\ndrei\r\n");
}

// Two deliveries of one run, as the walk and the calendar mail have: the
// second appends behind the first.
TEST_F(DeliveryTest, ALaterDeliveryAppendsBehindAnEarlierOne) {
  {
    Delivery first;
    first.commit(LoggedMail{zconnect("ZBOX.ips", "EMP: a\r\n"), Text("a"), Text()});
    first.close();
  }
  Delivery second;
  second.commit(zconnect("TERMIN00.zer", "EMP: Erika\r\n"), std::vector<Text>{Text("*T, B")});
  second.close();
  EXPECT_EQ(log(), "a\r\n*T, B\r\n");
  EXPECT_EQ(autoexec(), (std::vector<std::string>{"TERMIN00.zer", "ZBOX.ips"}));
}

}  // namespace
}  // namespace jubilot
