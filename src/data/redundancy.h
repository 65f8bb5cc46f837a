// Removing redundant servers, addresses and date entries from the sorted
// tables (/S, SW_SORT, and /C, which implies sorting).
//
// `removeRedundancies` expects `servers` as the DAT reader leaves it with
// sorting on (ascending, or descending with settings.sortInverse) and
// completed by readServerBoxes. It cleans the table in place in three passes:
//
//  1. Servers whose names are equal after folding (upperFolded: upper case,
//     Ä Ö Ü ß written AE OE UE SS) become one. Equal names stand side by
//     side in the sorted table, so each server is compared with its
//     successor; the first of them stays with its own name and box fields
//     and takes the addresses of the other by sorted insertion. When exactly
//     one of the two matched a CrossPoint box (box names are compared
//     exactly, so "MEINBOX" may match and "MeinBox" not), that one stays
//     instead, so that its mails still go out through the box.
//  2. Addresses of one server are equal when their address texts and their
//     alias texts are equal after folding. The first of equal addresses
//     stays and takes the date entries of the others by sorted insertion.
//  3. Date entries of one address are equal when their occasions are equal
//     after folding and their dates (day, month, year), lead days and macro
//     texts are the same (both without a macro, or the same text). A date
//     macro gives an origin without a year ("&TERMIN(10.03.2027)" and
//     "&TERMIN(10.03.2028)" both start on 10 March), so the macro text is
//     what tells such appointments apart. The first of equal entries stays.
//
// Addresses and date entries are compared against every earlier one of
// their list, not only with their neighbour: the sort key of an address
// runs address and alias together, and that of a date entry orders the
// occasion by its exact bytes and knows no macro text, so equal records may
// stand apart. Each pass stays at O(n log n).
//
// Console, unless settings.quiet: the line "Redundanzen werden entfernt ...",
// then one character per record compared with those before it: "s", "a"
// or "d" for a record that stays, "!" for one that goes; a server or
// address that goes shows a turning progress step (showProgress) for each
// record moved and then its "!" again (endProgress); on output that is no
// terminal neither of these, so there the "!" stands once; at the end two
// line ends.
//
// Nothing here ends the run; only memory can fail (std::bad_alloc).
#pragma once

namespace jubilot {

// Cleans `servers` as described above.
void removeRedundancies();

}  // namespace jubilot
