/*
 * Checks the mail clock in two ways. Fixed tables pin the text of the EDA line and the step from
 * local time to UTC, independent of the machine's zone. The tests on the running clock have no
 * fixed value to expect, so they take readings before and after the call and compare the result
 * with those, and for UTC also with the standard library's clock.
 */
#include "output/mail_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "calendar/date_value.h"
#include "platform/clock.h"

namespace jubilot {
namespace {

// The time must lie between two readings taken around the call. If midnight falls between them,
// the second count starts again and the comparison would be wrong, so only the range of the hour
// is checked then.
TEST(MailClock, TimeOfDayNowIsTheClocksTime) {
  const platform::LocalDateTime before = platform::localNow();
  const TimeOfDay now = timeOfDayNow();
  const platform::LocalDateTime after = platform::localNow();
  const auto seconds = [](int h, int m, int s) { return (h * 60 + m) * 60 + s; };
  const int got = seconds(static_cast<int>(now.hour), static_cast<int>(now.minute),
                          static_cast<int>(now.second));
  const int first = seconds(before.hour, before.minute, before.second);
  const int last = seconds(after.hour, after.minute, after.second);
  if (first <= last) {  // not across midnight
    EXPECT_GE(got, first);
    EXPECT_LE(got, last);
  }
  EXPECT_LT(now.hour, 24u);
}

// ---------------------------------------------------------------- EDA

TEST(MailDate, TheUtcMomentWithTheZone) {
  // Date and time are already UTC here, so the offset affects nothing but the zone at the end of
  // the text. For -9000 that is 150 minutes, written as "-2:30"; for -1800 the hours are 0 and the
  // sign still shows.
  struct Case {
    DateValue utcDate;
    TimeOfDay utcTime;
    std::int32_t offset;
    bool daylightSaving;
    std::string_view text;
  };
  const Case cases[] = {
      {makeDate(2026, 12, 21), {10, 0, 0}, 0, false, "20261221100000W+0"},         // UTC
      {makeDate(2026, 12, 21), {8, 0, 0}, 3600, false, "20261221080000W+1"},       // CET
      {makeDate(2026, 7, 1), {7, 0, 0}, 7200, true, "20260701070000S+2"},          // CEST
      {makeDate(2026, 7, 1), {8, 0, 0}, 3600, true, "20260701080000S+1"},          // BST
      {makeDate(2026, 12, 21), {3, 30, 0}, 19800, false, "20261221033000W+5:30"},  // India
      {makeDate(2026, 12, 21), {3, 15, 0}, 20700, false, "20261221031500W+5:45"},  // Nepal
      {makeDate(2026, 12, 21), {12, 30, 0}, -12600, false, "20261221123000W-3:30"},
      {makeDate(2026, 7, 1), {11, 30, 0}, -9000, true, "20260701113000S-2:30"},
      {makeDate(2026, 12, 21), {19, 0, 0}, -36000, false, "20261221190000W-10"},  // Hawaii
      {makeDate(2026, 12, 21), {0, 0, 0}, 50400, false, "20261221000000W+14"},
      {makeDate(2026, 12, 21), {5, 6, 7}, -1800, false, "20261221050607W-0:30"},
      // A zone off by seconds (a local mean time) shows its whole minutes.
      {makeDate(1890, 1, 1), {23, 6, 32}, 3208, false, "18900101230632W+0:53"},
      // 00:30 on 21 December in Berlin: the date is the one of UTC.
      {makeDate(2026, 12, 20), {23, 30, 0}, 3600, false, "20261220233000W+1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zconnectDateText({c.utcDate, c.utcTime, c.offset, c.daylightSaving}).str(), c.text);
  }
}

// Each row passes through the conversion and the formatter. The rows with a changed date cover
// both directions, the turn of the year, and 1 March after a leap and a common February. At 20:30
// with -3:30 the sum is exactly 86400 seconds, which must give 00:00:00 of the next day and not
// hour 24.
TEST(MailDate, TheMomentOfALocalTime) {
  struct Case {
    DateValue localDate;
    TimeOfDay localTime;
    std::int32_t offset;
    bool daylightSaving;
    std::string_view eda;
  };
  const Case cases[] = {
      {makeDate(2026, 12, 21), {9, 0, 0}, 3600, false, "20261221080000W+1"},
      {makeDate(2026, 7, 1), {9, 0, 0}, 7200, true, "20260701070000S+2"},
      {makeDate(2026, 12, 21), {10, 0, 0}, 0, false, "20261221100000W+0"},
      {makeDate(2026, 12, 21), {9, 0, 0}, 19800, false, "20261221033000W+5:30"},
      {makeDate(2026, 12, 21), {9, 0, 0}, -12600, false, "20261221123000W-3:30"},
      {makeDate(2026, 12, 21), {9, 0, 0}, -36000, false, "20261221190000W-10"},
      // The UTC date differs from the local one.
      {makeDate(2026, 12, 21), {0, 30, 0}, 3600, false, "20261220233000W+1"},
      {makeDate(2027, 1, 1), {0, 15, 0}, 19800, false, "20261231184500W+5:30"},
      {makeDate(2026, 12, 31), {23, 0, 0}, -36000, false, "20270101090000W-10"},
      {makeDate(2026, 12, 21), {20, 30, 0}, -12600, false, "20261222000000W-3:30"},
      {makeDate(2028, 3, 1), {0, 30, 0}, 3600, false, "20280229233000W+1"},
      {makeDate(2027, 3, 1), {0, 30, 0}, 3600, false, "20270228233000W+1"},
      {makeDate(2026, 12, 21), {0, 0, 0}, 1, false, "20261220235959W+0"},
  };
  for (const Case& c : cases) {
    const MailMoment moment =
        momentOfLocalTime(c.localDate, c.localTime, c.offset, c.daylightSaving);
    EXPECT_EQ(zconnectDateText(moment).str(), c.eda);
    // The moment keeps the offset to the second, though the text drops them: the last row shows
    // "+0" while the stored offset stays 1.
    EXPECT_EQ(moment.utcOffsetSeconds, c.offset);
    EXPECT_EQ(moment.daylightSaving, c.daylightSaving);
  }
}

TEST(MailClock, TheMailClockIsTheClocksMomentInUtc) {
  const platform::LocalDateTime before = platform::localNow();
  const MailClock clock = mailClockNow();
  const platform::LocalDateTime after = platform::localNow();
  // Builds the expected text from a raw reading by the same steps as the code under test, so it
  // proves that the right fields are passed on but not that the conversion is correct; the
  // comparison with the system clock below covers that.
  const auto eda = [](const platform::LocalDateTime& t) {
    return zconnectDateText(
               momentOfLocalTime(
                   makeDate(static_cast<unsigned>(t.year), static_cast<unsigned>(t.month),
                            static_cast<unsigned>(t.day)),
                   {static_cast<unsigned>(t.hour), static_cast<unsigned>(t.minute),
                    static_cast<unsigned>(t.second)},
                   t.utcOffsetSeconds, t.daylightSaving))
        .str();
  };
  const std::string got = zconnectDateText(clock.moment).str();
  // The second may change between the readings, so a match with either neighbour is accepted.
  EXPECT_TRUE(got == eda(before) || got == eda(after)) << got;
  // The date and time are UTC as the standard library's clock gives it,
  // whatever the local zone is.
  const auto utcText = [](std::chrono::system_clock::time_point at) {
    // Rounding down to whole days gives the UTC date, and what is left over is the time of day.
    const auto day = std::chrono::floor<std::chrono::days>(at);
    const std::chrono::year_month_day ymd{day};
    const std::chrono::hh_mm_ss<std::chrono::seconds> hms{
        std::chrono::floor<std::chrono::seconds>(at - day)};
    return zconnectDateText(
               {makeDate(static_cast<unsigned>(static_cast<int>(ymd.year())),
                         static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day())),
                {static_cast<unsigned>(hms.hours().count()),
                 static_cast<unsigned>(hms.minutes().count()),
                 static_cast<unsigned>(hms.seconds().count())},
                0,
                false})
        .str()
        .substr(0, 14);
  };
  // This clock is read after the one under test and may already show the next second, so the
  // second before it is accepted too.
  const auto now = std::chrono::system_clock::now();
  EXPECT_TRUE(got.substr(0, 14) == utcText(now) ||
              got.substr(0, 14) == utcText(now - std::chrono::seconds(1)))
      << got << " " << utcText(now);
  const TimeOfDay local = clock.local;
  // Hour and minute are compared as a pair with one reading at a time; mixing the hour of one with
  // the minute of the other would accept a time that neither showed.
  EXPECT_TRUE((local.hour == static_cast<unsigned>(before.hour) &&
               local.minute == static_cast<unsigned>(before.minute)) ||
              (local.hour == static_cast<unsigned>(after.hour) &&
               local.minute == static_cast<unsigned>(after.minute)));
}

}  // namespace
}  // namespace jubilot
