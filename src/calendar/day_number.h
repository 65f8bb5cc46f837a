// The day number: the one count of days that all day arithmetic of the
// calendar goes through (addDays, daysBetween, unixTime, the due test of
// the generation run), with its inverse and the astronomical Julian Day
// Number derived from it.
//
// Days are counted in the Gregorian calendar carried back to every year and
// numbered so that 1 January 2000 is 2451545: from 15 October 1582 on, the
// day number is the astronomical Julian Day Number. The functions are pure
// and never fail; every argument in the stated ranges has a defined value.
#pragma once

#include <cstdint>

#include "calendar/date_value.h"

namespace jubilot {

namespace detail {
// Whole 400-year cycles (146097 days each) added to every year counted with,
// so that it is positive and each division rounds down.
inline constexpr std::int32_t SHIFT_CYCLES = 100;
// The year that ends with the February of `year` and `month`: the counting
// year begins on 1 March, so that the leap day ends it. Shifted.
constexpr std::int32_t countingYear(std::int32_t year, unsigned month) {
  return (month < 3 ? year - 1 : year) + 400 * SHIFT_CYCLES;
}
}  // namespace detail

// The day number of a year, month and day. Any year from -32768 to 65536
// may be given; month and day count on past their ends, so that the month
// 13 is January of the next year and the day 0 the last day of the month
// before. Inline: the generation run works it out for every date of the
// file.
constexpr std::int32_t dayNumber(std::int32_t year, unsigned month, unsigned day) {
  const std::int32_t y = detail::countingYear(year, month);
  const auto m = static_cast<std::int32_t>(month < 3 ? month + 12 : month);
  return 365 * y + y / 4 - y / 100 + y / 400 + (306 * (m + 1)) / 10 +
         static_cast<std::int32_t>(day) + 1720997 - 146097 * detail::SHIFT_CYCLES;
}
// The day number of a date, with its year field as the stepping functions
// take it: NO_YEAR is the year 65535, which follows 65534.
constexpr std::int32_t dayNumber(DateValue d) {
  return dayNumber(static_cast<std::int32_t>(yearOf(d)), monthOf(d), dayOf(d));
}
// The calendar day of a day number from dayNumber(1 January 0) to
// dayNumber(31 December 65535); dateOfDayNumber(dayNumber(d)) is d for
// every calendar day d (isCalendarDay).
DateValue dateOfDayNumber(std::int32_t number);

// The astronomical Julian Day Number, which daysBetween counts with: the
// day number with the year field read as a signed 16-bit number, and the
// Julian calendar before 15 October 1582 (4 October 1582 is 2299160). A
// year field of 0 gives -1; a NO_YEAR date counts as year -1 and has no
// calendar meaning.
inline std::int32_t julianDayNumber(DateValue d) {
  constexpr std::int32_t GREGORIAN_REFORM = 2299161;  // 15 October 1582
  if (yearOf(d) == 0) {
    return -1;
  }
  const std::int32_t year = static_cast<std::int16_t>(yearOf(d));
  const std::int32_t gregorian = dayNumber(year, monthOf(d), dayOf(d));
  if (gregorian >= GREGORIAN_REFORM) {
    return gregorian;
  }
  // The Julian calendar keeps the leap days that the Gregorian rule drops
  // in the years divisible by 100 but not by 400; the two calendars agree
  // in the third century.
  const std::int32_t y = detail::countingYear(year, monthOf(d));
  const std::int32_t centuries = y / 100 - 4 * detail::SHIFT_CYCLES;
  const std::int32_t cycles = y / 400 - detail::SHIFT_CYCLES;
  return gregorian + centuries - cycles - 2;
}

}  // namespace jubilot
