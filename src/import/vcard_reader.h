// Reading vCard files (versions 2.1, 3.0 and 4.0) as address books export
// them: bytes in, cards out, nothing else touched.
//
// The reader takes what the date import needs from each card between
// "BEGIN:VCARD" and "END:VCARD" and passes over everything else (lines
// outside a card, other properties, a card nested in another). Lines end at
// CR LF, LF or CR. A line that begins with a blank or a tab continues the
// one before (folding): version 3.0 and 4.0 drop that blank, 2.1 keeps it.
// A value in ENCODING=QUOTED-PRINTABLE (2.1) continues on the next line when
// its line ends in "="; its =XX bytes are decoded. Texts are read in the
// CHARSET a property names (2.1; UTF-8 without one or for an unknown name)
// and converted to code page 437 by toCp437 (support/code_page.h), so names
// keep every letter and hold only the codes 32..255. Property and
// parameter names are compared without regard to letter case; a group in
// front of a name ("item1.EMAIL") is ignored; the backslash escapes of 3.0
// and 4.0 (\, \; \\ \n) are undone.
//
// Nothing fails: bytes that are no vCard give no card, and a damaged card
// gives what could be read of it.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "support/text.h"

namespace jubilot {

// What the import takes from one card; texts in code page 437.
struct VCard {
  Text formattedName;  // FN
  Text givenName;      // the first given name of N
  Text email;          // the preferred EMAIL (see below); empty without one
  // The first BDAY and the first ANNIVERSARY, as written (trimmed); none
  // when the card has none.
  std::optional<Text> birthday;
  std::optional<Text> anniversary;
};

// The cards of a vCard file in file order. The preferred e-mail address is
// the one with the lowest PREF=n (1..100, 4.0), where TYPE=PREF (3.0) and a
// bare PREF (2.1) count as 1, else the first one.
std::vector<VCard> readVCards(std::string_view bytes);

// The alias of the card's address: its given name, else the first word of
// its formatted name (of the part after the "," in "Muster, Hans"), without
// any ","; empty when it has neither.
Text vCardAlias(const VCard& card);

// The date of a BDAY or ANNIVERSARY value as the DAT file writes it:
// "1970-03-12", "19700312" and a date-time beginning with either give
// "12.03.1970"; "--03-12" and "--0312" give "12.03." (no year). Nothing for
// any other form (a year alone, a year and month, a text). The day itself
// is not checked: "1980-02-30" gives "30.02.1980".
std::optional<Text> vCardDateText(std::string_view value);

}  // namespace jubilot
