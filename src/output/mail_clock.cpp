/*
 * Turns a reading of the local clock into the time of day and the UTC moment that a mail carries.
 * The local time is counted in seconds, the zone offset taken off, and the date moved by the whole
 * days this crosses; the formatter then only prints the stored moment and its zone.
 */
#include "output/mail_clock.h"

#include <cstdint>

#include "calendar/calendar.h"
#include "platform/clock.h"
#include "support/strings.h"

namespace jubilot {
namespace {

constexpr std::int64_t SECONDS_PER_DAY = 24 * 60 * 60;

TimeOfDay timeOf(const platform::LocalDateTime& t) {
  return {static_cast<unsigned>(t.hour), static_cast<unsigned>(t.minute),
          static_cast<unsigned>(t.second)};
}

}  // namespace

TimeOfDay timeOfDayNow() {
  return timeOf(platform::localNow());
}

MailMoment momentOfLocalTime(DateValue localDate, const TimeOfDay& localTime,
                             std::int32_t utcOffsetSeconds, bool daylightSaving) {
  // The 64-bit signed type matters: the fields are unsigned, and a result below zero would wrap
  // round.
  const std::int64_t local =
      (std::int64_t{localTime.hour} * 60 + localTime.minute) * 60 + localTime.second;
  // For 00:30 at offset 3600 this is 1800 - 3600 = -1800; days becomes -1 and the second of the
  // day 84600, which is 23:30.
  const std::int64_t utc = local - utcOffsetSeconds;
  // Whole days to move, rounded down, so that a time before midnight goes
  // back to the day before.
  const std::int64_t days = (utc >= 0 ? utc : utc - (SECONDS_PER_DAY - 1)) / SECONDS_PER_DAY;
  const auto second = static_cast<unsigned>(utc - days * SECONDS_PER_DAY);
  return MailMoment{addDays(localDate, static_cast<std::int32_t>(days)),
                    {second / 3600, second / 60 % 60, second % 60},
                    utcOffsetSeconds,
                    daylightSaving};
}

Text zconnectDateText(const MailMoment& moment) {
  const DateValue d = moment.utcDate;
  const TimeOfDay& t = moment.utcTime;
  // Division drops the seconds towards zero, so 3208 gives 53 minutes and -30 gives 0 with a "+".
  const std::int32_t offsetMinutes = moment.utcOffsetSeconds / 60;
  const auto magnitude = static_cast<unsigned>(offsetMinutes < 0 ? -offsetMinutes : offsetMinutes);
  Text text = numberToText(yearOf(d), 10, 4) + numberToText(monthOf(d), 10, 2) +
              numberToText(dayOf(d), 10, 2) + numberToText(t.hour, 10, 2) +
              numberToText(t.minute, 10, 2) + numberToText(t.second, 10, 2);
  text += moment.daylightSaving ? "S" : "W";
  text += offsetMinutes < 0 ? "-" : "+";
  text += numberToText(magnitude / 60);
  if (magnitude % 60 != 0) {
    text += ":" + numberToText(magnitude % 60, 10, 2);
  }
  return text;
}

MailClock mailClockNow() {
  // Both values come from this one reading; two could fall on either side of midnight.
  const platform::LocalDateTime now = platform::localNow();
  const TimeOfDay local = timeOf(now);
  const DateValue localDate =
      makeDate(static_cast<unsigned>(now.year), static_cast<unsigned>(now.month),
               static_cast<unsigned>(now.day));
  return MailClock{local,
                   momentOfLocalTime(localDate, local, now.utcOffsetSeconds, now.daylightSaving)};
}

}  // namespace jubilot
