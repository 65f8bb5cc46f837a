#include "calendar/date_format.h"

#include <optional>
#include <string_view>

#include "calendar/calendar.h"
#include "calendar/name_tables.h"
#include "support/strings.h"

namespace jubilot {
namespace {

constexpr int MAX_WIDTH = 255;

Text twoDigits(unsigned value) { return numberToText(value, 10, 2); }

std::optional<DateValue> macroSource(const Text& source, const DollarMacroDates& dates) {
  if (source == "%DATUM") {
    return dates.origin;
  }
  if (source == "%TERMIN") {
    return dates.next;
  }
  if (source == "%HEUTE") {
    return dates.today;
  }
  return std::nullopt;
}

// At least `width` digits; a width below 1 asks for no filling.
Text filledNumber(unsigned value, int width) {
  return numberToText(value, 10, width > 0 ? static_cast<unsigned>(width) : 0);
}

// At most `width` characters; a width below 1 leaves nothing.
Text cutName(std::string_view name, int width) {
  return width > 0 ? Text(name.substr(0, static_cast<std::size_t>(width))) : Text();
}

// The value of NAME for the date; empty when NAME is unknown or the date has
// no such value.
Text macroValue(const Text& name, DateValue date, int width) {
  if (name == "$$TAG") {
    return filledNumber(dayOf(date), width);
  }
  if (name == "$$MONAT") {
    return filledNumber(monthOf(date), width);
  }
  if (name == "$$MONATN") {
    return cutName(monthName(monthOf(date), Language::German), width);
  }
  if (name == "$$MONTHN") {
    return cutName(monthName(monthOf(date), Language::English), width);
  }
  if (!hasYear(date)) {
    return Text();  // year and weekday of a date without a year are unknown
  }
  if (name == "$$JAHR") {
    return filledNumber(yearOf(date), width);
  }
  if (name == "$$WTAG") {
    return cutName(weekdayName(weekdayOf(date), Language::German), width);
  }
  if (name == "$$WDAY") {
    return cutName(weekdayName(weekdayOf(date), Language::English), width);
  }
  return Text();
}

// Position of the first `c` at or after `from`, else of the line's last byte.
std::size_t scanFor(const Text& line, char c, std::size_t from) {
  const std::size_t pos = line.find(c, from);
  return pos == Text::npos ? line.size() - 1 : pos;
}

Text trimmedUpper(const Text& line, std::size_t from, std::size_t to) {
  Text part = line.substr(from, to - from);
  trimBlanks(part);
  upperCase(part);
  return part;
}

}  // namespace

Text formatDate(DateValue d, DateStyle style) {
  const char separator = style == DateStyle::English ? '/' : '.';
  Text text = style == DateStyle::English ? twoDigits(monthOf(d)) : twoDigits(dayOf(d));
  text += separator;
  text += style == DateStyle::English ? twoDigits(dayOf(d)) : twoDigits(monthOf(d));
  text += separator;
  if (hasYear(d)) {
    text += numberToText(yearOf(d), 10, 4);
  }
  return text;
}

Text formatTime(unsigned hour, unsigned minute, unsigned second) {
  return twoDigits(hour) + ":" + twoDigits(minute) + ":" + twoDigits(second);
}

bool expandDollarMacro(Text& line, const DollarMacroDates& dates) {
  const std::size_t start = line.find("$$");
  if (start == Text::npos) {
    return false;
  }
  const std::size_t open = scanFor(line, '(', start);
  const std::size_t comma = scanFor(line, ',', open);
  const std::size_t close = scanFor(line, ')', comma);

  Text value;
  if (line[open] == '(' && line[comma] == ',' && line[close] == ')') {
    const Text name = trimmedUpper(line, start, open);
    const Text source = trimmedUpper(line, open + 1, comma);
    Text widthText = line.substr(comma + 1, close - comma - 1);
    trimBlanks(widthText);
    const std::optional<DateValue> date = macroSource(source, dates);
    // Widths past MAX_WIDTH count as MAX_WIDTH: no line can hold more.
    const std::optional<std::int32_t> width =
        readDecimal(widthText.view(), DecimalForm::Signed, Overflow::Clamp, -MAX_WIDTH, MAX_WIDTH);
    if (date && width) {
      value = macroValue(name, *date, *width);
    }
  }

  if (value.empty()) {
    line[start] = '?';
    line[start + 1] = '?';
  } else {
    line = line.substr(0, start) + value + line.view().substr(close + 1);
  }
  return true;
}

}  // namespace jubilot
