// Feeds arbitrary text to parseDate and the calendar functions that check
// and use its result. None of them may fail; a date that isInvalidDate
// accepts must have a weekday 1..7, come back from its day number and step
// forward and back to itself; readDateText must give what isDateText and
// parseDate give.
//
// The first two bytes choose the reference day (its day of the month is the
// day of a text without digits); the rest is the date text.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "calendar/calendar.h"
#include "calendar/date_value.h"
#include "calendar/day_number.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) {
    return 0;
  }
  const jubilot::DateValue today = jubilot::fuzz::referenceDay(data);
  const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);
  const jubilot::DateValue date = jubilot::parseDate(text, today);
  const std::optional<jubilot::DateValue> read = jubilot::readDateText(text, today);
  if (read.has_value() != jubilot::isDateText(text) || (read && *read != date)) {
    __builtin_trap();
  }
  const unsigned weekday = jubilot::weekdayOf(date);
  (void)jubilot::zodiacSign(date);
  (void)jubilot::julianDayNumber(date);
  if (!jubilot::isInvalidDate(date)) {
    if (weekday < 1 || weekday > 7 || jubilot::dateOfDayNumber(jubilot::dayNumber(date)) != date) {
      __builtin_trap();
    }
    if (jubilot::hasYear(date)) {
      const jubilot::DateValue later = jubilot::addDays(date, 1000);
      if (jubilot::addDays(later, -1000) != date || jubilot::daysBetween(date, later) != 1000) {
        __builtin_trap();
      }
    }
  }
  return 0;
}
