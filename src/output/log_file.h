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
//
// findLogEntry answers through an index of `logEntries` kept here. It is
// built on the first query and rebuilt whenever logEntriesVersion (which
// every insert into a log table and every freeLogEntries raise) shows that
// the table changed since, so it never answers for a table that is gone.
//
// Lines are appended by output/delivery.h, each with the mail it records.
#pragma once

#include <cstdint>
#include <string_view>

#include "calendar/date_value.h"
#include "data/insertion.h"
#include "data/records.h"
#include "support/text.h"

namespace jubilot {

// What the log says of a due date.
enum class LogResult : std::uint8_t { NotHandled = 0, Handled = 1, HeldBack = 2 };

// Reads JUBILOT.LOG (settings.programDir) into `logEntries` with `mode`
// (AtFront: newest line first; AtEnd: file order); false (table untouched)
// when the file does not exist, true after reading it. Sets
// runState.lineNumber to 0 first. A record may go on over the next
// significant line. A log without entries (empty, or comments and blank
// lines only) adds nothing and is no error. Dates are read with parseDate
// against settings.today; a date without a year stays without one.
// Stops with 4, 6 (see above) or 100.
bool readLog(InsertMode mode);

// The answer of a walk over `logEntries` from its head: the first entry
// with this address (exactly) or "!" + address, this occasion (upper-cased)
// and a date at most leadDays before nextDate (a later date always counts)
// decides: Handled, or HeldBack for the "!" form; NotHandled when none.
// Answers through an index by address and occasion (see above), so a long
// log is not walked for every due date; when memory for the index runs
// out, it walks the table instead. Never ends the run.
LogResult findLogEntry(std::string_view address, std::string_view occasion, DateValue nextDate,
                       std::uint16_t leadDays);

// Gives back the memory of the index behind findLogEntry; the next query
// builds it anew. The generation calls it when its walk is done.
void releaseLogIndex();

// address ", " occasion ", ", blanks up to 65 characters, the date as
// DD.MM.YYYY (DD.MM. without a year); no blanks when the first part is
// longer already. Like every Text, at most 255 bytes.
Text formatLogLine(std::string_view address, std::string_view occasion, DateValue date);

// Rewrites the log from `logEntries` (read in file order): its comment
// lines first (re-read from the file, trimmed), then every entry whose age
// (days from its date to settings.today) is at most settings.logKeepDays
// (all of them for 0; a date after today counts as young), in the standard
// layout with the upper-cased occasion; blank lines vanish. The new log is
// written as JUBILTMP.$$$, the old one kept as JUBILLOG.BAK and the work
// file renamed over the log in one step, so JUBILOT.LOG is never absent or
// half-written; a failure leaves the old log whole and stops with 101.
// Then appends an empty line and "Log-Cut: N Log-Einträge gelöscht." to
// reportLines, and shows both on the console unless quiet without verbose.
// Stops with 6 when memory runs out.
void cutLog();

}  // namespace jubilot
