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
// and every other line of the old file are dropped. The file reads back
// into the same tables.
//
// Records whose sort keys are equal but which are not the same (an
// appointment "&TERMIN(10.03.2027)" beside "&TERMIN(10.03.2028)") stand in
// the tables newest first, in the reverse of their file order. They are
// written in one fixed order instead (macro text, or folded address and
// alias, in the direction of the sort), so that compacting the compacted
// file changes nothing.
//
// A line may hold 255 bytes. A record whose line would be longer is written
// so that it still reads back whole: a macro or date record goes on over
// the next line after its "=" or a ",", a server or address record drops
// the blanks of the layout and the long kind word.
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
// DAT file as it stands) and the tables.
std::vector<std::string> compactedDatLines(const std::vector<Text>& oldLines);

// Rewrites settings.programDir + settings.datFileName as described above. A
// DAT file that does not exist (an /ADD: run that found nothing) is written
// new, without comments and without a backup.
void compactDatFile();

}  // namespace jubilot
