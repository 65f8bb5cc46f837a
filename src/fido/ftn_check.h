// Checking FidoNet addresses against CrossPoint's nodelist: one address
// (before its mail is written) and every address of the DAT file (the
// switches /FC0, /FC1, /FC2) with a report on the console.
//
// A check changes no file. The nodelist is opened for the whole-file check
// and closed after it; a missing nodelist index ends the run with exit code
// 17 and "Fehler: Nodelistenindex nicht gefunden" before any line of the
// report; read failures of the index and its lists end it with exit code
// 100 (fido/nodelist_index.h).
#pragma once

#include <string_view>

#include "fido/ftn_check_flags.h"

namespace jubilot {

// The flags of a mail address and the name the nodelist lists for it (the
// sysop of a node, the person of a point; empty when none was found). The
// user part and the listed name are compared whole after upper-casing (a-z
// and the umlauts). A point address (also one with point 0) is looked up
// exactly, then its node; its listed name is the point's. Without "@":
// NoMailAddress alone; with an address part that is no FTN address: NotFtn
// alone. The nodelist must be open (openNodelist); a closed one lists
// nothing.
FtnCheckResult checkFtnAddress(std::string_view address);

// The whole-file check at `level`: 1 shows errors (/FC0), 2 errors and
// warnings (/FC1), 3 everything (/FC2). Checks every server of `servers`
// as "@" + its box name and, under a server whose name is an FTN address,
// every address; prints the report, paged with its own line count, and the
// summary "<n> Adressen getestet, <n> Warnungen, <n> Fehler.".
void runFtnCheck(int level);

// runFtnCheck at settings.ftnCheckLevel (the run calls it when that is 1..3).
void runFtnCheck();

}  // namespace jubilot
