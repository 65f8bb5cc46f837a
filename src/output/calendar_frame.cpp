/*
 * Builds the calendar table from single-byte characters, so that one byte is one column. Head and
 * foot lines put 76 characters between two edges, and calendarRow has to set its bars where their
 * junctions stand. Nothing is kept between calls.
 */
#include "output/calendar_frame.h"

#include <cstddef>
#include <string>

#include "calendar/calendar.h"
#include "calendar/date_format.h"
#include "calendar/name_tables.h"
#include "support/strings.h"

namespace jubilot {
namespace {

constexpr std::size_t CALENDAR_WIDTH = 78;
constexpr char DOUBLE_RULE = '\xCD';
constexpr char SINGLE_RULE = '\xC4';

}  // namespace

std::vector<Text> calendarHeadLines() {
  const char H = DOUBLE_RULE;
  const char h = SINGLE_RULE;
  return {
      "\xC9" + charString(H, 76) + "\xBB",
      "\xBA" + charString(' ', 27) + "Jubilot-Terminkalender" + charString(' ', 27) + "\xBA",
      "\xC7" + charString(h, 16) + "\xC2" + charString(h, 5) + "\xC2" + charString(h, 53) + "\xB6",
      "\xBA     Datum      \xB3Tage \xB3 Name, Anla\xE1" + charString(' ', 41) + "\xBA",
      "\xC7" + charString(h, 16) + "\xC5" + charString(h, 5) + "\xC5" + charString(h, 53) + "\xB6",
  };
}

Text calendarRow(std::string_view occasion, DateValue nextDate, std::string_view address,
                 DateValue today) {
  Text days(std::to_string(daysBetween(today, nextDate)));
  // A count of 2 gets two blanks in front; 1107 gets none and pushes the second bar one column
  // right.
  if (days.size() < 3) {
    days.insert(0, charString(' ', 3 - days.size()));
  }
  if (!address.empty() && address.front() == CALENDAR_MARK) {
    address.remove_prefix(1);
  }
  Text row = "\xBA " + Text(weekdayName(weekdayOf(nextDate), Language::German).substr(0, 2)) +
             ", " + formatDate(nextDate, DateStyle::German) + " \xB3 " + days + " \xB3 " + address +
             ", " + occasion;
  // With up to three digits, 25 characters stand before the name, which leaves 52 for name and
  // occasion. The edge is added after the cut, so a long name cannot remove it.
  row.resize(CALENDAR_WIDTH - 1, ' ');
  row += '\xBA';
  return row;
}

Text calendarFootLine() {
  const char H = DOUBLE_RULE;
  return "\xC8" + charString(H, 16) + "\xCF" + charString(H, 5) + "\xCF" + charString(H, 53) +
         "\xBC";
}

}  // namespace jubilot
