// DateValue: one calendar date packed into a signed 32-bit number.
//
// The year sits in bits 16..31, the month in bits 8..15 and the day in bits
// 0..7, so comparing two values as signed 32-bit numbers orders them by date.
// A date without a year (a birthday whose year is unknown) carries NO_YEAR
// (65535); such values are negative as signed numbers and therefore come
// before every date with a year. Nothing here checks that the date exists;
// see calendar.h for that.
#pragma once

#include <cstdint>

namespace jubilot {

using DateValue = std::int32_t;

inline constexpr std::uint16_t NO_YEAR = 65535;

// Packs the three fields exactly as given: the year keeps its low 16 bits,
// month and day their low 8 bits. No year is adjusted.
constexpr DateValue packDate(unsigned year, unsigned month, unsigned day) {
  return static_cast<DateValue>(((year & 0xFFFFu) << 16) | ((month & 0xFFu) << 8) | (day & 0xFFu));
}

// Packs year, month and day; a year below 100 counts as 1900 + year, so a
// two-digit year 95 means 1995. NO_YEAR stays NO_YEAR.
constexpr DateValue makeDate(unsigned year, unsigned month, unsigned day) {
  if (year < 100) {
    year += 1900;
  }
  return packDate(year, month, day);
}

constexpr unsigned dayOf(DateValue d) { return static_cast<std::uint32_t>(d) & 0xFFu; }
constexpr unsigned monthOf(DateValue d) { return (static_cast<std::uint32_t>(d) >> 8) & 0xFFu; }
constexpr unsigned yearOf(DateValue d) { return (static_cast<std::uint32_t>(d) >> 16) & 0xFFFFu; }

// True unless the year field is NO_YEAR.
constexpr bool hasYear(DateValue d) { return yearOf(d) != NO_YEAR; }

}  // namespace jubilot
