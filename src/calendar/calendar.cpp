#include "calendar/calendar.h"

#include <array>

#include "platform/clock.h"
#include "support/strings.h"

namespace jubilot {
namespace {

constexpr std::array<unsigned, 12> MONTH_LENGTHS = {31, 28, 31, 30, 31, 30,
                                                    31, 31, 30, 31, 30, 31};

constexpr unsigned FIRST_YEAR = 1700;
constexpr unsigned LAST_YEAR = 2199;

// The ring of the 16-bit years (see addDays): its first day, and its
// length in days.
constexpr std::int32_t RING_START = dayNumber(0, 1, 1);
constexpr std::int32_t RING_DAYS = dayNumber(65536, 1, 1) - RING_START;

bool isDateSeparator(char c) {
  return c == '.' || c == '-' || c == '/';
}

}  // namespace

DateValue systemDate() {
  const platform::LocalDateTime now = platform::localNow();
  return makeDate(static_cast<unsigned>(now.year), static_cast<unsigned>(now.month),
                  static_cast<unsigned>(now.day));
}

bool isLeapYear(unsigned year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

unsigned daysInMonth(unsigned year, unsigned month) {
  if (month < 1 || month > 12) {
    return 0;
  }
  if (month == 2 && isLeapYear(year)) {
    return 29;
  }
  return MONTH_LENGTHS[month - 1];
}

DateValue anniversaryIn(unsigned year, DateValue date) {
  const DateValue same = makeDate(year, monthOf(date), dayOf(date));
  if (monthOf(date) == 2 && dayOf(date) == 29 && !isLeapYear(yearOf(same))) {
    return makeDate(year, 2, 28);
  }
  return same;
}

DateValue nextOccurrence(DateValue date, DateValue today) {
  const DateValue thisYear = anniversaryIn(yearOf(today), date);
  if (thisYear >= today) {
    return thisYear;
  }
  return anniversaryIn(yearOf(today) + 1, date);
}

bool isAnniversary(DateValue origin, DateValue day) {
  return anniversaryIn(yearOf(day), origin) == day;
}

Age ageOn(std::int32_t daysSince, DateValue date, DateValue nextDate) {
  constexpr std::int32_t DAYS_PER_YEAR = 365;
  if (isAnniversary(date, nextDate)) {
    return Age{daysSince / DAYS_PER_YEAR, true};
  }
  return Age{daysSince, false};
}

bool isCalendarDay(DateValue d) {
  const unsigned day = dayOf(d);
  return day >= 1 && day <= daysInMonth(yearOf(d), monthOf(d));
}

bool isInvalidDate(DateValue d) {
  const unsigned year = yearOf(d);
  const unsigned month = monthOf(d);
  const unsigned day = dayOf(d);
  const bool yearOk = (year >= FIRST_YEAR && year <= LAST_YEAR) || year == NO_YEAR;
  const bool monthOk = month >= 1 && month <= 12;
  return !(yearOk && monthOk && day >= 1 && day <= daysInMonth(year, month));
}

unsigned weekdayOf(DateValue d) {
  if (isInvalidDate(d)) {
    return 0;
  }
  // Constants floor(3 * (m + 1) / 5) of the shifted month, for January..December.
  static constexpr std::array<unsigned, 12> MONTH_TERMS = {8, 9, 2, 3, 3, 4, 4, 5, 6, 6, 7, 7};
  unsigned m = monthOf(d);
  unsigned y = yearOf(d);
  const unsigned k = MONTH_TERMS[m - 1];
  if (m <= 2) {
    m += 12;
    y = (y - 1) & 0xFFFFu;
  }
  // The sum is taken modulo 2^16, which only matters for NO_YEAR.
  const unsigned sum = (2 * m + dayOf(d) + k + y + y / 4 - y / 100 + y / 400 + 2) & 0xFFFFu;
  const unsigned w = sum % 7;  // 0 = Saturday, 1 = Sunday
  return w <= 1 ? w + 6 : w - 1;
}

void nextDay(DateValue& d) {
  unsigned year = yearOf(d);
  unsigned month = monthOf(d);
  unsigned day = dayOf(d);
  if (day < daysInMonth(year, month)) {
    ++day;
  } else {
    day = 1;
    if (month < 12) {
      ++month;
    } else {
      month = 1;
      year = (year + 1) & 0xFFFFu;
    }
  }
  d = packDate(year, month, day);
}

void previousDay(DateValue& d) {
  unsigned year = yearOf(d);
  unsigned month = monthOf(d);
  unsigned day = dayOf(d);
  if (day > 1) {
    --day;
  } else {
    if (month > 1) {
      --month;
    } else {
      month = 12;
      year = (year - 1) & 0xFFFFu;
    }
    day = daysInMonth(year, month);
  }
  d = packDate(year, month, day);
}

DateValue addDays(DateValue d, std::int32_t count) {
  // A malformed value (month outside 1..12, day 0 or past the month's end)
  // turns into a real day of the calendar within a few hundred single steps;
  // take those steps as the stepping functions would.
  while (count != 0 && !isCalendarDay(d)) {
    if (count > 0) {
      nextDay(d);
      --count;
    } else {
      previousDay(d);
      ++count;
    }
  }
  if (count == 0) {
    return d;
  }
  std::int64_t place = (std::int64_t{dayNumber(d)} - RING_START + count) % RING_DAYS;
  if (place < 0) {
    place += RING_DAYS;
  }
  return dateOfDayNumber(static_cast<std::int32_t>(RING_START + place));
}

bool isDateText(std::string_view text) {
  for (const char c : text) {
    if (!isDigit(c) && !isDateSeparator(c)) {
      return false;
    }
  }
  return true;
}

namespace {

unsigned digitsValue(std::string_view text, std::size_t from, std::size_t count) {
  unsigned value = 0;
  for (std::size_t i = from; i < from + count; ++i) {
    value = value * 10 + static_cast<unsigned>(text[i] - '0');
  }
  return value;
}

// "dd.mm.yyyy" with any single non-digit between the fields, the form of
// nearly every date in a DAT file and a log: its fields are the ones the
// general reading below takes, without the search.
bool isFullDate(std::string_view text) {
  if (text.size() != 10 || isDigit(text[2]) || isDigit(text[5])) {
    return false;
  }
  for (const std::size_t i : {0u, 1u, 3u, 4u, 6u, 7u, 8u, 9u}) {
    if (!isDigit(text[i])) {
      return false;
    }
  }
  return true;
}

// The date of the three fields as read, the missing ones 0.
DateValue dateOfFields(unsigned day, unsigned month, unsigned year, DateValue today) {
  if (year == 0) {
    if (day > 0) {
      year = NO_YEAR;  // day and month without year, or a lone day
    } else if (month == 0) {
      day = dayOf(today);
      year = NO_YEAR;
    }
  }
  return makeDate(year, month, day);
}

// The date of a text in the usual form (isFullDate).
DateValue fullDateOf(std::string_view text, DateValue today) {
  return dateOfFields(digitsValue(text, 0, 2), digitsValue(text, 3, 2), digitsValue(text, 6, 4),
                      today);
}

}  // namespace

DateValue parseDate(std::string_view text, DateValue today) {
  static constexpr std::array<unsigned, 3> MAX_DIGITS = {2, 2, 4};
  if (isFullDate(text)) {
    return fullDateOf(text, today);
  }
  std::array<unsigned, 3> fields = {0, 0, 0};
  std::size_t pos = 0;
  for (std::size_t field = 0; field < fields.size(); ++field) {
    while (pos < text.size() && !isDigit(text[pos])) {
      ++pos;
    }
    for (unsigned digits = 0;
         digits < MAX_DIGITS[field] && pos < text.size() && isDigit(text[pos]); ++digits) {
      fields[field] = fields[field] * 10 + static_cast<unsigned>(text[pos] - '0');
      ++pos;
    }
  }
  return dateOfFields(fields[0], fields[1], fields[2], today);
}

std::optional<DateValue> readDateText(std::string_view text, DateValue today) {
  // The usual form with ".", "-" or "/" between its fields is a date text by
  // its look: checked and read in one go.
  if (isFullDate(text) && isDateSeparator(text[2]) && isDateSeparator(text[5])) {
    return fullDateOf(text, today);
  }
  if (!isDateText(text)) {
    return std::nullopt;
  }
  return parseDate(text, today);
}

DateValue easterSunday(unsigned year) {
  unsigned m = 0;
  unsigned n = 0;
  switch (year / 100) {
    case 17: m = 23; n = 3; break;
    case 18: m = 23; n = 4; break;
    case 19:
    case 20: m = 24; n = 5; break;
    case 21: m = 24; n = 6; break;
    default: return makeDate(year, 0, 0);
  }
  const unsigned a = year % 19;
  const unsigned b = year % 4;
  const unsigned c = year % 7;
  const unsigned d = (19 * a + m) % 30;
  const unsigned e = (2 * b + 4 * c + 6 * d + n) % 7;
  if (22 + d + e <= 31) {
    return makeDate(year, 3, 22 + d + e);
  }
  unsigned day = d + e - 9;
  if (day == 26) {
    day = 19;
  }
  if (d == 28 && e == 6 && a > 10 && day == 25) {
    day = 18;
  }
  return makeDate(year, 4, day);
}

unsigned zodiacSign(DateValue d) {
  struct Range {
    unsigned from;
    unsigned to;
  };
  // Keys month * 256 + day of the first and last day of signs 1..11.
  static constexpr std::array<Range, 11> RANGES = {{
      {0x115, 0x212},
      {0x213, 0x314},
      {0x315, 0x414},
      {0x415, 0x514},
      {0x515, 0x615},
      {0x616, 0x716},
      {0x717, 0x817},
      {0x818, 0x917},
      {0x918, 0xA17},
      {0xA18, 0xB16},
      {0xB17, 0xC15},
  }};
  const unsigned key = monthOf(d) * 256 + dayOf(d);
  for (std::size_t i = 0; i < RANGES.size(); ++i) {
    if (key >= RANGES[i].from && key <= RANGES[i].to) {
      return static_cast<unsigned>(i + 1);
    }
  }
  return 12;
}

std::uint32_t unixTime(unsigned year, unsigned month, unsigned day, unsigned hour,
                       unsigned minute, unsigned second) {
  constexpr std::int32_t FIRST_DAY = dayNumber(1970, 1, 1);
  const std::int64_t days = dayNumber(static_cast<std::int32_t>(year), month, day) - FIRST_DAY;
  const std::int64_t seconds =
      days * 86400 + std::int64_t{hour} * 3600 + std::int64_t{minute} * 60 + second;
  return static_cast<std::uint32_t>(seconds);
}

}  // namespace jubilot
