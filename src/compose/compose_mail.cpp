#include "compose/compose_mail.h"

#include <optional>
#include <vector>

#include "calendar/date_format.h"
#include "compose/template.h"
#include "data/cfg_file.h"
#include "data/tables.h"
#include "fido/ftn_address.h"
#include "fido/ftn_check.h"
#include "fido/nodelist_config.h"
#include "output/delivery.h"
#include "output/log_file.h"
#include "output/mail_writer.h"
#include "output/server_boxes.h"
#include "state/identity.h"
#include "support/console.h"
#include "support/strings.h"

namespace jubilot {
namespace {

constexpr std::string_view SEND_PROMPT = "Trotzdem absenden (j/n)? ";
constexpr std::string_view SENT_ANYWAY = "  Die Mail wurde trotzdem abgeschickt!";
constexpr std::string_view NOT_SENT = "  Die Mail wurde nicht abgeschickt!";
constexpr std::string_view MISMATCH_WARNING =
    "  Warnung: Adressierungsart von Adresse und Server passt nicht zusammen!";
constexpr std::string_view DEFAULT_SERVER_NAME = "XP-Default-Server";
constexpr std::string_view REMIND_FILE = "REMIND.zer";
constexpr std::string_view HELD_BACK_MARK = "!";
constexpr char REMIND_MARK = '*';

// The nodelist check of a recipient before its mail is written; the
// nodelist is open for this one check. A missing index ends the run with
// exit code 17.
FtnCheckResult checkRecipient(std::string_view address) {
  const OpenedNodelist opened(settings.xpPath);
  return checkFtnAddress(address);
}

// Asks on the console whether a mail whose recipient failed the check goes
// out all the same.
bool askBeforeSending(const FtnCheckResult& check, std::string_view address) {
  writeLine();
  for (const Text& line : checkQuestionLines(check.flags, address, check.listedName)) {
    writeLine(line);
  }
  writeLine();
  const bool yes = askYesNo(SEND_PROMPT);
  writeLine();
  return yes;
}

// The occasion of the CFG file with this (upper-cased) name; ends the run
// with exit code 12 when there is none or it has no subject.
const Occasion& findOccasion(std::string_view occasion) {
  if (const Occasion* found = occasionForMail(occasions, occasion)) {
    return *found;
  }
  fatalError(12, "Fehler: Anlass " + Text(occasion) + " nicht in CFG vorhanden.");
}

// Writes an entry of the report or the console that may hold a CR LF as
// separate lines.
void writeLines(std::string_view entry) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = entry.find("\r\n", start);
    writeLine(entry.substr(start, end - start));
    if (end == std::string_view::npos) {
      return;
    }
    start = end + 2;
  }
}

}  // namespace

std::optional<bool> sendWithoutAsking(std::uint8_t flags, CheckFailAction action, bool batch) {
  if (action == CheckFailAction::Send) {
    return true;
  }
  if (action == CheckFailAction::Query && !batch) {
    return std::nullopt;
  }
  return (flags & (PointNotListed | NodeNameDiffers)) != 0 && (flags & NodeNotListed) == 0;
}

std::vector<Text> checkQuestionLines(std::uint8_t flags, std::string_view address,
                                     std::string_view listed) {
  const Text node = addressPart(address);
  switch (decidingFlag(flags)) {
    case NodeNotListed:
      return {"Ungelistetes System: " + nodePart(address) + " (" + Text(address) + ")"};
    case PointNameDiffers:
      return {
          "Username stimmt nicht mit Pointlisteneintrag \x81"
          "berein:",
          "Jubilot:   " + Text(address), "Nodeliste: " + Text(listed) + "@" + node};
    case PointNotListed: return {"User steht nich in der Pointliste: " + Text(address)};
    case NodeNameDiffers:
      return {
          "Username stimmt nicht mit Nodelisteneintrag \x81"
          "berein (Onlineuser?):",
          "Jubilot:   " + Text(address), "Nodeliste: " + Text(listed) + "@" + node};
    default: return {};
  }
}

Text checkWarning(std::uint8_t flags, std::string_view address, std::string_view listed) {
  const Text nameLine = charString(' ', 11) + listed + "@" + addressPart(address);
  switch (decidingFlag(flags)) {
    case NodeNotListed: return "  Warnung: Ungelistetes System: " + nodePart(address);
    case PointNameDiffers:
      return "  Warnung: Username stimmt nicht mit Pointlisteneintrag \x81"
             "berein:\r\n" +
             nameLine;
    case PointNotListed: return "  Warnung: User steht nicht in der Pointliste!";
    case NodeNameDiffers:
      return "  Warnung: Username stimmt nicht mit Nodelisteneintrag \x81"
             "berein "
             "(Onlineuser?):\r\n" +
             nameLine;
    default: return {};
  }
}

std::optional<LoggedMail> composeMail(const DateEntry& entry, std::string_view address,
                                      std::string_view alias, const ServerRecord& server,
                                      bool heldBack) {
  const bool remind = !entry.occasion.empty() && entry.occasion.front() == REMIND_MARK;
  freeTextList(mailLines);

  FtnCheckResult check;
  if (!remind && settings.fidoAddressCheck && address.find('@') != std::string_view::npos &&
      isFtnAddress(address)) {
    check = checkRecipient(address);
  }
  bool send = true;
  if (check.flags != 0) {
    const std::optional<bool> decided =
        sendWithoutAsking(check.flags, settings.checkFailAction, settings.batch);
    if (heldBack && !decided.value_or(false)) {
      // Held back before and not to be sent without asking: it is not
      // asked about again while the check fails and its log line lies in
      // the lead days.
      return std::nullopt;
    }
    send = decided ? *decided : askBeforeSending(check, address);
  }

  const TimeOfDay time = timeOfDayNow();
  const Occasion& occasion = findOccasion(entry.occasion);

  MailContext context;
  context.occasion = entry.occasion.view();
  context.address = address;
  context.firstName = firstName(address);
  context.alias = alias.empty() ? context.firstName : Text(alias);
  context.origin = entry.date;
  context.next = entry.nextDate;
  context.dayCount = entry.daysSince;
  context.today = settings.today;
  context.hour = time.hour;
  context.minute = time.minute;
  context.second = time.second;
  context.boxName = server.name;
  context.pointName = server.pointName;
  context.netType = server.netType;
  buildMailBody(occasion.templateLines, context, mailLines);

  const Text logLine = formatLogLine(send ? Text(address) : Text(HELD_BACK_MARK) + address,
                                     entry.occasion, settings.today);
  const bool mismatch = !server.name.empty() && isFtnAddress(server.name) != isFtnAddress(address);
  const Text warning =
      check.flags != 0 ? checkWarning(check.flags, address, check.listedName) : Text();

  if (settings.report && !remind) {
    appendLineOrStop(reportLines,
                     Text(address) + " via " +
                         (server.name.empty() ? Text(DEFAULT_SERVER_NAME) : server.name) + ", " +
                         entry.occasion.view() + ", " + formatDate(settings.today, DateStyle::German));
    if (mismatch) {
      appendLineOrStop(reportLines, MISMATCH_WARNING);
      appendLineOrStop(reportLines, "");
    }
    if (check.flags != 0) {
      appendLineOrStop(reportLines, warning);
      appendLineOrStop(reportLines, send ? SENT_ANYWAY : NOT_SENT);
      appendLineOrStop(reportLines, "");
    }
  }
  LoggedMail logged;
  if (check.flags != 0 || mismatch) {
    writeLine();
    writeLine(address);
    if (mismatch) {
      writeLine(MISMATCH_WARNING);
    }
    if (check.flags != 0) {
      writeLines(warning);
    }
    // Shown once the mail is written, so that it never claims a mail that
    // a full disk stopped.
    logged.shownAfter = send ? SENT_ANYWAY : NOT_SENT;
  }

  // A remind mail is neither counted nor an event of the report; a mail
  // held back is an event but takes no number.
  if (!remind) {
    ++runState.reportEvents;
  }
  logged.logLine = logLine;
  if (remind) {
    logged.mail = zconnectMailFile(mailLines, REMIND_FILE, settings.userName, REMIND_MAIL_SENDER,
                                   occasion.description, "", "", ownMailBox());
  } else if (send) {
    ++runState.mailCount;
    const Text fileName = "JUB" + numberToText(runState.mailCount, 10, 5) + ".msg";
    logged.mail = boxMailFile(mailLines, fileName, address, occasion.description, server);
  }
  freeTextList(mailLines);
  return logged;
}

}  // namespace jubilot
