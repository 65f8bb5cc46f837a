// The signature file: one signature, or several separated by "-*-" lines,
// and the random choice of one for each mail.
//
// Lines are read as template lines: the right end trimmed, leading blanks
// kept, "#" in the first column a comment, empty lines kept. When no line is
// exactly "-*-" (after the right trim) the whole file is one signature.
// Otherwise every signature stands between two "-*-" lines, the closing one
// opening the next; empty lines before the first marker are skipped, and
// lines after the last marker (an unclosed signature) are dropped.
//
// Signatures go to the end of the table in file order. Errors end the run
// through lineError (without the two leading empty lines), showing the line
// number and the line:
//   18  "Fehler in " + path + ": -*- fehlt."  text before the first marker
//   6   "SIG: Zu wenig Speicher."            memory exhausted
// readSignatures also ends it with 100 when the file cannot be read.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "data/records.h"
#include "support/text.h"

namespace jubilot {

// Parses the lines of a signature file, appending its signatures to
// `table`; `path` names the file in the messages. Gives the number of
// signatures read (at most 65535 are counted). Sets runState.lineNumber to 0
// first.
std::uint16_t parseSignatureLines(std::vector<Text> lines, std::string_view path,
                                  SignatureTable& table);

// Reads settings.programDir + settings.sigFileName into `signatureBlocks`
// and sets runState.signatureCount.
void readSignatures();

// Appends copies of the lines of one signature, drawn uniformly from the
// first runState.signatureCount blocks of `signatureBlocks`, to `body`
// (empty lines too). Does nothing when there is none. Exit code 6 when
// memory runs out ("ADD_Liste: Zu wenig Speicher.").
void appendSignature(TextList& body);

}  // namespace jubilot
