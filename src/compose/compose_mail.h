// Composing one mail: a due date entry of an address becomes a mail for
// CrossPoint's AUTOEXEC directory, a log line and the lines of the report.
//
// An occasion whose name begins with "*" makes a remind mail to the local
// user (REMIND.zer) instead of a mail to the address. A FidoNet recipient
// whose address failed the nodelist check is sent, asked about or held back
// as settings.checkFailAction says; a held-back mail is logged with "!" in
// front of its address and writes no file, and a date held back before is
// passed over silently while the check still fails.
//
// The caller commits the mail with its log line (output/delivery.h), so a
// mail that could not be written is not logged and goes out on the next
// run, and every mail before it is in its file and in the log.
//
// Ends the run with exit code 12 and "Fehler: Anlass " + occasion + " nicht
// in CFG vorhanden." when the CFG file has no such occasion (or one without
// a subject); with 17 when the nodelist index is missing while the check is
// on; with 6 when memory runs out; with 100 and 101 for read and write
// failures (a nodelist read outside its file among them).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "data/records.h"
#include "fido/ftn_check_flags.h"
#include "output/delivery.h"
#include "state/settings.h"
#include "support/text.h"

namespace jubilot {

// Composes the mail of one due date and the log line that records it, for
// the caller to commit (output/delivery.h): a remind mail, a mail through
// the server, or, for a mail held back after a failed address check, the
// log line alone. `heldBack`: the log holds a "!" line for this date within
// its lead days; such a date whose check still fails and that is not to be
// sent without asking gives nothing (none).
std::optional<LoggedMail> composeMail(const DateEntry& entry, std::string_view address,
                                      std::string_view alias, const ServerRecord& server,
                                      bool heldBack);

// Whether a mail whose recipient failed the check with `flags` (not 0) is
// sent without asking: Send always, Trash and a Query in batch mode exactly
// when the flags hold 1 or 8 but not 4. A Query outside batch mode asks,
// which this gives as none.
std::optional<bool> sendWithoutAsking(std::uint8_t flags, CheckFailAction action, bool batch);

// The texts about the deciding flag of `flags` for the recipient `address`
// with the name `listed` from the nodelist: the question asked before
// sending (its lines) and the warning of the report and the console (one
// entry; the name warnings hold a CR LF between their two lines).
std::vector<Text> checkQuestionLines(std::uint8_t flags, std::string_view address,
                                     std::string_view listed);
Text checkWarning(std::uint8_t flags, std::string_view address, std::string_view listed);

}  // namespace jubilot
