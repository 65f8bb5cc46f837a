// The CFG file: the occasions with the mail template of each.
//
// The file is a sequence of blocks: a header line "name = description",
// then, after blank lines or lines with "#" in the first column, a line
// "-*-", the template lines, and a closing "-*-". Between blocks blank lines
// and lines beginning with "#" (after trimming) are skipped. The markers are
// compared after trimming the right end only. Template lines are kept as they
// stand with the right end trimmed, blank lines included; lines with "#" in
// the first column are left out.
//
// Each block becomes an Occasion (name upper-cased, description trimmed) put
// at the front of the table, so the table holds the blocks in reverse file
// order and a later block of the same name is found first.
//
// The first error ends the run through lineError (without the two leading
// empty lines), showing the line number and the line:
//   4  "Fehler in " + path + "."           header without "=", or "#" in it
//   5  "Fehler in " + path + ": -*- fehlt." no opening marker, or the file
//                                          ends inside a template
//   6  "CFG: Zu wenig Speicher."          memory exhausted
// readCfgFile also ends it with 100 when the file cannot be read.
#pragma once

#include <string_view>
#include <vector>

#include "data/records.h"
#include "support/text.h"

namespace jubilot {

// Parses the lines of a CFG file into `table` (occasions added at its
// front); `path` names the file in the messages. Sets runState.lineNumber
// to 0 first.
void parseCfgLines(std::vector<Text> lines, std::string_view path, OccasionTable& table);

// Reads settings.programDir + settings.cfgFileName into `occasions`.
void readCfgFile();

// The occasion that a date of this name is mailed with: the first in
// `table` whose name is the upper-cased `name`. Nothing when there is none,
// or when that one has no description, which every mail needs as its
// subject.
const Occasion* occasionForMail(const OccasionTable& table, std::string_view name);

}  // namespace jubilot
