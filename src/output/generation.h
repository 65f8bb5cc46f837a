// The generation run, the main job: every due date of the DAT file that the
// log does not show as handled becomes a mail (composeMail), or a row of
// the calendar mail for an address that begins with "*"; at the end of the
// run the report and the calendar go out as mails of their own.
//
// A date is due when the days from settings.today to its nextDate are
// between 0 and its lead days: a date in the past is never due, however far
// back it lies, and one with 0 lead days only on the day itself.
//
// The calendar rows are logged once the calendar mail is written, so a run
// that stops before (a missing occasion, a full disk) shows them again on
// the next run instead of losing them.
//
// Each mail of the walk is committed with its log line before the next is
// composed (output/delivery.h).
//
// Failures are those of composeMail and the mail writer: exit codes 6, 12,
// 100 and 101.
#pragma once

#include <string_view>

#include "calendar/date_value.h"
#include "support/text.h"

namespace jubilot {

// Walks every date entry of every address of every server; prints (unless
// quiet without a listing) and reports "N Mail(s) erzeugt.".
void runGeneration();

// Adds the row of a due calendar entry to calendarLines and its log line
// to the lines that writeCalendarMail logs.
void addCalendarRow(std::string_view occasion, DateValue nextDate, std::string_view address);

// Sends reportLines as REPORT00.zer to settings.reportBoard.
void writeReportMail();

// Closes the calendar table, sends calendarLines as TERMIN00.zer to
// settings.userName and logs the calendar rows behind it, as one commit.
void writeCalendarMail();

}  // namespace jubilot
