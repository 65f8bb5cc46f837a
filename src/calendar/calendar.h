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
#include "calendar/day_number.h"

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

// The age of a date on its next occurrence as the listings show it, from
// the days between them: whole years (the days over 365) when `nextDate` is
// an anniversary of `date`, else the days themselves.
struct Age {
  std::int32_t count = 0;
  bool inYears = false;
};
Age ageOn(std::int32_t daysSince, DateValue date, DateValue nextDate);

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
