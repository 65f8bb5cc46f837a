#include "calendar/day_number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "calendar/calendar.h"
#include "calendar/date_value.h"

namespace jubilot {
namespace {

std::string show(DateValue d) {
  return std::to_string(dayOf(d)) + "." + std::to_string(monthOf(d)) + "." +
         std::to_string(yearOf(d));
}

// Day number to date and back at the edges of the Gregorian calendar, its
// leap days and the century years that have none (1700, 1900, 2100), and at
// both ends of the ring of the 16-bit years.
TEST(DayNumber, DayNumberAndItsDateRoundTrip) {
  struct Case {
    DateValue date;
    std::int32_t number;
  };
  const Case cases[] = {
      {packDate(0, 1, 1), 1721060},      {packDate(0, 2, 29), 1721119},
      {makeDate(1582, 10, 15), 2299161}, {makeDate(1583, 1, 1), 2299239},
      {makeDate(1600, 2, 29), 2305507},  {makeDate(1700, 2, 28), 2342031},
      {makeDate(1700, 3, 1), 2342032},   {makeDate(1900, 2, 28), 2415079},
      {makeDate(1900, 3, 1), 2415080},   {makeDate(1970, 1, 1), 2440588},
      {makeDate(1999, 12, 31), 2451544}, {makeDate(2000, 1, 1), 2451545},
      {makeDate(2000, 2, 29), 2451604},  {makeDate(2000, 3, 1), 2451605},
      {makeDate(2024, 2, 29), 2460370},  {makeDate(2100, 2, 28), 2488128},
      {makeDate(2100, 3, 1), 2488129},   {makeDate(2199, 12, 31), 2524593},
      {makeDate(9999, 12, 31), 5373484}, {makeDate(NO_YEAR, 12, 31), 25657591},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dayNumber(c.date), c.number) << show(c.date);
    EXPECT_EQ(dateOfDayNumber(c.number), c.date) << c.number;
    EXPECT_EQ(dayNumber(dateOfDayNumber(c.number)), c.number) << c.number;
  }
}

// Every day of 1583..9999 comes back from its day number, and the day
// numbers of the days in a row follow each other.
TEST(DayNumber, DayNumbersOfEveryGregorianDayRoundTrip) {
  DateValue d = makeDate(1583, 1, 1);
  std::int32_t number = dayNumber(d);
  while (d <= makeDate(9999, 12, 31)) {
    ASSERT_EQ(dayNumber(d), number) << show(d);
    ASSERT_EQ(dateOfDayNumber(number), d) << number;
    nextDay(d);
    ++number;
  }
  EXPECT_EQ(number, 5373485);
}

// Month and day count on past their ends; the year is taken as given, also
// below 0.
TEST(DayNumber, DayNumberOfFieldsPastTheirEnds) {
  EXPECT_EQ(dayNumber(2026, 13, 1), dayNumber(2027, 1, 1));
  EXPECT_EQ(dayNumber(2026, 14, 3), dayNumber(2027, 2, 3));
  EXPECT_EQ(dayNumber(2024, 3, 0), dayNumber(2024, 2, 29));
  EXPECT_EQ(dayNumber(2023, 3, 0), dayNumber(2023, 2, 28));
  EXPECT_EQ(dayNumber(2026, 0, 1), dayNumber(2025, 12, 1));
  EXPECT_EQ(dayNumber(2026, 1, 40), dayNumber(2026, 2, 9));
  EXPECT_EQ(dayNumber(-1, 12, 31), 1721059);
  EXPECT_EQ(dayNumber(-400, 1, 1), 1721060 - 146097);
  EXPECT_EQ(dayNumber(65536, 1, 1), 25657592);
}

}  // namespace
}  // namespace jubilot
