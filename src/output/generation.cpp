/*
 * Walks the address tables, sorts out the dates that are due and not yet handled, and turns each
 * into a mail or a calendar row. Mails go through a Delivery during the walk, while calendar rows
 * and report lines gather in shared lists. writeReportMail and writeCalendarMail send those lists,
 * so they belong after runGeneration.
 */
#include "output/generation.h"

#include <optional>
#include <vector>

#include "calendar/calendar.h"
#include "calendar/day_number.h"
#include "compose/compose_mail.h"
#include "data/tables.h"
#include "output/calendar_frame.h"
#include "output/delivery.h"
#include "output/log_file.h"
#include "output/mail_writer.h"
#include "state/settings.h"
#include "support/console.h"
#include "support/strings.h"

namespace jubilot {
namespace {

constexpr std::string_view REPORT_HEADING = "Jubilot-Report";
constexpr std::string_view MAILS_MADE = " Mail(s) erzeugt.";
constexpr std::string_view REPORT_FILE = "REPORT00.zer";
constexpr std::string_view REPORT_SUBJECT = "Jubilot";
constexpr std::string_view CALENDAR_FILE = "TERMIN00.zer";
constexpr std::string_view CALENDAR_SUBJECT = "Jubilot Terminkalender";

// `todayNumber` is dayNumber(settings.today), worked out once for all the
// dates of a run.
// A date in the past is never due, however far back it lies.
bool isDue(const DateEntry& entry, std::int32_t todayNumber) {
  // The signed 32-bit difference keeps past dates negative. With today 21.12. and 3 lead days,
  // 24.12. gives 3 and is due, 25.12. gives 4 and is not.
  const std::int32_t days = dayNumber(entry.nextDate) - todayNumber;
  return days >= 0 && days <= entry.leadDays;
}

}  // namespace

void addCalendarRow(std::string_view occasion, DateValue nextDate, std::string_view address) {
  ++runState.calendarEntries;
  // The row loses the leading mark, but the log line keeps the address as it stands, the same form
  // that findLogEntry is given in the walk.
  appendLineOrStop(calendarLines, calendarRow(occasion, nextDate, address, settings.today));
  appendLineOrStop(calendarLogLines, formatLogLine(address, occasion, settings.today));
}

void runGeneration() {
  if (settings.report) {
    appendLineOrStop(reportLines, REPORT_HEADING);
    appendLineOrStop(reportLines, "");
  }
  {
    Delivery delivery;
    const std::int32_t todayNumber = dayNumber(settings.today);
    for (const ServerRecord& server : servers) {
      for (const AddressRecord& address : server.addresses) {
        for (const DateEntry& entry : address.dates) {
          if (!isDue(entry, todayNumber)) {
            continue;
          }
          // Only Handled skips the date. HeldBack goes on and reaches composeMail as a flag.
          const LogResult logged =
              findLogEntry(address.address, entry.occasion, entry.nextDate, entry.leadDays);
          if (logged == LogResult::Handled) {
            continue;
          }
          // Tested before composeMail, so that a calendar entry never becomes a mail to its
          // address.
          if (address.address.front() == CALENDAR_MARK) {
            addCalendarRow(entry.occasion, entry.nextDate, address.address);
          } else if (const std::optional<LoggedMail> mail =
                         composeMail(entry, address.address, address.alias, server,
                                     logged == LogResult::HeldBack)) {
            delivery.commit(*mail);
          }
        }
      }
    }
    // Closed explicitly so that a failure stops the run before the count is shown.
    delivery.close();
  }
  releaseLogIndex();
  const Text count = numberToText(runState.mailCount) + MAILS_MADE;
  // Quiet alone suppresses the line; verbose or a listing brings it back. The report below gets
  // the count either way.
  if (!settings.quiet || settings.verbose || settings.listKind != ListKind::NoList) {
    writeLine(count);
  }
  if (settings.report) {
    appendLineOrStop(reportLines, "");
    appendLineOrStop(reportLines, count);
  }
}

void writeReportMail() {
  sendOwnMail(reportLines, REPORT_FILE, settings.reportBoard, REPORT_SUBJECT);
}

void writeCalendarMail() {
  // The foot must be in the list before ownMailFile builds the mail from it. A second call would
  // add a second foot.
  appendLineOrStop(calendarLines, calendarFootLine());
  std::vector<Text> logLines;
  for (const TextLine& line : calendarLogLines) {
    logLines.push_back(line.text);
  }
  Delivery delivery;
  delivery.commit(ownMailFile(calendarLines, CALENDAR_FILE, settings.userName, CALENDAR_SUBJECT),
                  logLines);
  delivery.close();
  // Freed only after the commit and close have succeeded, as a stop in either leaves this line
  // unreached.
  freeTextList(calendarLogLines);
}

}  // namespace jubilot
