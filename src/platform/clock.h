// The system clock: local date and time of day, and the zone in effect.
#pragma once

namespace jubilot::platform {

struct LocalDateTime {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
  // The zone in effect at that moment, by the system's zone rules (TZ, or
  // the system's local zone): local time minus UTC in seconds, and whether
  // that is daylight saving time.
  int utcOffsetSeconds = 0;
  bool daylightSaving = false;
};

// The local date and time now, with the zone in effect, from one reading of
// the clock.
LocalDateTime localNow();

}  // namespace jubilot::platform
