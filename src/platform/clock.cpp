/*
 * Takes one reading of the system clock and splits it into local date, time and zone fields.
 */
#include "platform/clock.h"

#include <sys/time.h>

#include <ctime>

namespace jubilot::platform {

LocalDateTime localNow() {
  struct timeval tv {};
  ::gettimeofday(&tv, nullptr);
  const std::time_t secs = tv.tv_sec;
  struct tm local {};
  ::localtime_r(&secs, &local);
  LocalDateTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec;
  // Microseconds are cut, not rounded: 999999 gives 99, so the value stays in 0..99.
  t.hundredths = static_cast<int>(tv.tv_usec / 10000);
  t.utcOffsetSeconds = static_cast<int>(local.tm_gmtoff);
  t.daylightSaving = local.tm_isdst > 0;
  return t;
}

}  // namespace jubilot::platform
