#include "data/dat_date_field.h"

#include <optional>

#include "calendar/calendar.h"
#include "calendar/date_macros.h"
#include "data/dat_messages.h"
#include "support/strings.h"

namespace jubilot {
namespace {

using namespace dat_messages;

// A date macro on 29 February keeps that day without a year as its origin,
// which no calendar year check accepts. The day is real when the occurrence,
// which carries the year, is: then the entry stands, so that a yearly macro
// does not stop every run for the year before a leap day.
bool isLeapDayOccurrence(DateValue origin, DateValue nextDate) {
  return !hasYear(origin) && monthOf(origin) == 2 && dayOf(origin) == 29 &&
         !isInvalidDate(nextDate);
}

}  // namespace

DateFieldReading readDateField(std::string_view field, DateValue today) {
  DateFieldReading reading;
  reading.isMacro = !field.empty() && field.front() == '&';
  if (reading.isMacro) {
    reading.macroText = upperCopy(field);
    const DateMacroResult result = evaluateDateMacro(reading.macroText, today);
    if (result.error != DateMacroError::None) {
      reading.exitCode = dateMacroExitCode(result.error);
      reading.errorTail = dateMacroMessage(result.error);
      return reading;
    }
    reading.date = result.origin;
    reading.nextDate = result.nextDate;
    if (reading.nextDate < today) {
      reading.warningTail = PAST_TAIL;
    }
    reading.exists =
        !isInvalidDate(reading.date) || isLeapDayOccurrence(reading.date, reading.nextDate);
    return reading;
  }
  const std::optional<DateValue> plainDate = readDateText(field, today);
  if (!plainDate) {
    reading.exitCode = 10;
    reading.errorTail = INVALID_DATE_TAIL;
    return reading;
  }
  reading.date = *plainDate;
  if (reading.date > today) {
    reading.warningTail = FUTURE_TAIL;
  }
  reading.nextDate = nextOccurrence(reading.date, today);
  reading.exists = !isInvalidDate(reading.date);
  return reading;
}

}  // namespace jubilot
