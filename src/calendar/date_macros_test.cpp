/*
 * Checks the date macro evaluator against hand-worked results, with a fixed reference day passed
 * in so that the system clock plays no part. Valid macros run through a shared table helper that
 * demands a result without error and then compares both returned dates as text. Long repeating
 * series are instead compared with a plain loop that adds one count at a time. Faulty macros are
 * checked for the exact error they yield, which also pins the order in which the evaluator tests
 * its input. A last table ties each error to its message and exit code.
 */
#include "calendar/date_macros.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "calendar/calendar.h"
#include "calendar/date_value.h"

namespace jubilot {
namespace {

// A Monday late in the year, the third one of December 2026. The Easter and spring weekday forms
// have already passed by then, so their expected dates fall in 2027. Moving this day invalidates
// most of the expected values below.
constexpr DateValue TODAY = makeDate(2026, 12, 21);

// Day and month come out without leading zeros, and a missing year as "-", so 24 December without
// a year reads "24.12.-". A dated value and a yearless one therefore never compare equal.
std::string show(DateValue d) {
  const unsigned year = yearOf(d);
  return std::to_string(dayOf(d)) + "." + std::to_string(monthOf(d)) + "." +
         (year == NO_YEAR ? std::string("-") : std::to_string(year));
}

// Builds the origin expected from TERMIN( and the yearly forms, packed the same way as the
// evaluator does it. Only TAGE( keeps the year, because its origin is the start date.
DateValue noYear(unsigned month, unsigned day) {
  return packDate(NO_YEAR, month, day);
}

struct Good {
  std::string_view macro;
  DateValue today;
  DateValue next;
  DateValue origin;
};

void expectGood(const std::vector<Good>& cases) {
  for (const Good& c : cases) {
    SCOPED_TRACE(std::string(c.macro) + " on " + show(c.today));
    const DateMacroResult r = evaluateDateMacro(c.macro, c.today);
    // The dates mean nothing once an error is set, so the helper stops here. This leaves only the
    // helper: the remaining rows of this table are skipped, while the calling test goes on.
    ASSERT_EQ(r.error, DateMacroError::None);
    EXPECT_EQ(show(r.nextDate), show(c.next));
    EXPECT_EQ(show(r.origin), show(c.origin));
  }
}

// One row or more for each form. In the TAGE(*14 row, 26 steps of 14 days make 364 days from
// 2.1.2026 to 1.1.2027; the step before, 18.12.2026, is already past. OSTERN+49 counts from Easter
// on 28.3.2027 to 16.5.2027.
TEST(DateMacroTest, ExamplesForTheTwentyFirstOfDecember2026) {
  expectGood({
      {"&TERMIN(24.12.2026)", TODAY, makeDate(2026, 12, 24), noYear(12, 24)},
      {"&TAGE(100;1.1.2026)", TODAY, makeDate(2026, 4, 11), makeDate(2026, 1, 1)},
      {"&TAGE(*14;2.1.2026)", TODAY, makeDate(2027, 1, 1), makeDate(2026, 1, 2)},
      // The fourth Thursday of November 2026 (26th) is past; in 2027 it is the 25th.
      {"&4DO11", TODAY, makeDate(2027, 11, 25), noYear(11, 25)},
      {"&2SO5", TODAY, makeDate(2027, 5, 9), noYear(5, 9)},
      {"&OSTERN+49", TODAY, makeDate(2027, 5, 16), noYear(5, 16)},
      {"&OSTERN-2", TODAY, makeDate(2027, 3, 26), noYear(3, 26)},
  });
}

// TERMIN( never compares its date with today, so past days come back unchanged. The rows also
// cover the three separators and a two-digit year, where 95 is read as 1995.
TEST(DateMacroTest, AppointmentIsTakenAsWrittenEvenWhenPast) {
  expectGood({
      {"&TERMIN(3.5.2020)", TODAY, makeDate(2020, 5, 3), noYear(5, 3)},
      {"&TERMIN(24-12-95)", TODAY, makeDate(1995, 12, 24), noYear(12, 24)},
      {"&TERMIN(24/12/2030)", TODAY, makeDate(2030, 12, 24), noYear(12, 24)},
      // 29 February comes back without a year, a value no calendar check
      // accepts; the reader then looks at the occurrence, which has the year.
      {"&TERMIN(29.02.2028)", TODAY, makeDate(2028, 2, 29), noYear(2, 29)},
  });
  EXPECT_TRUE(isInvalidDate(evaluateDateMacro("&TERMIN(29.02.2028)", TODAY).origin));
}

// In the leap day row the first step, 1.3.2027 + 365, lands on 29.2.2028, one day before that
// row's today. One day behind rounds up to one whole step, (1 + 364) / 365 = 1, which gives
// 28.2.2029.
TEST(DateMacroTest, DaySeries) {
  expectGood({
      // Without the repeat mark the single step counts, however far back.
      {"&TAGE(7;1.1.2026)", TODAY, makeDate(2026, 1, 8), makeDate(2026, 1, 1)},
      {"&TAGE(0;1.1.2026)", TODAY, makeDate(2026, 1, 1), makeDate(2026, 1, 1)},
      {"&TAGE( 7;1.1.2026)", TODAY, makeDate(2026, 1, 8), makeDate(2026, 1, 1)},
      {"&TAGE(+7;1.1.2026)", TODAY, makeDate(2026, 1, 8), makeDate(2026, 1, 1)},
      {"&TAGE(65535;1.1.2026)", TODAY, addDays(makeDate(2026, 1, 1), 65535), makeDate(2026, 1, 1)},
      // The series hits today: today itself.
      {"&TAGE(*7;14.12.2026)", TODAY, TODAY, makeDate(2026, 12, 14)},
      {"&TAGE(*7;7.12.2026)", TODAY, TODAY, makeDate(2026, 12, 7)},
      // The start itself is no step of the series.
      {"&TAGE(*7;21.12.2026)", TODAY, makeDate(2026, 12, 28), makeDate(2026, 12, 21)},
      {"&TAGE(*1;1.1.1700)", TODAY, TODAY, makeDate(1700, 1, 1)},
      {"&TAGE(*30;1.1.2030)", TODAY, makeDate(2030, 1, 31), makeDate(2030, 1, 1)},
      // Over a leap day.
      {"&TAGE(*365;1.3.2027)", makeDate(2028, 3, 1), makeDate(2029, 2, 28), makeDate(2027, 3, 1)},
  });
}

// Guards the shortcut that jumps over whole steps. From 31.12.1999 with count 4000 the first step
// is 13.12.2010, 5852 days behind today; (5852 + 3999) / 4000 gives 2 steps, so both ways must
// reach 7.11.2032. The starts in 1600 and 1700 bring in the century leap year rule, and 65535 is
// the largest count accepted.
TEST(DateMacroTest, RepeatingSeriesEqualsStepByStep) {
  // Also starts the calendar does not have: they step into real days first.
  const std::vector<DateValue> starts = {
      makeDate(1700, 3, 1),   makeDate(1999, 12, 31), makeDate(2024, 2, 29),
      makeDate(2026, 12, 20), makeDate(222, 22, 2),   makeDate(1600, 2, 29),
      makeDate(2026, 2, 31),  makeDate(2026, 0, 0),   makeDate(1582, 10, 10)};
  for (const DateValue start : starts) {
    for (const int count : {1, 2, 13, 366, 4000, 65535}) {
      // The first step is taken before any comparison, since the start itself does not belong to
      // the series.
      DateValue expected = addDays(start, count);
      while (expected < TODAY) {
        expected = addDays(expected, count);
      }
      // The start goes through the macro text like any other date. Impossible ones such as
      // 31.2.2026 get through because the evaluator checks only the characters and the presence of
      // a year.
      const std::string macro =
          "&TAGE(*" + std::to_string(count) + ";" + std::to_string(dayOf(start)) + "." +
          std::to_string(monthOf(start)) + "." + std::to_string(yearOf(start)) + ")";
      SCOPED_TRACE(macro);
      const DateMacroResult r = evaluateDateMacro(macro, TODAY);
      ASSERT_EQ(r.error, DateMacroError::None);
      EXPECT_EQ(show(r.nextDate), show(expected));
    }
  }
}

// The "+" part is cut off before the "-" part, and both write the same offset. In OSTERN-2+5 the 5
// is stored first and then replaced by -2, giving 26.3.2027. In OSTERN+-3 the sign belongs to the
// number after "+", so no "-" is left to find.
TEST(DateMacroTest, YearlyForms) {
  expectGood({
      // No count: the first day of the month, whatever its weekday.
      {"&MO12", TODAY, makeDate(2027, 12, 1), noYear(12, 1)},
      {"&0SA12", makeDate(2026, 11, 30), makeDate(2026, 12, 1), noYear(12, 1)},
      {"&1MO12", makeDate(2026, 11, 30), makeDate(2026, 12, 7), noYear(12, 7)},
      {"&3MO12", TODAY, TODAY, noYear(12, 21)},
      {"&003MO12", TODAY, TODAY, noYear(12, 21)},
      {"&1FR1", TODAY, makeDate(2027, 1, 1), noYear(1, 1)},
      {"&5SO3", makeDate(2026, 1, 1), makeDate(2026, 3, 29), noYear(3, 29)},
      {"&2SO5+ 3", TODAY, makeDate(2027, 5, 12), noYear(5, 12)},
      {"&2SO5-7", TODAY, makeDate(2027, 5, 2), noYear(5, 2)},
      // The offset carries the day across the year's end.
      {"&1MI12+21", TODAY, makeDate(2026, 12, 23), noYear(12, 23)},
      {"&OSTERN", TODAY, makeDate(2027, 3, 28), noYear(3, 28)},
      {"&OSTERN", makeDate(2026, 4, 5), makeDate(2026, 4, 5), noYear(4, 5)},
      {"&OSTERN+365", TODAY, makeDate(2027, 4, 5), noYear(4, 5)},
      // Both Easters around today minus a year are past: the third year counts.
      {"&OSTERN-365", TODAY, makeDate(2027, 4, 17), noYear(4, 17)},
      // A "-" behind the "+" wins; "+" with a signed number.
      {"&OSTERN-2+5", TODAY, makeDate(2027, 3, 26), noYear(3, 26)},
      {"&OSTERN+-3", TODAY, makeDate(2027, 3, 25), noYear(3, 25)},
      {"&OSTERN+0", TODAY, makeDate(2027, 3, 28), noYear(3, 28)},
  });
}

// The second Sunday of May 2026 is the 10th. An occurrence on the reference day still counts, and
// only the day after moves on to 2027.
TEST(DateMacroTest, DependsOnTodayOnly) {
  const DateMacroResult before = evaluateDateMacro("&2SO5", makeDate(2026, 5, 9));
  const DateMacroResult on = evaluateDateMacro("&2SO5", makeDate(2026, 5, 10));
  const DateMacroResult after = evaluateDateMacro("&2SO5", makeDate(2026, 5, 11));
  EXPECT_EQ(show(before.nextDate), "10.5.2026");
  EXPECT_EQ(show(on.nextDate), "10.5.2026");
  EXPECT_EQ(show(after.nextDate), "9.5.2027");
}

// Several rows hold more than one fault and fix which is reported. XY-400 yields Diff because the
// offset is checked before the weekday form is read. OSTERN+5-2 fails although OSTERN-2+5 is
// valid, since all the text after "+" must be one number. The 20-digit count is held at a cap
// above 65535 while being read, so it cannot overflow into the accepted range.
TEST(DateMacroTest, Errors) {
  struct Bad {
    std::string_view macro;
    DateValue today;
    DateMacroError error;
  };
  const std::vector<Bad> cases = {
      {"&TERMIN(24.12.2026", TODAY, DateMacroError::Bracket},
      {"&TERMIN(", TODAY, DateMacroError::Bracket},
      {"&TAGE(7;1.1.2026", TODAY, DateMacroError::Bracket},
      {"&TERMIN(24.12.)", TODAY, DateMacroError::Year},
      {"&TERMIN()", TODAY, DateMacroError::Year},
      {"&TAGE(7;24.12)", TODAY, DateMacroError::Year},
      {"&TERMIN(24.X.2026)", TODAY, DateMacroError::Date},
      {"&TERMIN(24.12.2026 )", TODAY, DateMacroError::Date},
      {"&TAGE(7;1,1,2026)", TODAY, DateMacroError::Date},
      {"&TAGE(7,1.1.2026)", TODAY, DateMacroError::Semicolon},
      {"&TAGE()", TODAY, DateMacroError::Semicolon},
      {"&TAGE(*)", TODAY, DateMacroError::Semicolon},
      {"&TAGE(X;1.1.2026)", TODAY, DateMacroError::Number},
      {"&TAGE(;1.1.2026)", TODAY, DateMacroError::Number},
      {"&TAGE(7 ;1.1.2026)", TODAY, DateMacroError::Number},
      {"&TAGE(**7;1.1.2026)", TODAY, DateMacroError::Number},
      // Decided here: no series of 0 days that repeats, no negative count,
      // nothing beyond an unsigned 16-bit count.
      {"&TAGE(*0;1.1.2026)", TODAY, DateMacroError::Number},
      {"&TAGE(-5;1.1.2026)", TODAY, DateMacroError::Number},
      {"&TAGE(*-5;1.1.2026)", TODAY, DateMacroError::Number},
      {"&TAGE(65536;1.1.2026)", TODAY, DateMacroError::Number},
      {"&TAGE(99999999999999999999;1.1.2026)", TODAY, DateMacroError::Number},
      {"&OSTERN+5-2", TODAY, DateMacroError::PlusNumber},
      {"&OSTERN+", TODAY, DateMacroError::PlusNumber},
      {"&OSTERN+X", TODAY, DateMacroError::PlusNumber},
      {"&OSTERN-", TODAY, DateMacroError::MinusNumber},
      {"&OSTERN-+5", TODAY, DateMacroError::MinusNumber},
      {"&2SO5-1X", TODAY, DateMacroError::MinusNumber},
      {"&OSTERN+366", TODAY, DateMacroError::Diff},
      {"&OSTERN-366", TODAY, DateMacroError::Diff},
      {"&OSTERN+99999999999999", TODAY, DateMacroError::Diff},
      {"&XY-400", TODAY, DateMacroError::Diff},
      {"&1XY5", TODAY, DateMacroError::Format},
      {"&SO5", TODAY, DateMacroError::Format},
      {"&", TODAY, DateMacroError::Format},
      {"", TODAY, DateMacroError::Format},
      {"&OSTERN ", TODAY, DateMacroError::Format},
      {"&ostern", TODAY, DateMacroError::Format},
      {"&12345", TODAY, DateMacroError::Format},
      // Decided here: a month without a length is a wrong parameter.
      {"&2SO13", TODAY, DateMacroError::Format},
      {"&2SO0", TODAY, DateMacroError::Format},
      // The "-" starts an offset, which leaves a form too short.
      {"&2SO-1", TODAY, DateMacroError::Format},
      {"&2SOX", TODAY, DateMacroError::Number},
      {"&2SO 5X", TODAY, DateMacroError::Number},
      // March 2026 has five Sundays, all past; March 2027 has four.
      {"&5SO3", TODAY, DateMacroError::Weekday},
      {"&6MO1", makeDate(2026, 1, 1), DateMacroError::Weekday},
      {"&5MO2", makeDate(2026, 1, 1), DateMacroError::Weekday},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(std::string(c.macro));
    // Only the error is compared, and a mismatch does not end the loop, so every row is reported
    // in one run.
    EXPECT_EQ(evaluateDateMacro(c.macro, c.today).error, c.error);
  }
}

// The escapes \x81 and \xE1 each stand for one byte, compared as such whatever the encoding of the
// source. A hex escape runs on through every hex digit that follows; \x81 ends properly because
// "l" is not one.
TEST(DateMacroTest, MessagesAndExitCodes) {
  struct Row {
    DateMacroError error;
    std::string_view message;
    int code;
  };
  // Lists every enumerator by hand, None included. A new error stays untested until it gets a row
  // here, and without its own case it would take exit code 4.
  const std::vector<Row> rows = {
      {DateMacroError::Bracket, ": Fehler im Datumsmakro: \")\" erwartet", 4},
      {DateMacroError::Date, ": Datum ung\x81ltig.", 10},
      {DateMacroError::Year, ": Fehler im Datumsmakro: Jahr erwartet", 4},
      {DateMacroError::Semicolon, ": Fehler im Datumsmakro: \";\" erwartet", 4},
      {DateMacroError::Number, ": Fehler im Datumsmakro: Zahl erwartet", 4},
      {DateMacroError::PlusNumber, ": Fehler im Datumsmakro: +: Zahl erwartet", 4},
      {DateMacroError::MinusNumber, ": Fehler im Datumsmakro: -: Zahl erwartet", 4},
      {DateMacroError::Diff, ": Fehler im Datumsmakro: DIFF > 365.", 4},
      {DateMacroError::Format, ": Fehler im Datumsmakro: Parameterformat falsch", 4},
      {DateMacroError::Weekday, ": Fehler im Datumsmakro: Wochentag im Monat zu gro\xE1", 4},
      {DateMacroError::None, "", 0},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(dateMacroMessage(row.error), row.message);
    EXPECT_EQ(dateMacroExitCode(row.error), row.code);
  }
}

}  // namespace
}  // namespace jubilot
