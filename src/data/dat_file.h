// The DAT file: the user's servers, addresses, dates and text macros.
//
// Records begin a significant line with a kind word and ":", compared after
// upper-casing: "MAKRO"/"M" (name = value), "SERVER"/"S" (box name, may be
// empty), "ADRESSE"/"A" (address, optionally "," and alias) and "DATUM"/"D"
// (occasion "," date "," lead days). They nest by position: addresses belong
// to the last server, dates to the last address; macros may stand anywhere
// and take effect from the line after their definition. A date is a plain
// date (digits and . - /, the year may be left out) or a date macro
// beginning with "&" (calendar/date_macros.h).
//
// Reading fills the global `servers` (addresses and dates under them) and
// appends to `macros`. Servers, addresses and dates go in at the end, or
// sorted ascending with settings.sort, descending with sort and
// settings.sortInverse too. Each entry gets its `nextDate` (first
// occurrence not before settings.today; for a plain date nextOccurrence of
// calendar.h, so 29 February comes back on 28 February of a common year),
// `daysSince` (days from the date to it; -1 without a year) and `leadDays`,
// 0..65535 ("-0" and a lone "-" are 0). A lead time above a non-zero
// settings.logKeepDays raises it. Unless settings.quiet, the reader writes
// "Daten werden eingelesen ...", one character per record (S, A, D, M) and
// two line ends; with settings.info then the log holding time. Warnings
// (lineWarning) leave the reading going: a date in the past (macros) or in
// the future (plain dates), a date whose occasion the CFG file (read
// before, `occasions`) lacks or has without a description (": Anlass " +
// occasion + " nicht in CFG vorhanden."; not for calendar entries, whose
// address begins with "*"), and, after the last line, a file that looks
// like UTF-8 (data/line_reader.h).
//
// The first fault ends the run through lineError, led by two empty lines and
// showing the line number and the line; the message is "Fehler in " + path
// + a tail, with the exit code:
//   4   "."                       a syntax error; also the date macro errors,
//                                 with their own tails (date_macros.h; 10 for
//                                 a macro date with characters other than
//                                 digits and . - /)
//   7   ": kein Servereintrag."   a record before the first server
//   8   ": kein Adresseintrag."   no address, or a date under no address
//   9   ": kein Dateneintrag."    an unknown record under an address, or a
//                                 date record without occasion, date or lead
//   9   ": Vorlauftage ungültig." lead days below 0 or above 65535
//   9   ": Adresse und Anlass zu lang für das Log."
//                                 a date whose address and occasion make a
//                                 longer log line than the log can hold
//                                 (fitsLogLine)
//   10  ": Datum ungültig."       a date with other characters than digits and
//                                 . - /, or one the calendar does not have (a
//                                 date macro falling on 29 February of a leap
//                                 year is accepted, though its origin is that
//                                 day without a year)
//   11  ": kein Makroeintrag."    a macro without "$" name or value
// When memory runs out, the tables read so far are given back and the run
// ends with exit code 6 and "DAT/SERV: Zu wenig Speicher.", "DAT/ADR: ...",
// "DAT/DAT: ..." or "CFG: ..." (servers, addresses, dates, macros).
// readDatFile also ends it with 100 when the file cannot be read, or is
// missing outside an /ADD: run (the import creates the file, so there a
// missing file reads as an empty one).
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "support/text.h"

namespace jubilot {

// A log line (output/log_file.h) is the address, ", ", the occasion, ", ",
// blanks up to column 65 and the date of the run in 10 characters, with a
// "!" in front when the mail was held back. Such a line of every entry must
// be read back whole, so address and occasion together have at most 240
// bytes.
constexpr std::size_t MAX_LOGGED_LENGTH = Text::MAX_LENGTH - 15;
inline bool fitsLogLine(std::string_view address, std::string_view occasion) {
  return address.size() + occasion.size() <= MAX_LOGGED_LENGTH;
}

// Reads the lines of a DAT file into `servers` and `macros`, with the
// progress output, warnings and errors described above; `path` names the
// file in the messages. Sets runState.lineNumber to 0 first.
void parseDatLines(std::vector<Text> lines, std::string_view path);

// Reads settings.programDir + settings.datFileName the same way.
void readDatFile();

}  // namespace jubilot
