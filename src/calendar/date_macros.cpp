#include "calendar/date_macros.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "calendar/calendar.h"
#include "support/strings.h"

namespace jubilot {
namespace {

constexpr std::string_view APPOINTMENT = "TERMIN(";
constexpr std::string_view DAY_SERIES = "TAGE(";
constexpr std::string_view EASTER = "OSTERN";
constexpr std::int64_t MAX_OFFSET = 365;
constexpr std::int64_t MAX_COUNT = 65535;
// Numbers are read up to this value and held there; every limit that is
// tested lies far below it.
constexpr std::int32_t NUMBER_CAP = 1'000'000'000;

// Weekday abbreviations in the order of their numbers 1 (Monday) .. 7.
constexpr std::array<std::string_view, 7> WEEKDAY_CODES = {"MO", "DI", "MI", "DO",
                                                           "FR", "SA", "SO"};

DateValue withoutYear(DateValue d) {
  return packDate(NO_YEAR, monthOf(d), dayOf(d));
}

DateMacroResult failure(DateMacroError error) {
  return DateMacroResult{error, 0, 0};
}

// The date inside TERMIN( or TAGE(: date text, parsed, with a year.
DateMacroError readMacroDate(std::string_view text, DateValue today, DateValue& date) {
  if (!isDateText(text)) {
    return DateMacroError::Date;
  }
  date = parseDate(text, today);
  if (yearOf(date) == NO_YEAR) {
    return DateMacroError::Year;
  }
  return DateMacroError::None;
}

DateMacroResult appointment(std::string_view s, DateValue today) {
  if (s.empty() || s.back() != ')') {
    return failure(DateMacroError::Bracket);
  }
  s.remove_suffix(1);
  DateValue date = 0;
  if (const DateMacroError error = readMacroDate(s, today, date); error != DateMacroError::None) {
    return failure(error);
  }
  return DateMacroResult{DateMacroError::None, date, withoutYear(date)};
}

// The first of start + count, start + 2 count, ... that is not before today.
DateValue firstStepNotBefore(DateValue start, std::int32_t count, DateValue today) {
  DateValue d = addDays(start, count);
  while (d < today) {
    // Between two calendar days with years the day numbers count the single
    // steps: jump over the whole steps at once, which gives the day that
    // stepping one count at a time would.
    if (hasYear(d) && isCalendarDay(d) && hasYear(today) && isCalendarDay(today)) {
      const std::int64_t behind = dayNumber(today) - dayNumber(d);
      const std::int64_t steps = (behind + count - 1) / count;
      return addDays(d, static_cast<std::int32_t>(steps * count));
    }
    d = addDays(d, count);
  }
  return d;
}

DateMacroResult daySeries(std::string_view s, DateValue today) {
  if (s.empty() || s.back() != ')') {
    return failure(DateMacroError::Bracket);
  }
  s.remove_suffix(1);
  const bool repeat = !s.empty() && s.front() == '*';
  if (repeat) {
    s.remove_prefix(1);
  }
  const std::size_t semicolon = s.find(';');
  if (semicolon == std::string_view::npos) {
    return failure(DateMacroError::Semicolon);
  }
  const std::optional<std::int32_t> count = readDecimal(s.substr(0, semicolon), DecimalForm::Signed,
                                                        Overflow::Clamp, -NUMBER_CAP, NUMBER_CAP);
  // The count is a number of days ahead: a negative one has no meaning, and
  // a repeating series of 0 days would never reach today.
  if (!count || *count < 0 || *count > MAX_COUNT || (repeat && *count == 0)) {
    return failure(DateMacroError::Number);
  }
  s.remove_prefix(semicolon + 1);
  DateValue start = 0;
  if (const DateMacroError error = readMacroDate(s, today, start); error != DateMacroError::None) {
    return failure(error);
  }
  const auto days = static_cast<std::int32_t>(*count);
  const DateValue next = repeat ? firstStepNotBefore(start, days, today) : addDays(start, days);
  return DateMacroResult{DateMacroError::None, next, start};
}

// Cuts the offset introduced by `sign` off the end of s; false when the
// text after the sign is not a whole number.
bool takeOffset(std::string_view& s, char sign, std::optional<std::int64_t>& offset) {
  const std::size_t at = s.find(sign);
  if (at == std::string_view::npos) {
    return true;
  }
  const std::optional<std::int32_t> number =
      readDecimal(s.substr(at + 1), DecimalForm::Signed, Overflow::Clamp, -NUMBER_CAP, NUMBER_CAP);
  if (!number) {
    return false;
  }
  offset = sign == '-' ? -*number : *number;
  s = s.substr(0, at);
  return true;
}

// The parts of the weekday form k WD m, taken apart once.
struct WeekdayRule {
  std::int64_t k = 0;
  unsigned weekday = 0;  // 1..7
  unsigned month = 0;    // 1..12
};

DateMacroError readWeekdayRule(std::string_view s, WeekdayRule& rule) {
  if (s.size() < 4) {
    return DateMacroError::Format;
  }
  std::size_t digits = 0;
  while (digits + 1 < s.size() && isDigit(s[digits])) {
    rule.k = rule.k * 10 + (s[digits] - '0');
    if (rule.k > NUMBER_CAP) {
      rule.k = NUMBER_CAP;
    }
    ++digits;
  }
  s.remove_prefix(digits);
  const std::string_view code = s.substr(0, 2);
  rule.weekday = 0;
  for (std::size_t i = 0; i < WEEKDAY_CODES.size(); ++i) {
    if (code == WEEKDAY_CODES[i]) {
      rule.weekday = static_cast<unsigned>(i + 1);
    }
  }
  if (rule.weekday == 0) {
    return DateMacroError::Format;
  }
  s.remove_prefix(2);
  const std::optional<std::int32_t> month =
      readDecimal(s, DecimalForm::Signed, Overflow::Clamp, -NUMBER_CAP, NUMBER_CAP);
  if (!month) {
    return DateMacroError::Number;
  }
  // A month without a length: the number is there, but the parameter is wrong.
  if (*month < 1 || *month > 12) {
    return DateMacroError::Format;
  }
  rule.month = static_cast<unsigned>(*month);
  return DateMacroError::None;
}

// The day of the month on which k, counted down on each matching weekday,
// is 0 first; 0 when there is none.
unsigned findWeekdayInMonth(const WeekdayRule& rule, unsigned year) {
  std::int64_t k = rule.k;
  const unsigned length = daysInMonth(year, rule.month);
  for (unsigned day = 1; day <= length; ++day) {
    if (k > 0 && weekdayOf(makeDate(year, rule.month, day)) == rule.weekday) {
      --k;
    }
    if (k == 0) {
      return day;
    }
  }
  return 0;
}

DateMacroResult yearlyForm(std::string_view s, DateValue today) {
  std::optional<std::int64_t> offset;
  if (!takeOffset(s, '+', offset)) {
    return failure(DateMacroError::PlusNumber);
  }
  if (!takeOffset(s, '-', offset)) {
    return failure(DateMacroError::MinusNumber);
  }
  const std::int64_t shift = offset.value_or(0);
  if (shift > MAX_OFFSET || shift < -MAX_OFFSET) {
    return failure(DateMacroError::Diff);
  }
  const bool easter = s == EASTER;
  WeekdayRule rule;
  if (!easter) {
    if (const DateMacroError error = readWeekdayRule(s, rule); error != DateMacroError::None) {
      return failure(error);
    }
  }
  // Each year moves the day by about 365 days and the offset is at most 365
  // days, so this ends after a few years; the bound only guards against a
  // reference day that is not a real date.
  unsigned year = yearOf(today);
  DateValue d = 0;
  for (int tries = 0; tries < 8; ++tries, ++year) {
    if (easter) {
      d = easterSunday(year);
    } else {
      const unsigned day = findWeekdayInMonth(rule, year);
      if (day == 0) {
        return failure(DateMacroError::Weekday);
      }
      d = makeDate(year, rule.month, day);
    }
    d = addDays(d, static_cast<std::int32_t>(shift));
    if (d >= today) {
      break;
    }
  }
  return DateMacroResult{DateMacroError::None, d, withoutYear(d)};
}

}  // namespace

DateMacroResult evaluateDateMacro(std::string_view macro, DateValue today) {
  const std::string_view s = macro.empty() ? macro : macro.substr(1);
  if (s.starts_with(APPOINTMENT)) {
    return appointment(s.substr(APPOINTMENT.size()), today);
  }
  if (s.starts_with(DAY_SERIES)) {
    return daySeries(s.substr(DAY_SERIES.size()), today);
  }
  return yearlyForm(s, today);
}

std::string_view dateMacroMessage(DateMacroError error) {
  switch (error) {
    case DateMacroError::None: return "";
    case DateMacroError::Bracket: return ": Fehler im Datumsmakro: \")\" erwartet";
    case DateMacroError::Date: return ": Datum ung\x81ltig.";
    case DateMacroError::Year: return ": Fehler im Datumsmakro: Jahr erwartet";
    case DateMacroError::Semicolon: return ": Fehler im Datumsmakro: \";\" erwartet";
    case DateMacroError::Number: return ": Fehler im Datumsmakro: Zahl erwartet";
    case DateMacroError::PlusNumber: return ": Fehler im Datumsmakro: +: Zahl erwartet";
    case DateMacroError::MinusNumber: return ": Fehler im Datumsmakro: -: Zahl erwartet";
    case DateMacroError::Diff: return ": Fehler im Datumsmakro: DIFF > 365.";
    case DateMacroError::Format: return ": Fehler im Datumsmakro: Parameterformat falsch";
    case DateMacroError::Weekday: return ": Fehler im Datumsmakro: Wochentag im Monat zu gro\xE1";
  }
  return "";
}

int dateMacroExitCode(DateMacroError error) {
  switch (error) {
    case DateMacroError::None: return 0;
    case DateMacroError::Date: return 10;
    default: return 4;
  }
}

}  // namespace jubilot
