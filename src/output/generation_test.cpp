#include "output/generation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "data/tables.h"
#include "output/calendar_frame.h"
#include "output/log_file.h"
#include "state/settings.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/fresh_run.h"
#include "tests/support/scoped_temp_dir.h"
#include "tests/support/scripted_console.h"

namespace jubilot {
namespace {

using testing::ScopedTempDir;
using testing::ScriptedConsole;
using testing::stopCode;

// A CrossPoint tree and a program directory in a scratch directory, one
// occasion, a ZConnect box, today 21.12.2026.
class Generation : public testing::FreshRunTest {
 protected:
  void SetUp() override {
    FreshRunTest::SetUp();
    // Only the directory is made; the mail file in it comes into being with the first append.
    dir_.makeDir("xp/AUTOEXEC");
    settings.programDir = dir_.path();
    settings.xpPath = dir_.file("xp/");
    settings.today = makeDate(2026, 12, 21);
    // Keeps the mail count off the console, so the tests can expect nothing there but an error
    // message.
    settings.quiet = true;
    Occasion occasion = newOccasion("GEBURTSTAG", "Alles Gute");
    occasion.templateLines.push_back(newTextLine("Hallo $VORNAME!"));
    occasions.push_back(std::move(occasion));
    ServerRecord box = newServer("ZBOX");
    box.netType = 2;
    box.fileName = "ZBOX";
    box.userName = "erika";
    // `box` has been moved from, so the pointer is taken from the record in the list; addDue adds
    // its addresses there.
    server_ = &insertServer(servers, std::move(box), InsertMode::AtEnd);
  }

  // An address with one date due today.
  void addDue(const char* address, const char* occasion) {
    AddressRecord& record =
        insertAddress(server_->addresses, newAddress(address, ""), InsertMode::AtEnd);
    // The next date is today with 0 lead days, so the difference of 0 just meets the limit and the
    // entry is due.
    insertDateEntry(record.dates,
                    newDateEntry(occasion, makeDate(1980, 12, 21), settings.today, 0, 16801),
                    InsertMode::AtEnd);
  }

  std::vector<std::string> autoexec() const { return dir_.names("xp/AUTOEXEC"); }

  ScopedTempDir dir_;
  ServerRecord* server_ = nullptr;
};

const std::string ANNA_AND_BERND_LOGGED = "anna@zbox.de, GEBURTSTAG," + std::string(65 - 25, ' ') +
                                          "21.12.2026\r\n" + "bernd@zbox.de, GEBURTSTAG," +
                                          std::string(65 - 26, ' ') + "21.12.2026\r\n";

// Each mail of the walk is committed with its log line before the next is
// composed: a stop on the way leaves the mails and log lines made before
// it.
TEST_F(Generation, AStopInTheWalkKeepsTheMailsAndLogLinesBeforeIt) {
  addDue("anna@zbox.de", "GEBURTSTAG");
  addDue("bernd@zbox.de", "GEBURTSTAG");
  addDue("otto@zbox.de", "TAUFE");
  ScriptedConsole console;
  EXPECT_EQ(stopCode([] { runGeneration(); }), 12);
  EXPECT_EQ(console.output(), "Fehler: Anlass TAUFE nicht in CFG vorhanden.\n");
  const std::string mails = dir_.read("xp/AUTOEXEC/ZBOX.ips");
  EXPECT_NE(mails.find("EMP: anna@zbox.de\r\n"), std::string::npos) << mails;
  EXPECT_NE(mails.find("\r\nHallo anna!\r\n"), std::string::npos) << mails;
  EXPECT_NE(mails.find("EMP: bernd@zbox.de\r\n"), std::string::npos) << mails;
  EXPECT_NE(mails.find("\r\nHallo bernd!\r\n"), std::string::npos) << mails;
  EXPECT_EQ(mails.find("otto"), std::string::npos) << mails;
  EXPECT_EQ(dir_.read("JUBILOT.LOG"), ANNA_AND_BERND_LOGGED);
}

// Only a date from today to its lead days ahead is due: one in the past,
// however far back, never is, and neither is one past its lead days.
TEST_F(Generation, ADateIsDueFromTodayToItsLeadDaysAndNeverInThePast) {
  struct Case {
    const char* address;
    DateValue next;
    std::uint16_t leadDays;
    bool due;
  };
  const Case cases[] = {
      {"heute@zbox.de", makeDate(2026, 12, 21), 0, true},
      {"drei@zbox.de", makeDate(2026, 12, 24), 3, true},
      {"vier@zbox.de", makeDate(2026, 12, 25), 3, false},
      {"gestern@zbox.de", makeDate(2026, 12, 20), 65535, false},
      // 65,535 days and more back: a 16-bit difference would wrap to 1.
      {"wrap@zbox.de", makeDate(1847, 7, 20), 3, false},
      {"weit@zbox.de", makeDate(1847, 7, 19), 65535, false},
  };
  for (const Case& c : cases) {
    AddressRecord& record =
        insertAddress(server_->addresses, newAddress(c.address, ""), InsertMode::AtEnd);
    insertDateEntry(record.dates,
                    newDateEntry("GEBURTSTAG", c.next, c.next, c.leadDays, 0),
                    InsertMode::AtEnd);
  }
  ScriptedConsole console;
  runGeneration();
  const std::string mails = dir_.read("xp/AUTOEXEC/ZBOX.ips");
  for (const Case& c : cases) {
    EXPECT_EQ(mails.find("EMP: " + std::string(c.address) + "\r\n") != std::string::npos, c.due)
        << c.address;
  }
  EXPECT_EQ(runState.mailCount, 2);
}

TEST_F(Generation, EveryDueMailIsWrittenAndLoggedOnceTheWalkIsDone) {
  addDue("anna@zbox.de", "GEBURTSTAG");
  addDue("bernd@zbox.de", "GEBURTSTAG");
  ScriptedConsole console;
  runGeneration();
  EXPECT_EQ(console.output(), "");
  EXPECT_EQ(runState.mailCount, 2);
  const std::string mails = dir_.read("xp/AUTOEXEC/ZBOX.ips");
  const std::size_t anna = mails.find("EMP: anna@zbox.de\r\n");
  ASSERT_NE(anna, std::string::npos) << mails;
  EXPECT_NE(mails.find("EMP: bernd@zbox.de\r\n", anna), std::string::npos) << mails;
  EXPECT_EQ(dir_.read("JUBILOT.LOG"), ANNA_AND_BERND_LOGGED);
  // One box file under its new name, and no work file beside it.
  EXPECT_EQ(autoexec(), std::vector<std::string>{"ZBOX.ips"});
}

// A log line that cannot be written takes its mail back and ends the
// walk: the mails before it stay with their lines, the date goes out on
// the next run.
TEST_F(Generation, ALogLineThatDoesNotFitTakesItsMailBackAndStops) {
  addDue("anna@zbox.de", "GEBURTSTAG");
  addDue("bernd@zbox.de", "GEBURTSTAG");
  const std::string before = "# " + std::string(1000, '#') + "\r\n";
  const std::string annaLogged =
      ANNA_AND_BERND_LOGGED.substr(0, ANNA_AND_BERND_LOGGED.find("bernd"));
  dir_.write("JUBILOT.LOG", before);
  ScriptedConsole console;
  int code = 0;
  {
    // Room in the log for anna's line only; the mails are smaller.
    testing::FileSizeLimit limit(before.size() + annaLogged.size() + 20);
    code = stopCode([] { runGeneration(); });
  }
  EXPECT_EQ(code, 101);
  EXPECT_EQ(console.output(), "Fehler: Schreibfehler bei " + dir_.file("JUBILOT.LOG") + "\n");
  const std::string mails = dir_.read("xp/AUTOEXEC/ZBOX.ips");
  EXPECT_NE(mails.find("EMP: anna@zbox.de\r\n"), std::string::npos) << mails;
  EXPECT_EQ(mails.find("bernd"), std::string::npos) << mails;
  EXPECT_EQ(dir_.read("JUBILOT.LOG"), before + annaLogged);
}

// The calendar mail and the log lines of its rows are one commit.
TEST_F(Generation, TheCalendarMailIsLoggedWithItsRows) {
  addDue("*Termine", "GEBURTSTAG");
  ScriptedConsole console;
  runGeneration();
  EXPECT_TRUE(autoexec().empty());
  writeCalendarMail();
  EXPECT_EQ(autoexec(), std::vector<std::string>{"TERMIN00.zer"});
  const std::string mail = dir_.read("xp/AUTOEXEC/TERMIN00.zer");
  EXPECT_NE(mail.find("\r\nBET: Jubilot Terminkalender am 21.12.2026 um "), std::string::npos)
      << mail;
  EXPECT_NE(mail.find(calendarRow("GEBURTSTAG", settings.today, "*Termine", settings.today).str()),
            std::string::npos)
      << mail;
  EXPECT_EQ(dir_.read("JUBILOT.LOG"),
            "*Termine, GEBURTSTAG," + std::string(65 - 21, ' ') + "21.12.2026\r\n");
  EXPECT_TRUE(calendarLogLines.empty());
}

TEST_F(Generation, ACalendarMailWhoseLogCannotBeOpenedIsNotSent) {
  addDue("*Termine", "GEBURTSTAG");
  ScriptedConsole console;
  runGeneration();
  dir_.makeDir("JUBILOT.LOG");
  EXPECT_EQ(stopCode([] { writeCalendarMail(); }), 100);
  EXPECT_TRUE(autoexec().empty());
}

}  // namespace
}  // namespace jubilot
