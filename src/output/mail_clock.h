// The clock as mails carry it: the local time of day, which subjects,
// $UHRZEIT and message serials show beside the run's date, and the moment
// of writing in UTC with the zone of the local clock, which the EDA line of
// a ZConnect mail gives ("20261221080000W+1" for 09:00 in Berlin in
// winter).
//
// The zone comes from the system's zone rules through platform/clock.h;
// everything else here is a pure function of its arguments.
#pragma once

#include <cstdint>

#include "calendar/date_value.h"
#include "support/text.h"

namespace jubilot {

struct TimeOfDay {
  unsigned hour = 0;
  unsigned minute = 0;
  unsigned second = 0;
};

// The local time of day now, from the clock. Subjects, $UHRZEIT and
// serials carry settings.today with this time, so a run that passes
// midnight keeps its date there; only the EDA line tells the real moment.
TimeOfDay timeOfDayNow();

// The moment a mail is written, as its EDA line carries it: the date and
// time in UTC, and the zone of the local clock at that moment.
struct MailMoment {
  DateValue utcDate = 0;
  TimeOfDay utcTime;
  std::int32_t utcOffsetSeconds = 0;  // local time minus UTC
  bool daylightSaving = false;
};

// The moment that the local clock shows as `localDate` at `localTime` with
// the given zone: the local date and time minus the offset, the date moved
// by the days that this passes over midnight.
MailMoment momentOfLocalTime(DateValue localDate, const TimeOfDay& localTime,
                             std::int32_t utcOffsetSeconds, bool daylightSaving);

// The value of the EDA line: the UTC date and time as YYYYMMDDhhmmss, then
// "S" for daylight saving time or "W" for standard time, the sign and the
// hours of the offset, and ":" with two digits of minutes when the offset
// has them: "20261221080000W+1" (09:00 in Berlin in winter),
// "20260701070000S+2" (summer), "20261221033000W+5:30", "...W-3:30",
// "...W+0" (UTC). Seconds of an offset are dropped.
Text zconnectDateText(const MailMoment& moment);

// One reading of the clock for a mail: the local time of day, which the
// subject and the serial carry with settings.today, and the same moment in
// UTC for the EDA line, whose date is the clock's own (after midnight in a
// run begun the day before, the next day).
struct MailClock {
  TimeOfDay local;
  MailMoment moment;
};

// The clock now, read once.
MailClock mailClockNow();

}  // namespace jubilot
