// The search of an ordinary mail's text for a birthday and a name day: a
// date near a word that names one. A pure function of the text and the
// date of the run; the import (import/extraction.h) offers the finds.
#pragma once

#include <string_view>
#include <vector>

#include "calendar/date_value.h"
#include "support/text.h"

namespace jubilot {

// The occasions of the finds, as the import writes them into the DAT file.
inline constexpr std::string_view BIRTHDAY = "Geburtstag";
inline constexpr std::string_view NAME_DAY = "Namenstag";

// A birthday or name day found in an ordinary mail.
struct TextFind {
  Text occasion;       // "Geburtstag" or "Namenstag"
  DateValue date = 0;  // a valid date, possibly without a year
};

// Searches a mail's text for a date (a run of at least four digits, ".",
// "-" and "/" that parseDate turns into a valid date, in a line without ">"
// among its first 20 characters) that stands up to 40 characters before
// or 120 after a birth word ("Geburt..." , "geboren", "geb.", or "geb"
// with a "Dat..." word less than 10 characters from it) or the word
// "Namenstag". Gives the finds in the order found: at most one birthday and
// one name day. Letter case is ignored for a..z and the umlauts.
std::vector<TextFind> scanFreeText(std::string_view text, DateValue today);

}  // namespace jubilot
