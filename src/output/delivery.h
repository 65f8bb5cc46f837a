// Committing mails with their log lines, so that a date is neither lost
// nor mailed twice when a run ends at a bad moment.
//
// A Delivery writes each (mail, log lines) pair as it is given, in that
// order: the mail into AUTOEXEC (output/mail_writer.h), then its log lines
// in one append to JUBILOT.LOG. The log is opened at the first commit,
// before anything is placed, so a log that cannot be written stops the run
// before the first mail. When the log lines cannot be written (a full
// disk), the mail is taken back and the run stops with exit code 101 and
// "Fehler: Schreibfehler bei " + the log's path; the date is then mailed
// by a later run. A run killed between a mail and its log line has sent
// that one mail, and a later run sends it once more: no other date can be
// mailed twice, and none is lost.
//
// The log and the mail files appended to stay open until close() or the
// destructor; the caller closes them before anything else rewrites the log
// (the log cut).
#pragma once

#include <optional>
#include <span>

#include "output/mail_writer.h"
#include "platform/appending.h"
#include "platform/pickup.h"
#include "support/text.h"

namespace jubilot {

// A composed mail and the log line that records it. A mail held back
// after a failed address check has no mail, only its log line.
struct LoggedMail {
  std::optional<MailFile> mail;
  Text logLine;
  // A line for the console once the commit is done (what became of a mail
  // that a warning was shown for), followed by an empty line; none when
  // empty.
  Text shownAfter;
};

class Delivery {
 public:
  Delivery() = default;
  Delivery(const Delivery&) = delete;
  Delivery& operator=(const Delivery&) = delete;

  // Places the mail, when there is one, and appends the log lines behind
  // it (see above). Stops with 100 or 101.
  void commit(const std::optional<MailFile>& mail, std::span<const Text> logLines);
  // The same for a composed mail; shows its shownAfter line then.
  void commit(const LoggedMail& logged);
  // Closes the log and the mail files; stops with 101 when that fails.
  void close() {
    appends_.close();
    log_.close();
  }

 private:
  platform::TextAppender log_;
  platform::PickupAppends appends_;
};

}  // namespace jubilot
