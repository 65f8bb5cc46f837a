/*
 * Pairs each mail with its log lines: the log is opened, the mail placed, the lines appended, and
 * a failed append undoes the placement.
 */
#include "output/delivery.h"

#include <string>

#include "platform/pickup.h"
#include "state/file_names.h"
#include "support/console.h"

namespace jubilot {

void Delivery::commit(const std::optional<MailFile>& mail, std::span<const Text> logLines) {
  if (!log_.isOpen()) {
    log_.open(ownFilePath(LOG_FILE_NAME), ownFilePath(WORK_FILE_NAME),
              ownFilePath(LOG_BACKUP_NAME));
  }
  std::string lines;
  for (const Text& line : logLines) {
    lines += line.view();
    lines += "\r\n";
  }
  // Stays empty without a mail, and lives outside the try block so that the handler can see what
  // to take back.
  std::optional<platform::Placement> placed;
  if (mail) {
    placed = placeMail(*mail, appends_);
  }
  try {
    log_.append(lines);
  } catch (...) {
    // Not logged, so not sent: a later run mails the date again.
    if (placed) {
      platform::takeBack(*placed);
    }
    throw;
  }
}

void Delivery::commit(const LoggedMail& logged) {
  commit(logged.mail, {&logged.logLine, 1});
  // Reached only when the commit did not throw.
  if (!logged.shownAfter.empty()) {
    writeLine(logged.shownAfter);
    writeLine();
  }
}

}  // namespace jubilot
