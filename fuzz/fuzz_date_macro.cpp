// Feeds arbitrary text to evaluateDateMacro. It must always return; a
// macro that repeats (TAGE with "*", OSTERN, the weekday form) must give an
// occurrence not before the reference day, and the yearly forms an origin
// that is the occurrence's day and month without a year.
//
// The first two bytes choose the reference day in the years 1700..2199;
// the rest is the macro text after its "&".

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "calendar/date_macros.h"
#include "calendar/date_value.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) {
    return 0;
  }
  const jubilot::DateValue today = jubilot::fuzz::referenceDay(data);
  const std::string macro = "&" + std::string(reinterpret_cast<const char*>(data) + 2, size - 2);
  const jubilot::DateMacroResult result = jubilot::evaluateDateMacro(macro, today);
  (void)jubilot::dateMacroMessage(result.error);
  (void)jubilot::dateMacroExitCode(result.error);
  if (result.error != jubilot::DateMacroError::None) {
    return 0;
  }
  const std::string_view s = std::string_view(macro).substr(1);
  const bool appointment = s.starts_with("TERMIN(");
  const bool series = s.starts_with("TAGE(");
  const bool repeating = s.starts_with("TAGE(*");
  if ((repeating || (!appointment && !series)) && result.nextDate < today) {
    __builtin_trap();
  }
  if (!appointment && !series &&
      result.origin != jubilot::packDate(jubilot::NO_YEAR, jubilot::monthOf(result.nextDate),
                                         jubilot::dayOf(result.nextDate))) {
    __builtin_trap();
  }
  return 0;
}
