// Calendar arithmetic on DateValue: validity, leap years, month lengths,
// weekdays, day numbers, stepping by days, date texts, Easter, zodiac signs
// and seconds since 1970.
//
// Every function here is a pure function of its arguments except
// `systemDate`, which reads the clock. None of them fails or ends the run:
// an invalid input gives a defined value (weekday 0, an invalid DateValue)
// and the caller decides what to report.
//
// Valid dates lie in the years 1700..2199, or carry NO_YEAR. The stepping
// functions also accept every other value: they work on the raw fields, the
// year wrapping around as an unsigned 16-bit number (one day after
// 31.12. of NO_YEAR is 01.01. of year 0, one day before 01.01. of year 0 is
// 31.12. of NO_YEAR), and a month outside 1..12 having no days.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "calendar/date_value.h"

namespace jubilot {

// The current local date of the system clock.
DateValue systemDate();

// Gregorian rule on the unsigned year: 1900 and 2100 are not leap years,
// 2000 is, NO_YEAR is not.
bool isLeapYear(unsigned year);

// 28..31 for a month 1..12 (29 for February of a leap year); 0 for any other
// month number.
unsigned daysInMonth(unsigned year, unsigned month);

// False exactly for a real date: month 1..12, year 1700..2199 or NO_YEAR, day
// 1..daysInMonth. 29 February without a year is invalid.
bool isInvalidDate(DateValue d);

// 1 = Monday .. 7 = Sunday; 0 for an invalid date. A NO_YEAR date gives a
// number computed with year 65535 that has no calendar meaning.
unsigned weekdayOf(DateValue d);

// True for a value whose month and day form a real day of its year, any
// 16-bit year, NO_YEAR included. Day stepping never leaves this set once
// inside it.
bool isCalendarDay(DateValue d);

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

// The day number: the one count of days that every day arithmetic here
// goes through. Days are counted in the Gregorian calendar carried back to
// every year, numbered so that 1 January 2000 is 2451545 (from 15 October
// 1582 on, the astronomical Julian Day Number). Any year from -32768 to
// 65536 may be given; month and day count on past their ends, so that the
// month 13 is January of the next year and the day 0 the last day of the
// month before. Inline: the generation run works it out for every date of
// the file.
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

// Step the date by one day in place, carrying into month and year.
void nextDay(DateValue& d);
void previousDay(DateValue& d);

// The date `count` days later (earlier for a negative count). The result is
// always the one that stepping with nextDay/previousDay `count` times gives,
// also for NO_YEAR and malformed values; the cost does not grow with the
// count. The 16-bit years form a ring of days, year 0 following NO_YEAR:
// a calendar day's place on it is its day number (dayNumber(DateValue))
// counted from 1 January of year 0, and a count goes round the ring.
DateValue addDays(DateValue d, std::int32_t count);

// julianDayNumber(b) - julianDayNumber(a): positive when b is later.
inline std::int32_t daysBetween(DateValue a, DateValue b) {
  return julianDayNumber(b) - julianDayNumber(a);
}

// The day on which the yearly return of `date`'s day and month falls in
// `year` (taken as makeDate takes it): the same day and month, except that
// 29 February falls on 28 February in a year without it, as most calendars
// keep it. The year of `date` is not looked at, and other fields are kept
// as they are, also when they form no real day.
DateValue anniversaryIn(unsigned year, DateValue date);

// The first yearly return of `date` (anniversaryIn) that is not before
// `today`: this year's, or next year's when this year's has passed. The
// return on today's day and month is today. 29 February comes back on
// 28 February of a common year and on 29 February of a leap year.
DateValue nextOccurrence(DateValue date, DateValue today);

// True when `day` is the yearly return of `origin` in the year of `day`
// (anniversaryIn): the same day and month, or 28 February of a common year
// for an origin on 29 February.
bool isAnniversary(DateValue origin, DateValue day);

// True when every character is a digit, ".", "-" or "/"; true for "".
bool isDateText(std::string_view text);

// Reads day (up to 2 digits), month (up to 2) and year (up to 4), each
// after skipping to the next digit; a missing field is 0 and everything
// after the year is ignored ("241295" is 24.12.1995). Without a year the
// result carries NO_YEAR; with only a day the month stays 0; a text without
// any digit gives the day of `today` with month 0 and NO_YEAR. Years 1..99
// mean 1901..1999. The result is not validated: test it with isInvalidDate.
DateValue parseDate(std::string_view text, DateValue today);
// parseDate of a date text (isDateText); nothing for any other text.
std::optional<DateValue> readDateText(std::string_view text, DateValue today);

// Easter Sunday of a year 1700..2199; for other years a value with month 0
// and day 0, which isInvalidDate rejects.
DateValue easterSunday(unsigned year);

// The sign 1 (Aquarius) .. 12 (Capricorn) of the day and month; the year is
// not looked at. Every day and month outside signs 1..11 gives 12.
unsigned zodiacSign(DateValue d);

// Seconds from 1 January 1970 00:00:00 to the given wall-clock time, with no
// time zone applied, modulo 2^32.
std::uint32_t unixTime(unsigned year, unsigned month, unsigned day, unsigned hour,
                       unsigned minute, unsigned second);

}  // namespace jubilot
