// The German and English names of weekdays, months and zodiac signs, in
// code page 437.
//
// Weekday tables are indexed with the number of weekdayOf (1 = Monday; entry
// 0 is the error text shown for an invalid date), month tables with the month
// 1..12 (entry 0 is empty), zodiac tables with zodiacSign 1..12 (entry 0 is
// never selected by it). The lookup functions never read outside a table: an
// index past its end gives entry 0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace jubilot {

enum class Language : std::uint8_t { German, English };

inline constexpr std::array<std::string_view, 8> WEEKDAY_NAMES_DE = {
    "??FEHLER", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"};
inline constexpr std::array<std::string_view, 8> WEEKDAY_NAMES_EN = {
    "??ERROR", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

inline constexpr std::array<std::string_view, 13> MONTH_NAMES_DE = {
    "",     "Januar", "Februar", "M\x84rz",    "April",   "Mai",     "Juni",
    "Juli", "August", "September", "Oktober", "November", "Dezember"};
inline constexpr std::array<std::string_view, 13> MONTH_NAMES_EN = {
    "",     "January", "February",  "March",   "April",    "May",     "June",
    "July", "August",  "September", "October", "November", "December"};

inline constexpr std::array<std::string_view, 13> ZODIAC_NAMES_DE = {
    "Fehler",   "Wassermann", "Fische",   "Widder",       "Stier",
    "Zwillinge", "Krebs",     "L\x94we",  "Jungfrau",     "Waage",
    "Skorpion", "Sch\x81tze", "Steinbock"};
inline constexpr std::array<std::string_view, 13> ZODIAC_NAMES_EN = {
    "Error",  "Aquarius", "Pisces", "Aries",   "Taurus",      "Gemini",   "Cancer",
    "Leo",    "Virgo",    "Libra",  "Scorpio", "Sagittarius", "Capricorn"};

namespace detail {
template <std::size_t N>
constexpr std::string_view nameAt(const std::array<std::string_view, N>& names, unsigned index) {
  return index < N ? names[index] : names[0];
}
}  // namespace detail

// The weekday name for a weekdayOf number; "??FEHLER" / "??ERROR" for 0 and
// for any number above 7.
constexpr std::string_view weekdayName(unsigned weekday, Language language) {
  return detail::nameAt(language == Language::German ? WEEKDAY_NAMES_DE : WEEKDAY_NAMES_EN,
                        weekday);
}

// The month name for 1..12; the empty text for any other number.
constexpr std::string_view monthName(unsigned month, Language language) {
  return detail::nameAt(language == Language::German ? MONTH_NAMES_DE : MONTH_NAMES_EN, month);
}

// The zodiac name for a zodiacSign number 1..12; "Fehler" / "Error" otherwise.
constexpr std::string_view zodiacName(unsigned sign, Language language) {
  return detail::nameAt(language == Language::German ? ZODIAC_NAMES_DE : ZODIAC_NAMES_EN, sign);
}

}  // namespace jubilot
