// The frame of the calendar mail: a table 78 characters wide drawn with the
// box characters of code page 437.
//
// The mail is the banner lines, then the head (five lines: the top edge,
// the title "Jubilot-Terminkalender", a rule, the column heads "Datum",
// "Tage" and "Name, Anlaß" and a rule), one row per due calendar date, and
// the foot that closes the table. The columns are 16, 5 and 53 characters
// wide between the edges and the junctions.
//
// An address that begins with CALENDAR_MARK is a calendar entry: its due
// dates become rows here and are never mailed to it.
#pragma once

#include <string_view>
#include <vector>

#include "calendar/date_value.h"
#include "support/text.h"

namespace jubilot {

inline constexpr char CALENDAR_MARK = '*';

// The five lines that head the table.
std::vector<Text> calendarHeadLines();

// The row of a due date: "║ Mo, DD.MM.YYYY │ days │ name, occasion" cut
// or padded to 77 characters and closed by "║"; the days (from `today` to
// `nextDate`) stand right-aligned in three places, or more when they need
// them; the name is the address without its leading CALENDAR_MARK.
Text calendarRow(std::string_view occasion, DateValue nextDate, std::string_view address,
                 DateValue today);

// The line that closes the table.
Text calendarFootLine();

}  // namespace jubilot
