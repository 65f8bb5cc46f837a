// Dates and times as text, and the "$$"-macros of mail templates.
//
// All functions are pure: the dates a "$$"-macro can refer to are passed in
// by the caller. Nothing here fails or ends the run; results are texts of at
// most 255 bytes.
//
// A "$$"-macro is written "$$" NAME "(" SOURCE "," WIDTH ")", for example
// "$$MONATN(%TERMIN,3)". NAME and SOURCE are compared after trimming spaces
// and tabs and upper-casing, WIDTH after trimming.
//   SOURCE: "%DATUM" the origin of the date entry, "%TERMIN" its next
//           occurrence, "%HEUTE" the run's reference date.
//   NAME:   "$$TAG", "$$MONAT", "$$JAHR" give the field as a decimal number
//           of at least WIDTH digits, filled with "0"; "$$WTAG"/"$$WDAY" the
//           German/English weekday name, "$$MONATN"/"$$MONTHN" the
//           German/English month name, each cut to at most WIDTH characters.
//   WIDTH:  a whole number, decimal digits with an optional sign; a
//           magnitude above 255 counts as 255 (no line can hold more). A
//           width below 1 fills no digits and leaves no name.
// A macro that is malformed, names an unknown NAME or SOURCE, has a WIDTH
// that is not a number, or yields an empty value keeps its text, but its
// "$$" becomes "??" as a visible mark in the mail. A date without a year
// has no year and no weekday: "$$JAHR", "$$WTAG" and "$$WDAY" of such a
// date yield no value and so leave that mark too ("??JAHR(%DATUM,4)"). A
// month outside 1..12 has no month name and is marked the same way; the
// weekday of an invalid date is "??FEHLER" / "??ERROR".
#pragma once

#include <cstdint>

#include "calendar/date_value.h"
#include "support/text.h"

namespace jubilot {

enum class DateStyle : std::uint8_t {
  German = 0,   // DD.MM.YYYY, or DD.MM. without a year
  English = 1,  // MM/DD/YYYY, or MM/DD/ without a year
};

// The date with two-digit day and month and a four-digit year; a NO_YEAR
// date ends after the second separator ("03.05.", "05/03/").
Text formatDate(DateValue d, DateStyle style);

// "HH:MM:SS", each field with at least two digits.
Text formatTime(unsigned hour, unsigned minute, unsigned second);

// The dates of the mail under composition that "$$"-macros refer to.
struct DollarMacroDates {
  DateValue origin = 0;  // %DATUM: birth or reference date, possibly NO_YEAR
  DateValue next = 0;    // %TERMIN: the coming occurrence
  DateValue today = 0;   // %HEUTE: the run's reference date
};

// Replaces the first "$$"-macro of `line`: by its value, or, when it gives
// none, only its "$$" by "??". Every call that finds a "$$" removes one, so
// calling it until it returns false ends. Returns false (and leaves the line
// alone) when the line holds no "$$". The line keeps at most 255 bytes.
bool expandDollarMacro(Text& line, const DollarMacroDates& dates);

}  // namespace jubilot
