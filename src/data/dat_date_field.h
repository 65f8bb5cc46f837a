// The date field of a DAT date record, read into the values of its entry
// (data/dat_file.h reads the record around it and gives the messages).
//
// The field is a plain date (digits and . - /, the year may be left out;
// readDateText of calendar/calendar.h) or a date macro beginning with "&",
// which is upper-cased and evaluated (calendar/date_macros.h).
//
// Nothing here writes or stops the run. A reading says what the reader must
// do, in the order the reader does it, as an exit code and a tail of
// data/dat_messages.h (exit code 0: nothing); the reader stops the run with
// them through lineError or warns with the tail.
#pragma once

#include <string_view>

#include "calendar/date_value.h"
#include "support/text.h"

namespace jubilot {

struct DateFieldReading {
  DateValue date = 0;      // the origin; of a macro, as the macro gives it
  DateValue nextDate = 0;  // the first occurrence not before today
  bool isMacro = false;
  Text macroText;  // the upper-cased field of a date macro
  // A fault found while the field is read, which stops the run before
  // anything else: 10 and ": Datum ungültig." for a plain date with other
  // characters, or a date macro's own exit code and message.
  int exitCode = 0;
  std::string_view errorTail;
  // A warning, given right after the field is read (empty: none): a date
  // macro whose next occurrence is before today, a plain date after today.
  std::string_view warningTail;
  // False when the calendar has no such date (a date macro falling on 29
  // February of a leap year is accepted, though its origin is that day
  // without a year); the reader stops with 10 only after it has found the
  // field not empty.
  bool exists = true;
};

// Reads a date field on `today`. An empty field reads without a fault or
// warning, as a date that does not exist; the reader refuses it as empty.
DateFieldReading readDateField(std::string_view field, DateValue today);

}  // namespace jubilot
