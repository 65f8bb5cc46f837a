// Importing birthdays and name days from a received mail buffer.
//
// importBuffer (the run's /ADD: step) reads the buffer settings.addBufferFile
// mail by mail (import/buffer_reader.h) and appends what it finds to the DAT
// file settings.programDir + settings.datFileName, creating it when it is
// not there. A mail is one of three birthday lists (import/mail_kind.h),
// from which every entry that fits the list's line format is taken, or an
// ordinary mail, whose text is searched for at most one birthday and one
// name day near a date (import/list_entry.h, import/free_text.h). Nothing
// is read from the DAT file and nothing is looked up: every run appends what
// it finds.
//
// Unless settings.batch, the user confirms or corrects the server and the
// lead days of a list, and every field of a find in an ordinary mail, with
// editField (import/field_editor.h); a K.A.L.I. list first asks whether
// only the entries marked new are wanted.
//
// Records go to the DAT file as "Server: " + server, "A: " + address and
// "D: " + occasion + ", " + date + ", " + lead days, each block between
// empty lines, lines ending in CR LF. A list goes in as one piece after its
// last entry, a find in ordinary text at once; a write that fails (a full
// disk) leaves the file as it was before that piece and stops the run with
// exit code 101. Before the first piece of a run, a DAT file whose last
// line has no line end gets one, and one that holds a Ctrl-Z is rewritten
// without it, the old file kept as JUBILDAT.BAK (platform::appendTextLine;
// 100 when it cannot be read).
//
// The buffer comes from outside, so no record is written that the DAT
// reader would refuse or read otherwise: a record holds only the characters
// 32..255 that the editor takes from the keyboard, a server no "#", an
// occasion no ",", lead days only digits; the address must not be empty
// before its first ",", nor the occasion or the lead days; the date must be
// one the calendar has; address and occasion must fit a log line together
// (data/dat_file.h, fitsLogLine). Such a find is not written; the console
// says why and the import goes on with the next one:
//   "Unzulässige Zeichen, nicht eingetragen."
//   "Angaben unvollständig, nicht eingetragen."
//   "Datum ungültig, nicht eingetragen: " + address + " " + date text
//   "Adresse und Anlaß zu lang, nicht eingetragen."
// Texts with characters that cannot be stored are not shown on the console
// or offered for editing. The buffer reader's stops end the import as well.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/date_value.h"
#include "import/free_text.h"
#include "import/list_entry.h"
#include "import/mail_kind.h"
#include "support/text.h"

namespace jubilot {

// A date entry as the import appends it to the DAT file.
struct ImportEntry {
  Text server;
  Text address;
  Text occasion;
  Text dateText;
  Text leadDays;
};

enum class EntryFault {
  None,
  Characters,   // a character outside 32..255, "#" in the server, "," in the
                // occasion, lead days other than digits
  Incomplete,   // no address before the first ",", no occasion or no lead days
  InvalidDate,  // a date text the DAT reader would refuse
  TooLong,      // address and occasion too long for a log line together
};

// Why the entry must not be written, tested in the order of the values.
EntryFault entryFault(const ImportEntry& entry, DateValue today);

// The records as the import writes them: "Server: " + server, "A: " +
// address, "D: " + occasion + ", " + date text + ", " + lead days.
std::string serverRecord(const Text& server);
std::string addressRecord(const Text& address);
std::string dateRecord(const ImportEntry& entry);

// Writes the console line that says why `entry` is not written (see above)
// and gives true; gives false, writing nothing, when it may be written.
bool reportFault(const ImportEntry& entry);

// Appends the lines, each with CR LF, to the DAT file in one piece, as
// described above; `endChecked` is false before the first piece of a run
// and true after it.
void appendToDat(bool& endChecked, const std::vector<std::string>& lines);

// Runs the import over the whole buffer (see above).
void importBuffer();

}  // namespace jubilot
