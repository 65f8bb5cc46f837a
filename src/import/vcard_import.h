// Importing birthdays and anniversaries from a vCard file (/VCF:).
//
// importVCardFile (the run's /VCF: step) reads settings.vcfFile
// (import/vcard_reader.h) and turns every card into date entries of the DAT
// file: its BDAY into one of the occasion "Geburtstag", its ANNIVERSARY
// into one of "Hochzeitstag", each with the lead days 2, under the address
// record "A: " + the card's preferred e-mail address + ", " + its alias
// (vCardAlias; "A: " + address alone without one). All go under one server
// record "Server: " + settings.vcfServer, as the run's only piece. When the
// INI file names no server, the user is asked for it once with the line
// editor of /ADD: (the configure step has already stopped a batch run,
// exit code 20).
//
// A card without a date is passed over; one without an e-mail address, and
// a date that is not one of the forms of vCardDateText or not a day of the
// calendar, is not written, with one line that names it:
//   "Keine E-Mail-Adresse, nicht eingetragen: " + the card's name
//   "Datum ungültig, nicht eingetragen: " + address + " " + the date
// An entry that the DAT file already holds (the same folded address, the
// same occasion in upper case and the same date, looked up in `servers`,
// which the run has read) or that an earlier card of the file gave is not
// written again, so that a second import of a file adds nothing. What is
// written follows every rule of the /ADD: import (import/extraction.h:
// entryFault with its lines, appendToDat): the DAT reader takes all of it,
// it goes in as one piece, and a full disk leaves the file as it was and
// stops the run with exit code 101. Each entry written shows as address,
// blank and date text; the import ends with an empty line, the count,
// " Termine in ", settings.datFileName, " eingetragen." and an empty line.
//
// A vCard file that is missing here ends the run with exit code 1, one that
// cannot be read with 100.
#pragma once

#include <string_view>

#include "support/text.h"

namespace jubilot {

// The message for a vCard file that is not there, exit code 1.
Text missingVCardFileMessage(std::string_view path);

// Runs the import (see above).
void importVCardFile();

}  // namespace jubilot
