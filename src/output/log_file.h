// The log: every date the program handled, so that a date that is due on
// several days in a row is mailed once.
//
// JUBILOT.LOG in settings.programDir is a text file of lines
//   address ", " occasion ", " blanks up to column 65, date DD.MM.YYYY
// where the address carries "!" in front for a mail that was held back and
// keeps the "*" of a calendar entry. "#" lines are comments, empty lines
// are skipped. Lines the program appends keep the occasion as written;
// lines rewritten by the cut carry it upper-cased.
//
// Errors end the run: exit code 4 with the error block of the line reader
// and "Fehler in " + path + "." for a line without its commas or with a "#"
// after the date; 6 with "LOG: Zu wenig Speicher."; 100 and 101 for read
// and write failures of the platform layer.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "calendar/date_value.h"
#include "data/insertion.h"
#include "data/records.h"
#include "support/text.h"

namespace jubilot {

// What the log says of a due date.
enum class LogResult : std::uint8_t { NotHandled = 0, Handled = 1, HeldBack = 2 };

// Parses the lines of a log into `table` with `mode` (AtFront: newest line
// first; AtEnd: file order); `path` names the file in messages. Sets
// runState.lineNumber to 0 first. A log without entries is an empty table.
void parseLogLines(std::vector<Text> lines, std::string_view path, InsertMode mode,
                   LogTable& table);

// Reads JUBILOT.LOG into `logEntries` with `mode`; false (table untouched)
// when the file does not exist, true after reading it.
bool readLog(InsertMode mode);

// The answer of a walk over `logEntries` from its head: the first entry
// with this address (exactly) or "!" + address, this occasion (upper-cased)
// and a date at most leadDays before nextDate (a later date always counts)
// decides: Handled, or HeldBack for the "!" form; NotHandled when none.
// Answers through an index by address and occasion, so a long log is not
// walked for every due date.
LogResult findLogEntry(std::string_view address, std::string_view occasion, DateValue nextDate,
                       std::uint16_t leadDays);

// address ", " occasion ", ", blanks up to 65 characters, the date as
// DD.MM.YYYY (DD.MM. without a year).
Text formatLogLine(std::string_view address, std::string_view occasion, DateValue date);

// Appends the line with CR LF to JUBILOT.LOG, creating it. A write that
// fails part-way leaves the log as it was (exit code 101).
void appendLogLine(std::string_view line);

// Rewrites the log from `logEntries` (read in file order): its comment
// lines first, trimmed, then every entry not older than
// settings.logKeepDays days, in the standard layout with the upper-cased
// occasion. The old log becomes JUBILLOG.BAK; the log is replaced in one
// step, so JUBILOT.LOG is never absent or half-written. Appends an empty
// line and "Log-Cut: N Log-Einträge gelöscht." to reportLines, and shows
// the same on the console unless quiet without verbose.
void cutLog();

}  // namespace jubilot
