// Rewriting the DAT file from the tables (/C), in one uniform layout.
//
// The new file holds, in this order: every comment line of the old file (a
// line that begins with "#" once blanks and tabs are trimmed), trimmed; then
// each macro of `macros` as an empty line and "Makro: " name " = " value;
// then each server of `servers` as an empty line and "Server: " name, each
// of its addresses as an empty line and "A: " address, with ", " alias when
// there is one, and each date entry of that address as
// "D: " occasion ", " date ", " lead days; last an empty line. The date is
// the entry's macro text when it came from a date macro, otherwise
// DD.MM.YYYY, or DD.MM. without a year; lead days are decimal. Blank lines
// and every other line of the old file are dropped.
//
// The file reads back, with the settings of the run that wrote it, into
// exactly these tables: the same records with the same fields in the same
// order. Where the layout above would not, it gives way:
//  - The reader substitutes a macro in every line after its definition, and
//    the tables hold texts as substituted already. So the macros stand above
//    the servers only as far as no written server, address or date line
//    names one of them; from the first macro that is named on, they stand
//    below the last date, where no record follows.
//  - A macro record that names a macro defined before it (in its name or
//    its value) is written as three lines, "Makro:", name " =", and the
//    value, which the reader takes as they stand.
//  - A line holds 255 bytes. A macro or date record whose line would be
//    longer goes on over the next line after its "=" or a ","; a first line
//    that is still too long, and a server or address line, drops the blanks
//    of the layout and the long kind word ("S:", "A:", "D:", name "=").
//  - The sorted reader puts a record in front of those with an equal sort
//    key (see data/insertion.h), so each run of equal keys is written in
//    reverse: it reads back in table order (the order of the old file
//    where no merge moved it), and compacting the compacted file changes
//    nothing.
// A record that no line can hold (a server name, address with alias or
// occasion made longer than 253 bytes by text macros) ends the run with
// exit code 4 before anything is written: the beginning of the record, an
// empty line and "Fehler in " + path + ": Eintrag zu lang f\x81r eine
// Zeile." (path: settings.programDir + settings.datFileName).
//
// The file is replaced in one step (platform::replaceFile): the new content
// goes to JUBILTMP.$$$, the old file becomes JUBILDAT.BAK (a hard link or a
// copy; an older backup is deleted), and the work file is renamed over the
// DAT file. A crash or a full disk leaves the old or the new DAT file
// complete under its name. Ends the run with exit code 100 when the old
// file cannot be read and 101 when a write, the backup or the rename fails;
// the DAT file is then as before and no work file is left.
#pragma once

#include <string>
#include <vector>

#include "support/text.h"

namespace jubilot {

// The lines of the compacted file, built from `oldLines` (the lines of the
// DAT file as it stands) and the tables; ends the run with exit code 4 as
// described above.
std::vector<std::string> compactedDatLines(const std::vector<Text>& oldLines);
// Those lines as the bytes of the file, each ended by CR LF.
std::string compactedDatContent(const std::vector<Text>& oldLines);

// Rewrites settings.programDir + settings.datFileName as described above. A
// DAT file that does not exist (an /ADD: run that found nothing) is written
// new, without comments and without a backup.
void compactDatFile();

}  // namespace jubilot
