#include "calendar/day_number.h"

#include <cstdint>

namespace jubilot {

DateValue dateOfDayNumber(std::int32_t number) {
  // Days since 1 March of the first year counted with (see dayNumber).
  const std::int32_t days = number - dayNumber(-400 * detail::SHIFT_CYCLES, 3, 1);
  const std::int32_t cycle = days / 146097;
  const std::int32_t dayOfCycle = days % 146097;
  // The year within the cycle: its days less the leap days before them, in
  // years of 365 days.
  const std::int32_t yearOfCycle =
      (dayOfCycle - dayOfCycle / 1460 + dayOfCycle / 36524 - dayOfCycle / 146096) / 365;
  const std::int32_t dayOfYear =
      dayOfCycle - (365 * yearOfCycle + yearOfCycle / 4 - yearOfCycle / 100);
  const std::int32_t monthFromMarch = (5 * dayOfYear + 2) / 153;
  const auto day = static_cast<unsigned>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
  const auto month =
      static_cast<unsigned>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
  const std::int32_t year =
      cycle * 400 + yearOfCycle - 400 * detail::SHIFT_CYCLES + (month < 3 ? 1 : 0);
  return packDate(static_cast<unsigned>(year), month, day);
}

}  // namespace jubilot
