/*
 * Checks the calendar functions in three ways: tables of boundary dates with fixed results, sweeps
 * over whole ranges against std::chrono and a separately computed Easter, and comparisons of one
 * function with another, such as addDays with repeated nextDay and previousDay. The helpers at the
 * top print a DateValue and carry it to and from the chrono types. Inputs are built with makeDate,
 * which turns years 0..99 into 1900..1999, or with packDate where the year must stay as given,
 * above all for year 0. The tests share nothing but these helpers and a constant date, so they can
 * run in any order.
 */
#include "calendar/calendar.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "calendar/date_value.h"
#include "platform/clock.h"

namespace jubilot {
namespace {

namespace chr = std::chrono;

// The fields are printed raw and unpadded, so malformed values can be shown too: month 0 prints as
// 0 and NO_YEAR as 65535. Some tests compare this text with literals such as "28.2.2027", so a
// change of format breaks them.
std::string show(DateValue d) {
  return std::to_string(dayOf(d)) + "." + std::to_string(monthOf(d)) + "." +
         std::to_string(yearOf(d));
}

// Nothing is checked here: chrono holds a month 13 or a day 0 as it is, and the caller asks ok()
// whether the result is a real day.
chr::year_month_day civil(DateValue d) {
  return chr::year_month_day{chr::year{static_cast<int>(yearOf(d))}, chr::month{monthOf(d)},
                             chr::day{dayOf(d)}};
}

// Only for years from 100 on, because makeDate would move an earlier one into the 1900s. The sweep
// below needs 1700 up to 1 January 2200.
DateValue fromCivil(chr::sys_days days) {
  const chr::year_month_day ymd{days};
  return makeDate(static_cast<unsigned>(static_cast<int>(ymd.year())),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
}

// Easter Sunday by the anonymous Gregorian computus, as a check that does
// not share the century table.
DateValue computusEaster(int y) {
  // Traced for 2026: a = 12, b = 20, c = 26, d = 5, e = 0, f = 1, g = 6, h = 12, i = 6, k = 2, l =
  // 2, m = 0. The sum in the last two steps is 12 + 2 + 114 = 128, which gives month 4 and day 5,
  // so 5 April.
  const int a = y % 19;
  const int b = y / 100;
  const int c = y % 100;
  const int d = b / 4;
  const int e = b % 4;
  const int f = (b + 8) / 25;
  const int g = (b - f + 1) / 3;
  // Days from 21 March to the Easter full moon, 0..29, before the correction made through m.
  const int h = (19 * a + b - d - g + 15) % 30;
  const int i = c / 4;
  const int k = c % 4;
  // Days from that full moon on to the Sunday, 0..6. The 32 keeps the dividend from going
  // negative, since h is at most 29 and k at most 3; a negative remainder would give a wrong day.
  const int l = (32 + 2 * e + 2 * i - h - k) % 7;
  // 1 in the rare years whose Easter must move a week earlier, else 0. In 1981 a = 5, h = 29 and l
  // = 6 give 456 / 451 = 1, which turns 26 April into 19 April.
  const int m = (a + 11 * h + 22 * l) / 451;
  // 114 is 3 * 31 + 21, so h + l = 0 gives 22 March, the earliest possible Easter, and larger sums
  // run on into April.
  const int month = (h + l - 7 * m + 114) / 31;
  const int day = (h + l - 7 * m + 114) % 31 + 1;
  return makeDate(static_cast<unsigned>(y), static_cast<unsigned>(month),
                  static_cast<unsigned>(day));
}

// Passed to the parser as today's date. Only its day, 21, can show up in a result: a text without
// digits takes it over, while month and year are never filled in from here.
constexpr DateValue TODAY = makeDate(2026, 12, 21);

TEST(DateValueTest, MakeDateAndFields) {
  struct Case {
    unsigned year, month, day;
    unsigned wantYear;
  };
  // The two-digit rule ends exactly at 99: year 99 becomes 1999, but 100 stays 100. Year 0 becomes
  // 1900, and 65535 is NO_YEAR itself.
  const Case cases[] = {
      {95, 12, 24, 1995}, {0, 1, 1, 1900},   {99, 1, 1, 1999},          {100, 1, 1, 100},
      {2026, 5, 3, 2026}, {1700, 1, 1, 1700}, {65535, 2, 28, NO_YEAR},
  };
  for (const Case& c : cases) {
    const DateValue d = makeDate(c.year, c.month, c.day);
    EXPECT_EQ(yearOf(d), c.wantYear) << c.year;
    EXPECT_EQ(monthOf(d), c.month);
    EXPECT_EQ(dayOf(d), c.day);
  }
  EXPECT_EQ(yearOf(packDate(5, 1, 1)), 5u);  // packDate keeps small years
  EXPECT_FALSE(hasYear(makeDate(NO_YEAR, 5, 3)));
  EXPECT_TRUE(hasYear(makeDate(2026, 5, 3)));
}

TEST(DateValueTest, OrderIsSignedAndByDate) {
  // NO_YEAR is the largest 16-bit year, yet it must sort before 1700. An unsigned comparison would
  // put the dates without a year last.
  EXPECT_LT(makeDate(NO_YEAR, 12, 31), makeDate(1700, 1, 1));
  EXPECT_LT(makeDate(NO_YEAR, 1, 1), makeDate(NO_YEAR, 1, 2));
  EXPECT_LT(makeDate(2025, 12, 31), makeDate(2026, 1, 1));
  EXPECT_LT(makeDate(2026, 1, 31), makeDate(2026, 2, 1));
  EXPECT_LT(makeDate(2026, 2, 1), makeDate(2026, 2, 2));
  EXPECT_LT(makeDate(2199, 12, 31), makeDate(2200, 1, 1));
}

TEST(CalendarTest, LeapYearsAndMonthLengths) {
  struct Case {
    unsigned year;
    bool leap;
  };
  // Covers each part of the Gregorian rule: divisible by 4, by 100 and by 400. Year 0 counts as
  // divisible by 400 and is leap; NO_YEAR is 65535, an odd number, and is not.
  const Case leapCases[] = {{1900, false}, {2000, true},    {2100, false}, {2024, true},
                            {2023, false}, {1700, false},   {1600, true},  {0, true},
                            {2196, true},  {NO_YEAR, false}};
  for (const Case& c : leapCases) {
    EXPECT_EQ(isLeapYear(c.year), c.leap) << c.year;
  }
  const unsigned lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (unsigned m = 1; m <= 12; ++m) {
    EXPECT_EQ(daysInMonth(2023, m), lengths[m - 1]) << m;
    EXPECT_EQ(daysInMonth(2024, m), m == 2 ? 29u : lengths[m - 1]) << m;
  }
  EXPECT_EQ(daysInMonth(NO_YEAR, 2), 28u);
  EXPECT_EQ(daysInMonth(2024, 0), 0u);
  EXPECT_EQ(daysInMonth(2024, 13), 0u);
  EXPECT_EQ(daysInMonth(2024, 255), 0u);
}

TEST(CalendarTest, InvalidDates) {
  struct Case {
    DateValue date;
    bool invalid;
  };
  // The last row needs packDate: makeDate(0, 1, 1) would be 1 January 1900, a valid date. 29
  // February without a year is rejected although some years have it, because the month length is
  // taken for year 65535.
  const Case cases[] = {
      {makeDate(2000, 2, 29), false},    {makeDate(1900, 2, 29), true},
      {makeDate(2100, 2, 29), true},     {makeDate(NO_YEAR, 2, 29), true},
      {makeDate(NO_YEAR, 2, 28), false}, {makeDate(NO_YEAR, 12, 31), false},
      {makeDate(1699, 12, 31), true},    {makeDate(1700, 1, 1), false},
      {makeDate(2199, 12, 31), false},   {makeDate(2200, 1, 1), true},
      {makeDate(2026, 0, 1), true},      {makeDate(2026, 13, 1), true},
      {makeDate(2026, 1, 0), true},      {makeDate(2026, 4, 31), true},
      {makeDate(NO_YEAR, 0, 5), true},   {packDate(0, 1, 1), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isInvalidDate(c.date), c.invalid) << show(c.date);
  }
}

TEST(CalendarTest, InvalidDatesAgreeWithCivilCalendar) {
  // Goes ten years or more past each end of the valid years and one step past the real months and
  // days on both sides. The year limits must be tested apart from ok(), which also accepts days
  // such as 1 June 1690.
  for (unsigned y = 1690; y <= 2210; ++y) {
    for (unsigned m = 0; m <= 13; ++m) {
      for (unsigned day = 0; day <= 32; ++day) {
        const DateValue d = makeDate(y, m, day);
        const bool expected = y < 1700 || y > 2199 || !civil(d).ok();
        ASSERT_EQ(isInvalidDate(d), expected) << show(d);
      }
    }
  }
}

TEST(CalendarTest, WeekdayEdgeCases) {
  EXPECT_EQ(weekdayOf(makeDate(2026, 12, 21)), 1u);
  EXPECT_EQ(weekdayOf(makeDate(2000, 1, 1)), 6u);
  EXPECT_EQ(weekdayOf(makeDate(2026, 12, 27)), 7u);
  EXPECT_EQ(weekdayOf(makeDate(2000, 2, 31)), 0u);
  EXPECT_EQ(weekdayOf(makeDate(1699, 12, 31)), 0u);
  EXPECT_EQ(weekdayOf(makeDate(NO_YEAR, 2, 29)), 0u);
  // Without a year the weekday has no meaning, so only its range is fixed. What matters is that it
  // is not 0, the value that marks an invalid date.
  for (unsigned m = 1; m <= 12; ++m) {
    const unsigned w = weekdayOf(makeDate(NO_YEAR, m, 1));
    EXPECT_GE(w, 1u);
    EXPECT_LE(w, 7u);
  }
}

// Every day from 1700 to 2199 against the proleptic Gregorian arithmetic of
// std::chrono: weekday, day number, stepping, day counts and seconds.
TEST(CalendarTest, EveryValidDayAgreesWithCivilCalendar) {
  const chr::sys_days first = chr::year{1700} / chr::January / 1;
  const chr::sys_days last = chr::year{2199} / chr::December / 31;
  const DateValue firstDate = makeDate(1700, 1, 1);
  std::int32_t k = 0;
  // k is the number of days from 1 January 1700 to `day`, so it serves as the wanted result of
  // daysBetween and as the count for addDays in both directions.
  for (chr::sys_days day = first; day <= last; day += chr::days{1}, ++k) {
    const DateValue d = fromCivil(day);
    ASSERT_FALSE(isInvalidDate(d)) << show(d);
    ASSERT_EQ(weekdayOf(d), chr::weekday{day}.iso_encoding()) << show(d);
    // 2440588 is the Julian day number of 1 January 1970, where the chrono day count is 0. For 1
    // January 2000 this is 10957 + 2440588 = 2451545.
    ASSERT_EQ(julianDayNumber(d), day.time_since_epoch().count() + 2440588) << show(d);
    ASSERT_EQ(daysBetween(firstDate, d), k) << show(d);
    ASSERT_EQ(addDays(firstDate, k), d) << show(d);
    ASSERT_EQ(addDays(d, -k), firstDate) << show(d);
    DateValue stepped = d;
    nextDay(stepped);
    // On the final round this steps out of the valid range to 1 January 2200, and previousDay must
    // find the way back.
    ASSERT_EQ(stepped, fromCivil(day + chr::days{1})) << show(d);
    previousDay(stepped);
    ASSERT_EQ(stepped, d) << show(d);
    // Hour, minute and second all differ, so mixing up two of them in unixTime would show.
    const auto seconds = chr::sys_seconds{day} + chr::hours{13} + chr::minutes{4} +
                         chr::seconds{59};
    // Before 1970 the chrono count is negative and after early 2106 it exceeds 32 bits. The cast
    // reduces it modulo 2^32, as unixTime does.
    ASSERT_EQ(unixTime(yearOf(d), monthOf(d), dayOf(d), 13, 4, 59),
              static_cast<std::uint32_t>(seconds.time_since_epoch().count()))
        << show(d);
  }
  // The loop leaves k at the number of days visited: 500 * 365 = 182500 plus 121 leap days. Of the
  // 125 years divisible by 4, the years 1700, 1800, 1900 and 2100 have none.
  EXPECT_EQ(k, 182621);
}

TEST(CalendarTest, JulianDayNumberBranches) {
  struct Case {
    DateValue date;
    std::int32_t number;
  };
  // Days before 15 October 1582 are numbered by the Julian calendar, the dropped ones included, so
  // 10 October gets the same number as 20 October. Hence daysBetween counts 1 day from 4 to 15
  // October 1582, while day stepping, which uses Gregorian month lengths throughout, takes 11.
  const Case cases[] = {
      {makeDate(2000, 1, 1), 2451545},
      {makeDate(1582, 10, 15), 2299161},  // first day of the Gregorian calendar
      {makeDate(1582, 10, 4), 2299160},   // last day of the Julian calendar
      {makeDate(1582, 10, 10), 2299166},  // one of the dropped days
      {makeDate(1000, 1, 1), 2086308},    // Julian calendar
      {packDate(0, 5, 5), -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(julianDayNumber(c.date), c.number) << show(c.date);
  }
}

TEST(CalendarTest, CalendarDays) {
  struct Case {
    DateValue date;
    bool calendarDay;
  };
  // The difference from isInvalidDate is the year: 1650, 0 and 65534 count here although they lie
  // outside 1700..2199. Year 0 is a leap year, so its 29 February is a real day.
  const Case cases[] = {
      {makeDate(2024, 2, 29), true},    {makeDate(2023, 2, 29), false},
      {makeDate(1900, 2, 29), false},   {makeDate(2000, 2, 29), true},
      {makeDate(2026, 12, 31), true},   {makeDate(2026, 12, 32), false},
      {makeDate(2026, 4, 31), false},   {makeDate(2026, 1, 0), false},
      {makeDate(2026, 0, 1), false},    {makeDate(2026, 13, 1), false},
      {makeDate(1650, 6, 1), true},     {packDate(0, 2, 29), true},
      {makeDate(NO_YEAR, 2, 28), true}, {makeDate(NO_YEAR, 2, 29), false},
      {packDate(65534, 12, 31), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isCalendarDay(c.date), c.calendarDay) << show(c.date);
  }
}

TEST(CalendarTest, DaysBetween) {
  const DateValue a = makeDate(2000, 1, 1);
  const DateValue b = makeDate(2001, 1, 1);
  EXPECT_EQ(daysBetween(a, b), 366);
  EXPECT_EQ(daysBetween(b, a), -366);
  EXPECT_EQ(daysBetween(a, a), 0);
  // 67 years of 365 days are 24455, plus the 16 leap days from 1964 to 2024.
  EXPECT_EQ(daysBetween(makeDate(1960, 5, 3), makeDate(2027, 5, 3)), 24471);
}

TEST(CalendarTest, SingleStepsIncludingOddValues) {
  struct Case {
    DateValue from;
    DateValue next;
    DateValue previous;
  };
  // In the malformed rows a month outside 1..12 has length 0, so any day in it is already past the
  // end. Going forward from day 7 of month 0 therefore leads to 1 January, and from month 13 to
  // the next year. Going back from day 1 of month 14 lands on day 0 of month 13, the "last day" of
  // a month without days.
  const Case cases[] = {
      {makeDate(2025, 12, 31), makeDate(2026, 1, 1), makeDate(2025, 12, 30)},
      {makeDate(2024, 3, 1), makeDate(2024, 3, 2), makeDate(2024, 2, 29)},
      {makeDate(2024, 2, 28), makeDate(2024, 2, 29), makeDate(2024, 2, 27)},
      {makeDate(2100, 3, 1), makeDate(2100, 3, 2), makeDate(2100, 2, 28)},
      {makeDate(1700, 1, 1), makeDate(1700, 1, 2), makeDate(1699, 12, 31)},
      {makeDate(2199, 12, 31), makeDate(2200, 1, 1), makeDate(2199, 12, 30)},
      // The year field wraps around as a 16-bit number.
      {makeDate(NO_YEAR, 12, 31), packDate(0, 1, 1), makeDate(NO_YEAR, 12, 30)},
      {makeDate(NO_YEAR, 1, 1), makeDate(NO_YEAR, 1, 2), packDate(65534, 12, 31)},
      {packDate(0, 1, 1), packDate(0, 1, 2), makeDate(NO_YEAR, 12, 31)},
      {makeDate(NO_YEAR, 2, 28), makeDate(NO_YEAR, 3, 1), makeDate(NO_YEAR, 2, 27)},
      // Malformed values.
      {makeDate(2000, 2, 31), makeDate(2000, 3, 1), makeDate(2000, 2, 30)},
      {makeDate(2000, 5, 0), makeDate(2000, 5, 1), makeDate(2000, 4, 30)},
      {makeDate(2000, 0, 7), makeDate(2000, 1, 1), makeDate(2000, 0, 6)},
      {makeDate(2000, 0, 1), makeDate(2000, 1, 1), makeDate(1999, 12, 31)},
      {makeDate(2000, 13, 1), makeDate(2001, 1, 1), makeDate(2000, 12, 31)},
      {makeDate(2000, 14, 1), makeDate(2001, 1, 1), makeDate(2000, 13, 0)},
      {makeDate(2000, 11, 40), makeDate(2000, 12, 1), makeDate(2000, 11, 39)},
  };
  for (const Case& c : cases) {
    DateValue d = c.from;
    nextDay(d);
    EXPECT_EQ(d, c.next) << "next of " << show(c.from) << " gave " << show(d);
    // Both steps change their argument in place, so the start value has to be restored before the
    // second one.
    d = c.from;
    previousDay(d);
    EXPECT_EQ(d, c.previous) << "previous of " << show(c.from) << " gave " << show(d);
  }
}

TEST(CalendarTest, AddDaysEdgeCases) {
  EXPECT_EQ(addDays(makeDate(2025, 12, 31), 1), makeDate(2026, 1, 1));
  EXPECT_EQ(addDays(makeDate(2024, 3, 1), -1), makeDate(2024, 2, 29));
  // January to March 2026 have 90 days, so 1 April is day 90 and 11 April day 100.
  EXPECT_EQ(addDays(makeDate(2026, 1, 1), 100), makeDate(2026, 4, 11));
  // A count of 0 gives the value back untouched; a malformed date is not corrected to a real one.
  EXPECT_EQ(addDays(makeDate(2000, 2, 31), 0), makeDate(2000, 2, 31));
  EXPECT_EQ(addDays(packDate(0, 0, 0), 0), packDate(0, 0, 0));
}

// Steps forward and backward from `start` and compares every intermediate
// result with addDays.
void expectAddDaysMatchesStepping(DateValue start, std::int32_t maxCount) {
  DateValue forward = start;
  DateValue backward = start;
  // Each round moves both dates one day further, so checking every count up to maxCount costs one
  // step each way per count and not a fresh run from `start`.
  for (std::int32_t k = 1; k <= maxCount; ++k) {
    nextDay(forward);
    previousDay(backward);
    // A failed ASSERT leaves only this helper. The calling test goes on with its next start value,
    // so each start reports its own first mismatch.
    ASSERT_EQ(addDays(start, k), forward) << show(start) << " + " << k;
    ASSERT_EQ(addDays(start, -k), backward) << show(start) << " - " << k;
  }
}

TEST(CalendarTest, AddDaysMatchesSteppingFromSpecialValues) {
  const DateValue starts[] = {
      makeDate(1700, 1, 1),      makeDate(1699, 12, 31),   makeDate(2199, 12, 31),
      makeDate(2200, 1, 1),      makeDate(2024, 2, 29),    makeDate(2100, 2, 28),
      makeDate(NO_YEAR, 1, 1),   makeDate(NO_YEAR, 12, 31), makeDate(NO_YEAR, 2, 28),
      makeDate(NO_YEAR, 2, 29),  makeDate(NO_YEAR, 0, 0),  packDate(0, 1, 1),
      packDate(0, 0, 0),         packDate(65534, 12, 31),  makeDate(2000, 2, 31),
      makeDate(1900, 2, 29),     makeDate(2000, 13, 1),    makeDate(2000, 12, 0),
      makeDate(2000, 1, 0),      makeDate(2000, 0, 15),    packDate(2000, 255, 255),
      packDate(NO_YEAR, 200, 1), packDate(0, 14, 40),      makeDate(1582, 10, 10),
  };
  for (const DateValue start : starts) {
    // 1500 days is a little over four years, so the run in each direction crosses several ends of
    // year and February as well as the day after a malformed start.
    expectAddDaysMatchesStepping(start, 1500);
  }
}

TEST(CalendarTest, AddDaysMatchesSteppingAcrossTheValidRange) {
  // Begins before the first valid day, and the loop runs on into 2200, so both limits are crossed
  // in each direction. Starts lie 61 days apart and each is checked 400 days both ways, so
  // neighbouring runs overlap widely.
  DateValue start = makeDate(1699, 11, 1);
  while (start < makeDate(2200, 3, 1)) {
    expectAddDaysMatchesStepping(start, 400);
    start = addDays(start, 61);
  }
}

TEST(CalendarTest, AddDaysMatchesLongSteppingRuns) {
  // Runs through both ends of the valid range and through the wrap of the
  // year field after NO_YEAR.
  const DateValue starts[] = {makeDate(1700, 1, 1), makeDate(2199, 12, 31),
                              makeDate(NO_YEAR, 6, 15), packDate(65500, 3, 1)};
  for (const DateValue start : starts) {
    // 200000 days is about 547 years, more than the 182621 days of the valid range, so the run
    // from either end of it comes out at the other. The start in year 65500 meets the wrap after
    // some 36 years.
    expectAddDaysMatchesStepping(start, 200000);
  }
}

// The 16-bit years form one ring of days; stepping once around it must meet
// addDays at every point, and addDays must repeat with the ring's length,
// also for counts far too large to step.
TEST(CalendarTest, AddDaysAroundTheWholeYearRing) {
  const DateValue start = packDate(0, 1, 1);
  DateValue d = start;
  std::int32_t ring = 0;
  // The test must come after the first step, since d equals start at the beginning. The loop takes
  // 23936532 steps: 65536 years of 365 days plus 15892 leap days.
  do {
    nextDay(d);
    ++ring;
    // Compares on each 1 January and at every 1009th step, about 89000 points of the nearly 24
    // million.
    if (ring % 1009 == 0 || (monthOf(d) == 1 && dayOf(d) == 1)) {
      ASSERT_EQ(addDays(start, ring), d) << ring;
    }
  } while (d != start);
  // From here on `ring` holds the full length of the ring, and the remaining checks depend on
  // that.
  EXPECT_EQ(addDays(start, ring), start);
  EXPECT_EQ(addDays(start, -ring), start);

  const DateValue probes[] = {makeDate(2026, 12, 21), makeDate(NO_YEAR, 2, 28),
                              makeDate(1700, 1, 1), packDate(0, 12, 31)};
  // The extreme counts go round the ring almost 90 times. INT_MAX, for example, is 89 full rounds
  // and 17132299 days.
  const std::int32_t counts[] = {INT_MAX, INT_MIN, INT_MAX - 5, INT_MIN + 7, 1234567890};
  for (const DateValue p : probes) {
    for (const std::int32_t n : counts) {
      // The remainder keeps the sign of n, so a negative count is reduced to a shorter way back,
      // not to a way forward.
      EXPECT_EQ(addDays(p, n), addDays(p, n % ring)) << show(p) << " + " << n;
    }
  }
  // A malformed start settles first, then the same holds.
  const DateValue odd = makeDate(2000, 2, 31);
  // 31 February is not on the ring, so no number of full rounds returns to it and the plain
  // remainder rule fails. One step forward reaches 1 March 2000, a real day, and the rule holds
  // for the INT_MAX - 1 days left.
  EXPECT_EQ(addDays(odd, INT_MAX), addDays(addDays(odd, 1), (INT_MAX - 1) % ring));
  // Three steps back pass 30 and 29 February and reach 28 February. INT_MIN + 3 is the rest of the
  // count and cannot overflow.
  EXPECT_EQ(addDays(odd, INT_MIN), addDays(addDays(odd, -3), (INT_MIN + 3) % ring));
}

TEST(CalendarTest, DateText) {
  struct Case {
    const char* text;
    bool isDate;
  };
  // Only the characters count, not their order or whether a date results: "..." passes, while one
  // leading blank is enough to fail. The last text is a single byte above 127, which is negative
  // where char is signed.
  const Case cases[] = {{"", true},          {"24.12.2026", true}, {"1-2/3", true},
                        {"...", true},       {"24.12.x", false},   {" 24.12.", false},
                        {"&TAGE(1;2)", false}, {"24,12", false},   {"\x84", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(isDateText(c.text), c.isDate) << c.text;
  }
}

TEST(CalendarTest, ParseDate) {
  struct Case {
    const char* text;
    DateValue date;
  };
  // "123.4.5" shows how the fields are cut: the day takes two digits, 12, the month the 3 left
  // before the point, and the year the 4, so the 5 is ignored. "24.12.20261" likewise stops after
  // four digits of the year. "0.0.0" reads as zeros only and is treated like a text without
  // digits.
  const Case cases[] = {
      {"24.12.", makeDate(NO_YEAR, 12, 24)},
      {"24.12.95", makeDate(1995, 12, 24)},
      {"1.1.0", makeDate(NO_YEAR, 1, 1)},
      {"24.12.0000", makeDate(NO_YEAR, 12, 24)},
      {"24", makeDate(NO_YEAR, 0, 24)},
      {"241295", makeDate(1995, 12, 24)},
      {"24122026", makeDate(2026, 12, 24)},
      {"24.12.20261", makeDate(2026, 12, 24)},
      {"24.12.2026 und 99", makeDate(2026, 12, 24)},
      {"3-5-1960", makeDate(1960, 5, 3)},
      {"3/5/60", makeDate(1960, 5, 3)},
      {"x3y5z1960", makeDate(1960, 5, 3)},
      {"123.4.5", makeDate(1904, 3, 12)},
      {"24.12.100", packDate(100, 12, 24)},
      {"0.5.", makeDate(1900, 5, 0)},  // day 0 with a month keeps year 0
      {".5.", makeDate(NO_YEAR, 0, 5)},
      {"", makeDate(NO_YEAR, 0, 21)},  // no digits: the day of today
      {"0.0.0", makeDate(NO_YEAR, 0, 21)},
      {"..-", makeDate(NO_YEAR, 0, 21)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseDate(c.text, TODAY), c.date)
        << c.text << " gave " << show(parseDate(c.text, TODAY));
  }
  // A lone day or an empty text leaves month 0, which is how a caller finds out through
  // isInvalidDate that no full date was given.
  EXPECT_TRUE(isInvalidDate(parseDate("24", TODAY)));
  EXPECT_TRUE(isInvalidDate(parseDate("", TODAY)));
  EXPECT_FALSE(isInvalidDate(parseDate("29.2.2000", TODAY)));
}

// A date of ten characters in the usual form is read as the same text
// behind a leading blank, which goes the general way: fields of digits
// and zeros, with every kind of separator, and texts just off the form.
TEST(CalendarTest, ParseDateAndReadDateTextOfTheUsualFormAsTheGeneralReading) {
  // With a fixed seed mt19937 gives the same sequence on each run, so a failing text comes up
  // again.
  std::mt19937 random(1012);
  const std::string digits = "0123456789";
  const std::string separators = ".-/ x";
  for (int i = 0; i < 20000; ++i) {
    std::string text(10, '0');
    for (std::size_t at : {0u, 1u, 3u, 4u, 6u, 7u, 8u, 9u}) {
      // Every third text uses only the digits 0 and 1, so that fields such as day 00 or year 0000,
      // which are read in a special way, turn up often.
      text[at] = digits[random() % (i % 3 == 0 ? 2 : 10)];
    }
    // The blank and the x are not date characters, so the loop yields both texts that readDateText
    // accepts and texts it refuses.
    text[2] = separators[random() % separators.size()];
    text[5] = separators[random() % separators.size()];
    if (i % 7 == 0) {
      text[random() % 10] = digits[random() % 10];  // now and then a digit where a separator was
    }
    // The added blank makes eleven characters and is skipped in the search for the first digit, so
    // the date read must not change.
    EXPECT_EQ(parseDate(text, TODAY), parseDate(" " + text, TODAY)) << text;
    // Reading a date text is the check and the reading in one.
    const std::optional<DateValue> read = readDateText(text, TODAY);
    EXPECT_EQ(read.has_value(), isDateText(text)) << text;
    // An empty optional must not be dereferenced; for a refused text the check above is the whole
    // test.
    if (read) {
      EXPECT_EQ(*read, parseDate(text, TODAY)) << text;
    }
  }
  // Near misses of the ten-character form: eleven characters, a letter O in place of a zero, and a
  // point where a digit belongs. The short texts never have that form.
  for (const char* text : {"", "1.3.", "12.03.1960", "1-3-60", "241295", "12.03.1960x", "12.O3.1960",
                           "12..3.1960", "/", "12.03.19600"}) {
    const std::optional<DateValue> read = readDateText(text, TODAY);
    EXPECT_EQ(read.has_value(), isDateText(text)) << text;
    if (read) {
      EXPECT_EQ(*read, parseDate(text, TODAY)) << text;
    }
  }
}

TEST(CalendarTest, EasterSunday) {
  EXPECT_EQ(easterSunday(2025), makeDate(2025, 4, 20));
  EXPECT_EQ(easterSunday(2026), makeDate(2026, 4, 5));
  EXPECT_EQ(easterSunday(2024), makeDate(2024, 3, 31));
  EXPECT_EQ(easterSunday(1981), makeDate(1981, 4, 19));  // the 26 April rule
  EXPECT_EQ(easterSunday(1954), makeDate(1954, 4, 18));  // the 25 April rule
  for (int y = 1700; y <= 2199; ++y) {
    ASSERT_EQ(easterSunday(static_cast<unsigned>(y)), computusEaster(y)) << y;
  }
  // The braces turn NO_YEAR into an unsigned, as the list needs elements of one type.
  for (const unsigned y : {0u, 1699u, 2200u, 2500u, unsigned{NO_YEAR}}) {
    const DateValue d = easterSunday(y);
    EXPECT_TRUE(isInvalidDate(d)) << y;
    EXPECT_EQ(monthOf(d), 0u) << y;
    EXPECT_EQ(dayOf(d), 0u) << y;
  }
}

TEST(CalendarTest, ZodiacSign) {
  struct Case {
    unsigned month, day, sign;
  };
  // Most rows come in pairs, the last day of one sign and the first of the next. Sign 12 spans the
  // turn of the year, from 22 December to 20 January. Impossible dates still get a sign: 30
  // February gives 2, and months 0 and 13 give 12.
  const Case cases[] = {
      {1, 20, 12}, {1, 21, 1},  {2, 18, 1},  {2, 19, 2},   {3, 20, 2},   {3, 21, 3},
      {4, 20, 3},  {4, 21, 4},  {5, 20, 4},  {5, 21, 5},   {6, 21, 5},   {6, 22, 6},
      {7, 22, 6},  {7, 23, 7},  {8, 23, 7},  {8, 24, 8},   {9, 23, 8},   {9, 24, 9},
      {10, 23, 9}, {10, 24, 10}, {11, 22, 10}, {11, 23, 11}, {12, 21, 11}, {12, 22, 12},
      {12, 31, 12}, {1, 1, 12}, {0, 5, 12},  {13, 5, 12},  {2, 30, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zodiacSign(makeDate(2026, c.month, c.day)), c.sign) << c.day << "." << c.month;
    EXPECT_EQ(zodiacSign(makeDate(NO_YEAR, c.month, c.day)), c.sign) << c.day << "." << c.month;
  }
}

TEST(CalendarTest, UnixTime) {
  struct Case {
    unsigned year, month, day, hour, minute, second;
    std::uint32_t seconds;
  };
  // 1 January 2000 is day 10957, times 86400 seconds. In 2038 the value passes the signed 32-bit
  // limit and must simply go on; in 2106 it reaches 2^32 and starts again at 0.
  const Case cases[] = {
      {1970, 1, 1, 0, 0, 0, 0u},
      {2000, 1, 1, 0, 0, 0, 946684800u},
      {1969, 12, 31, 23, 59, 59, 0xFFFFFFFFu},  // wraps modulo 2^32
      {2038, 1, 19, 3, 14, 8, 0x80000000u},
      {2106, 2, 7, 6, 28, 16, 0u},
      {2026, 12, 21, 9, 5, 0, 1797843900u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(unixTime(c.year, c.month, c.day, c.hour, c.minute, c.second), c.seconds)
        << c.day << "." << c.month << "." << c.year;
  }
}

TEST(CalendarTest, NextOccurrenceOfADayAndMonth) {
  // 29 February comes back on 28 February of a common year and on
  // 29 February of a leap year; the age in whole years (days div 365, as
  // the mails and listings count it) is the one reached on that day.
  struct Case {
    DateValue date;
    DateValue today;
    DateValue next;
    std::int32_t years;  // -1: the date has no year
  };
  // The first rows move `today` across the end of February in common and leap years. On 28
  // February 2028 the return is still a day ahead, while on the same day of 2027 it is today.
  const Case cases[] = {
      {makeDate(1980, 2, 29), makeDate(2027, 2, 26), makeDate(2027, 2, 28), 47},
      {makeDate(1980, 2, 29), makeDate(2027, 2, 28), makeDate(2027, 2, 28), 47},
      {makeDate(1980, 2, 29), makeDate(2027, 3, 1), makeDate(2028, 2, 29), 48},
      {makeDate(1980, 2, 29), makeDate(2027, 12, 31), makeDate(2028, 2, 29), 48},
      {makeDate(1980, 2, 29), makeDate(2028, 2, 26), makeDate(2028, 2, 29), 48},
      {makeDate(1980, 2, 29), makeDate(2028, 2, 28), makeDate(2028, 2, 29), 48},
      {makeDate(1980, 2, 29), makeDate(2028, 2, 29), makeDate(2028, 2, 29), 48},
      {makeDate(1980, 2, 29), makeDate(2028, 3, 1), makeDate(2029, 2, 28), 49},
      {makeDate(1980, 2, 29), makeDate(1999, 3, 1), makeDate(2000, 2, 29), 20},
      {makeDate(1980, 2, 29), makeDate(2000, 2, 26), makeDate(2000, 2, 29), 20},
      {makeDate(1980, 2, 29), makeDate(2099, 3, 1), makeDate(2100, 2, 28), 120},
      {makeDate(2000, 2, 29), makeDate(2100, 2, 26), makeDate(2100, 2, 28), 100},
      {makeDate(1896, 2, 29), makeDate(1900, 1, 1), makeDate(1900, 2, 28), 4},
      {makeDate(NO_YEAR, 2, 29), makeDate(2027, 2, 26), makeDate(2027, 2, 28), -1},
      {makeDate(NO_YEAR, 2, 29), makeDate(2028, 2, 26), makeDate(2028, 2, 29), -1},
      // Every other day keeps its day and month.
      {makeDate(1981, 2, 28), makeDate(2028, 2, 26), makeDate(2028, 2, 28), 47},
      {makeDate(1981, 2, 28), makeDate(2028, 2, 29), makeDate(2029, 2, 28), 48},
      {makeDate(1980, 3, 1), makeDate(2028, 2, 29), makeDate(2028, 3, 1), 48},
      {makeDate(1980, 12, 24), makeDate(2026, 12, 21), makeDate(2026, 12, 24), 46},
      {makeDate(1990, 12, 20), makeDate(2026, 12, 21), makeDate(2027, 12, 20), 37},
      {makeDate(2000, 12, 21), makeDate(2026, 12, 21), makeDate(2026, 12, 21), 26},
      {makeDate(NO_YEAR, 12, 24), makeDate(2026, 12, 21), makeDate(2026, 12, 24), -1},
      {makeDate(1990, 1, 1), makeDate(2027, 1, 2), makeDate(2028, 1, 1), 38},
  };
  for (const Case& c : cases) {
    const DateValue next = nextOccurrence(c.date, c.today);
    EXPECT_EQ(show(next), show(c.next)) << show(c.date) << " on " << show(c.today);
    EXPECT_FALSE(isInvalidDate(next)) << show(next);
    EXPECT_TRUE(isAnniversary(c.date, next)) << show(c.date) << " on " << show(next);
    if (c.years >= 0) {
      // From 29 February 1980 to 28 February 2027 there are 17166 days, 47 * 365 plus 11 leap
      // days, so the division gives 47. It yields whole years as long as fewer than 365 leap days
      // have piled up; the longest case here, 120 years, has 29.
      EXPECT_EQ(daysBetween(c.date, next) / 365, c.years) << show(c.date) << " on " << show(next);
    }
  }
}

// Whole years on an anniversary (the days over 365, as the listings have
// always counted them), the days on any other day.
TEST(CalendarTest, AgeOnTheNextOccurrence) {
  struct Case {
    DateValue date;
    DateValue next;
    std::int32_t count;
    bool inYears;
  };
  // The third row is 1000 days apart, which the division would call 2 years; as 25 December is no
  // anniversary of 30 March, the days stay. A date that falls on itself is 0 years, not 0 days.
  const Case cases[] = {
      {makeDate(1980, 2, 29), makeDate(2027, 2, 28), 47, true},
      {makeDate(1980, 12, 24), makeDate(2026, 12, 24), 46, true},
      {makeDate(2024, 3, 30), makeDate(2026, 12, 25), 1000, false},
      {makeDate(2026, 12, 24), makeDate(2026, 12, 24), 0, true},
  };
  for (const Case& c : cases) {
    const Age age = ageOn(daysBetween(c.date, c.next), c.date, c.next);
    EXPECT_EQ(age.count, c.count) << show(c.date) << " on " << show(c.next);
    EXPECT_EQ(age.inYears, c.inYears) << show(c.date) << " on " << show(c.next);
  }
}

TEST(CalendarTest, AnniversaryOfADayInAYear) {
  struct Case {
    DateValue origin;
    DateValue day;
    bool anniversary;
  };
  // For an origin on 29 February the answer for 28 February depends on the year of `day`: yes in
  // 2027 and 2100, no in 2000 and 2028. An origin on 28 February never moves to the 29th.
  const Case cases[] = {
      {makeDate(1980, 2, 29), makeDate(2027, 2, 28), true},
      {makeDate(1980, 2, 29), makeDate(2027, 3, 1), false},
      {makeDate(1980, 2, 29), makeDate(2028, 2, 29), true},
      {makeDate(1980, 2, 29), makeDate(2028, 2, 28), false},
      {makeDate(1980, 2, 29), makeDate(2100, 2, 28), true},
      {makeDate(1980, 2, 29), makeDate(2000, 2, 28), false},
      {makeDate(NO_YEAR, 2, 29), makeDate(2027, 2, 28), true},
      {makeDate(1981, 2, 28), makeDate(2028, 2, 28), true},
      {makeDate(1981, 2, 28), makeDate(2028, 2, 29), false},
      {makeDate(1980, 12, 24), makeDate(2026, 12, 24), true},
      {makeDate(1980, 12, 24), makeDate(2026, 12, 25), false},
      {makeDate(2024, 3, 30), makeDate(2026, 12, 25), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isAnniversary(c.origin, c.day), c.anniversary)
        << show(c.origin) << " on " << show(c.day);
  }
  EXPECT_EQ(show(anniversaryIn(2027, makeDate(1980, 2, 29))), "28.2.2027");
  EXPECT_EQ(show(anniversaryIn(2028, makeDate(1980, 2, 29))), "29.2.2028");
  EXPECT_EQ(show(anniversaryIn(2027, makeDate(1980, 5, 3))), "3.5.2027");
}

TEST(CalendarTest, SystemDateIsTheLocalDate) {
  // The clock is read before and after systemDate, because midnight may pass in between. The
  // result must then match one of the two days.
  const platform::LocalDateTime before = platform::localNow();
  const DateValue d = systemDate();
  const platform::LocalDateTime after = platform::localNow();
  const auto pack = [](const platform::LocalDateTime& t) {
    return makeDate(static_cast<unsigned>(t.year), static_cast<unsigned>(t.month),
                    static_cast<unsigned>(t.day));
  };
  EXPECT_TRUE(d == pack(before) || d == pack(after)) << show(d);
  EXPECT_FALSE(isInvalidDate(d));
}

}  // namespace
}  // namespace jubilot
