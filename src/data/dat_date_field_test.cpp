#include "data/dat_date_field.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "calendar/date_value.h"
#include "data/tables.h"
#include "state/settings.h"
#include "tests/support/cfg_occasions.h"
#include "tests/support/dat_reading.h"
#include "tests/support/scoped_temp_dir.h"
#include "tests/support/scripted_console.h"

namespace jubilot {
namespace {

using testing::ScopedTempDir;
using testing::ScriptedConsole;
using testing::setOccasions;
using testing::show;

constexpr std::string_view PATH = testing::DAT_TEST_PATH;
using DatFile = testing::DatFileTest;

TEST(DatDateField, FaultsWarningsAndMissingDaysInTheOrderTheReaderGivesThem) {
  struct Case {
    std::string_view field;
    int exitCode;
    std::string_view errorTail;
    std::string_view warningTail;
    bool exists;
  };
  const std::vector<Case> cases = {
      {"1.2.1990", 0, "", "", true},
      {"24.12.", 0, "", "", true},
      // No date at all: the reader refuses the empty field before it asks.
      {"", 0, "", "", false},
      {"1.1.2030", 0, "", ": Datum liegt in der Zukunft.", true},
      {"31.02.1990", 0, "", "", false},
      // A day the calendar lacks and after today: the warning comes first.
      {"31.02.2030", 0, "", ": Datum liegt in der Zukunft.", false},
      {"1.2.90x", 10, ": Datum ung\x81ltig.", "", true},
      {"&TERMIN(24.12.2026)", 0, "", "", true},
      {"&termin(1.1.2020)", 0, "", ": Datum liegt in der Vergangenheit.", true},
      {"&TERMIN(29.02.2028)", 0, "", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field));
    const DateFieldReading reading = readDateField(c.field, makeDate(2026, 12, 21));
    EXPECT_EQ(reading.exitCode, c.exitCode);
    EXPECT_EQ(reading.errorTail, c.errorTail);
    EXPECT_EQ(reading.warningTail, c.warningTail);
    EXPECT_EQ(reading.exists, c.exists);
  }
}

TEST(DatDateField, AMacroKeepsItsTextUpperCasedAndAPlainDateNone) {
  const DateFieldReading macro = readDateField("&termin(1.1.2020)", makeDate(2026, 12, 21));
  EXPECT_TRUE(macro.isMacro);
  EXPECT_EQ(macro.macroText, "&TERMIN(1.1.2020)");
  EXPECT_EQ(show(macro.date), "1.1.-");
  EXPECT_EQ(show(macro.nextDate), "1.1.2020");
  const DateFieldReading plain = readDateField("1.2.1990", makeDate(2026, 12, 21));
  EXPECT_FALSE(plain.isMacro);
  EXPECT_EQ(plain.macroText, "");
  EXPECT_EQ(show(plain.date), "1.2.1990");
  EXPECT_EQ(show(plain.nextDate), "1.2.2027");
}

TEST_F(DatFile, NextDateAndDaysSinceOfPlainDates) {
  struct Case {
    std::string_view date;
    std::string next;
    std::int32_t daysSince;
  };
  const std::vector<Case> cases = {
      {"24.12.1980", "24.12.2026", 16801},
      {"24.12.", "24.12.2026", -1},
      {"21.12.2000", "21.12.2026", 9496},
      {"20.12.1990", "20.12.2027", 13514},
      {"1.1.1990", "1.1.2027", 13514},
      {"01-01-90", "1.1.2027", 13514},
      {"3/5", "3.5.2027", -1},
      {"241295", "24.12.2026", 11323},
      {"21.12.2026", "21.12.2026", 0},
      // 29 February comes back on 28 February of a year without it.
      {"29.02.2000", "28.2.2027", 9861},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.date));
    freeAllTables();
    read({"S:B", "A:a", "D:X," + Text(c.date) + ",1"});
    const DateEntry& entry = onlyDate();
    EXPECT_EQ(show(entry.nextDate), c.next);
    EXPECT_EQ(entry.daysSince, c.daysSince);
  }
}

TEST_F(DatFile, DateMacrosGiveOriginNextDateAndTheirText) {
  struct Case {
    std::string_view field;
    std::string origin;
    std::string next;
    std::int32_t daysSince;
    std::string_view text;
  };
  const std::vector<Case> cases = {
      {"&ostern+49", "16.5.-", "16.5.2027", -1, "&OSTERN+49"},
      {"&4do11", "25.11.-", "25.11.2027", -1, "&4DO11"},
      {"&TERMIN(24.12.2026)", "24.12.-", "24.12.2026", -1, "&TERMIN(24.12.2026)"},
      {"&Tage(*14;2.1.2026)", "2.1.2026", "1.1.2027", 364, "&TAGE(*14;2.1.2026)"},
      {"&TAGE(100;1.1.2026)", "1.1.2026", "11.4.2026", 100, "&TAGE(100;1.1.2026)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field));
    freeAllTables();
    ScriptedConsole console;
    setOccasions(cfg);
    parseDatLines({"S:B", "A:a", "D:X," + Text(c.field) + ",1"}, PATH);
    const DateEntry& entry = onlyDate();
    EXPECT_EQ(show(entry.date), c.origin);
    EXPECT_EQ(show(entry.nextDate), c.next);
    EXPECT_EQ(entry.daysSince, c.daysSince);
    ASSERT_TRUE(entry.macroText.has_value());
    EXPECT_EQ(*entry.macroText, c.text);
  }
}

TEST_F(DatFile, DateMacrosMayFallOnALeapDay) {
  // The origin is 29 February without a year, a day that only leap years
  // have; the occurrence with its year is a real day, so the entry stands.
  struct Case {
    std::string_view field;
    DateValue today;
  };
  const std::vector<Case> cases = {
      {"&TERMIN(29.02.2028)", makeDate(2026, 12, 21)},
      {"&OSTERN-47", makeDate(2027, 3, 1)},
      {"&5DI2", makeDate(2028, 1, 10)},
      {"&4DI2+7", makeDate(2027, 3, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field));
    freeAllTables();
    settings.today = c.today;
    EXPECT_EQ(read({"S:B", "A:a", "D:X," + Text(c.field) + ",1"}), "");
    const DateEntry& entry = onlyDate();
    EXPECT_EQ(show(entry.date), "29.2.-");
    EXPECT_EQ(show(entry.nextDate), "29.2.2028");
    EXPECT_EQ(entry.daysSince, -1);
  }
}

TEST_F(DatFile, FieldsMadeByMacrosOneAfterTheOtherStayAsTheyWere) {
  // Each macro makes a new rest while the occasion, taken from the rest
  // before, is still to be stored.
  read({"M:$O=GEB", "M:$R=,1.1.1990", "M:$L=,3", "S:B", "A:a", "D:$O$R$L"});
  const DateEntry& entry = onlyDate();
  EXPECT_EQ(entry.occasion, "GEB");
  EXPECT_EQ(show(entry.date), "1.1.1990");
  EXPECT_EQ(entry.leadDays, 3);
}

TEST_F(DatFile, DateRecordsGoingOnOverLinesKeepTheirOccasionWhereTheFileIsReadOn) {
  // A file larger than the stream holds at once, read from the disk: each
  // date record stands on three lines, and the first line is led by a
  // comment of each length up to a record's, so that for one of them the
  // stream reads on between an occasion and the rest of its record.
  constexpr int RECORDS = 25000;
  std::string records;
  for (int i = 0; i < RECORDS; ++i) {
    records +=
        "D:T" + std::to_string(100000 + i) + ",\n1.1.1990,\n" + std::to_string(i % 100) + "\n";
  }
  for (std::size_t pad = 0; pad < 24; ++pad) {
    SCOPED_TRACE(pad);
    freeAllTables();
    ScopedTempDir dir;
    dir.write("JUBILOT.DAT", "#" + std::string(pad, 'x') + "\nS:B\nA:*Kalender\n" + records);
    settings.programDir = dir.path();
    settings.datFileName = "JUBILOT.DAT";
    ScriptedConsole console;
    readDatFile();
    EXPECT_EQ(console.output(), "");
    ASSERT_EQ(servers.front().addresses.front().dates.size(), static_cast<std::size_t>(RECORDS));
    int i = 0;
    for (const DateEntry& entry : servers.front().addresses.front().dates) {
      ASSERT_EQ(entry.occasion.view(), "T" + std::to_string(100000 + i));
      ASSERT_EQ(entry.leadDays, i % 100);
      ++i;
    }
  }
}

}  // namespace
}  // namespace jubilot
