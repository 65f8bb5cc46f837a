/*
 * Tests the calendar row on its own and the generation run as a whole. The row test compares
 * complete rows, since their frame depends on exact widths. The fixture builds a small world of
 * one occasion, one box and a fixed date, and each test adds addresses that are due that day. The
 * run's results are then read back from the mail file and the log on disk, both after a finished
 * walk and after one that stops half-way.
 */
#include "output/generation.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "data/tables.h"
#include "output/held_appends.h"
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

TEST(CalendarRow, SeventyEightCharactersWithTheFrame) {
  const DateValue today = makeDate(2026, 12, 21);
  struct Case {
    const char* occasion;
    DateValue next;
    std::string address;
    std::string row;
  };
  // Up to the text a row takes 25 characters, which leaves 52 before the closing bar. "Termine,
  // ZAHNARZT" has 17 and so needs 35 blanks; 70 times "x" is cut to 52 and loses its occasion. The
  // four digits of 1107 take one column more, so "x, Fern" with 7 gets 44 blanks instead of 45.
  const Case cases[] = {
      {"ZAHNARZT", makeDate(2026, 12, 23), "*Termine",
       "\xBA Mi, 23.12.2026 \xB3   2 \xB3 Termine, ZAHNARZT" + std::string(35, ' ') + "\xBA"},
      {"Heute", makeDate(2026, 12, 21), "*Praxis Dr. M\x81ller",
       "\xBA Mo, 21.12.2026 \xB3   0 \xB3 Praxis Dr. M\x81ller, Heute" + std::string(28, ' ') +
           "\xBA"},
      {"Lang", makeDate(2029, 1, 1), "*" + std::string(70, 'x'),
       "\xBA Mo, 01.01.2029 \xB3 742 \xB3 " + std::string(52, 'x') + "\xBA"},
      {"Fern", makeDate(2030, 1, 1), "*x",
       "\xBA Di, 01.01.2030 \xB3 1107 \xB3 x, Fern" + std::string(44, ' ') + "\xBA"},
  };
  for (const Case& c : cases) {
    const Text row = calendarRow(c.occasion, c.next, c.address, today);
    EXPECT_EQ(row.str(), c.row) << c.address;
    EXPECT_EQ(row.size(), 78u) << c.address;
  }
}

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

  ScopedTempDir dir_;
  ServerRecord* server_ = nullptr;
};

const std::string ANNA_AND_BERND_LOGGED = "anna@zbox.de, GEBURTSTAG," + std::string(65 - 25, ' ') +
                                          "21.12.2026\r\n" + "bernd@zbox.de, GEBURTSTAG," +
                                          std::string(65 - 26, ' ') + "21.12.2026\r\n";

// The mails of the walk are held (output/held_appends.h): a stop on the way
// still leaves the mails and log lines made before it, as writing each mail
// at once would.
TEST_F(Generation, AStopInTheWalkKeepsTheMailsAndLogLinesBeforeIt) {
  addDue("anna@zbox.de", "GEBURTSTAG");
  addDue("bernd@zbox.de", "GEBURTSTAG");
  // TAUFE is not among the occasions of SetUp, so composeMail stops here. The entry has to come
  // last, so that two finished mails are still held in memory at that moment.
  addDue("otto@zbox.de", "TAUFE");
  ScriptedConsole console;
  EXPECT_EQ(stopCode([] { runGeneration(); }), 12);
  EXPECT_EQ(console.output(), "Fehler: Anlass TAUFE nicht in CFG vorhanden.\n");
  const std::string mails = dir_.read("xp/AUTOEXEC/ZBOX.IPS");
  EXPECT_NE(mails.find("EMP: anna@zbox.de\r\n"), std::string::npos) << mails;
  EXPECT_NE(mails.find("\r\nHallo anna!\r\n"), std::string::npos) << mails;
  EXPECT_NE(mails.find("EMP: bernd@zbox.de\r\n"), std::string::npos) << mails;
  EXPECT_NE(mails.find("\r\nHallo bernd!\r\n"), std::string::npos) << mails;
  EXPECT_EQ(mails.find("otto"), std::string::npos) << mails;
  // An exact comparison, which also shows that the failed entry for otto left no log line.
  EXPECT_EQ(dir_.read("JUBILOT.LOG"), ANNA_AND_BERND_LOGGED);
}

TEST_F(Generation, EveryDueMailIsWrittenAndLoggedOnceTheWalkIsDone) {
  addDue("anna@zbox.de", "GEBURTSTAG");
  addDue("bernd@zbox.de", "GEBURTSTAG");
  ScriptedConsole console;
  runGeneration();
  EXPECT_EQ(console.output(), "");
  EXPECT_EQ(runState.mailCount, 2);
  const std::string mails = dir_.read("xp/AUTOEXEC/ZBOX.IPS");
  const std::size_t anna = mails.find("EMP: anna@zbox.de\r\n");
  ASSERT_NE(anna, std::string::npos) << mails;
  // The search starts at anna's mail, so it also checks that the mails stand in the order of the
  // walk.
  EXPECT_NE(mails.find("EMP: bernd@zbox.de\r\n", anna), std::string::npos) << mails;
  EXPECT_EQ(dir_.read("JUBILOT.LOG"), ANNA_AND_BERND_LOGGED);
  // Nothing is held after the walk: a later mail goes out at once.
  appendMailBytes(dir_.file("xp/AUTOEXEC/ZBOX.IPS"), "danach\r\n");
  EXPECT_EQ(dir_.read("xp/AUTOEXEC/ZBOX.IPS"), mails + "danach\r\n");
}

}  // namespace
}  // namespace jubilot
