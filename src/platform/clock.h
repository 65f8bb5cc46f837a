// The system clock: local date and time of day.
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
};

// The local date and time now.
LocalDateTime localNow();

}  // namespace jubilot::platform
