// The lines of the birthday lists that the import takes from a mail buffer
// (import/mail_kind.h names the lists): one line at a time, by the list's
// own line format. Pure functions of the line and the date of the run.
#pragma once

#include <optional>
#include <string_view>

#include "calendar/date_value.h"
#include "import/mail_kind.h"
#include "support/text.h"

namespace jubilot {

// One entry of a birthday list.
struct ListEntry {
  Text address;        // the name, "@" and the FTN address (the name alone without one)
  Text dateText;       // DD.MM.YYYY, or DD.MM. without a year
  bool isNew = false;  // marked ">" in a K.A.L.I. list
};

// Reads one line of a list of `kind` (not FreeText) by that list's rules:
// its line length, its columns, an FTN address for the Kali and Flirty
// lists, a name turned round to first name first. Gives nothing when the
// line does not fit. The date text is formatted from parseDate against
// `today` and may still name a day the calendar does not have.
std::optional<ListEntry> readListEntry(MailKind kind, std::string_view line, DateValue today);

}  // namespace jubilot
