// Date macros: rules in the date field of a DAT entry that yield a date of
// their own instead of a fixed day.
//
// A macro is the upper-cased field including its leading "&". Its forms:
//   &TERMIN(date)          that date, once
//   &TAGE(n;date)          date + n days, once
//   &TAGE(*n;date)         the first of date + n, date + 2n, ... not before today
//   &OSTERN[+d|-d]         Easter Sunday plus d days, first one not before today
//   &[k]WDm[+d|-d]         the k-th weekday WD (MO DI MI DO FR SA SO) of month m,
//                          plus d days, first one not before today; k = 0 (or
//                          no digits) takes the first day of the month whatever
//                          its weekday
// A date must carry a year; |d| is at most 365.
//
// `evaluateDateMacro` is a pure function of the macro text and the run's
// reference day: it neither prints nor stops the run. A faulty macro comes
// back as a DateMacroError; the DAT reader turns it into its error block with
// `dateMacroMessage` and `dateMacroExitCode` (exit code 4, or 10 for a date
// text with characters other than digits and . - /).
#pragma once

#include <cstdint>
#include <string_view>

#include "calendar/date_value.h"

namespace jubilot {

enum class DateMacroError : std::uint8_t {
  None = 0,
  Bracket,      // "TERMIN(" or "TAGE(" without ")" at the end
  Date,         // date text with other characters than digits and . - /
  Year,         // date without a year
  Semicolon,    // "TAGE(" without ";"
  Number,       // count or month not a whole number; count 0 in a repeating
                // series, a negative count or one above 65535
  PlusNumber,   // text after "+" not a whole number
  MinusNumber,  // text after "-" not a whole number
  Diff,         // offset beyond +-365 days
  Format,       // weekday form too short, no weekday abbreviation, or a
                // month outside 1..12
  Weekday,      // the k-th weekday does not exist in the month of the year tried
};

struct DateMacroResult {
  DateMacroError error = DateMacroError::None;
  DateValue nextDate = 0;  // the occurrence; only meaningful without error
  DateValue origin = 0;    // what the age counts from: the series' start date
                           // for TAGE(, else the occurrence's day and month
                           // with NO_YEAR
};

// Evaluates the macro (upper case, with its leading "&") for the reference
// day `today`. The next occurrence is not checked against today for
// TERMIN( and for a TAGE( series without "*", and neither value is
// validated: the caller warns about past dates and rejects an invalid origin.
DateMacroResult evaluateDateMacro(std::string_view macro, DateValue today);

// The tail that follows "Fehler in " + path for the error, e.g.
// ": Fehler im Datumsmakro: DIFF > 365."; empty for None.
std::string_view dateMacroMessage(DateMacroError error);

// 10 for Date, 0 for None, 4 for every other error.
int dateMacroExitCode(DateMacroError error);

}  // namespace jubilot
