/*
 * Finds out from the history file whether this version has run here before, and announces a first
 * run on the console, in two mails and in the report. checkHistory leaves its answer in runState;
 * giveInstallNotice takes updateInstall from there for its wording, so it has to come second, and
 * whether it is called at all is left to the caller. Both mails are built one after the other in
 * the shared list mailLines, and one route, chosen before the first, decides what the mails and
 * the report say.
 */
#include "output/history.h"

#include <vector>

#include "calendar/date_format.h"
#include "compose/banner_lines.h"
#include "data/tables.h"
#include "output/mail_writer.h"
#include "output/server_boxes.h"
#include "output/signature_file.h"
#include "platform/appending.h"
#include "platform/reading.h"
#include "state/file_names.h"
#include "state/identity.h"
#include "state/settings.h"
#include "support/console.h"
#include "support/strings.h"
#include "support/system_name.h"

namespace jubilot {
namespace {

constexpr std::size_t INSTALL_TEXT_WIDTH = 78;

// The second line is split after \x94 because a hex escape takes in every hex digit behind it, and
// the c that follows is one.
constexpr std::string_view NOTICE_LINES[] = {
    "Diese Version von Jubilot (Jubilot v2.30) wurde zum ersten mal",
    "gestartet. Der Autor von Jubilot m\x94"
    "chte es gerne erfahren, wenn eine neue",
    "Version installiert wurde, um den Benutzer auf Updates aufmerksam machen",
    "zu k\x94nnen.",
    "Jubilot wird jetzt automatisch eine Mail an den Autor erzeugen.",
    "Diese kann in CrossPoint bearbeitet werden.",
};
constexpr std::string_view INSTALL_MAIL_FILE = "INSTALL.msg";
constexpr std::string_view INSTALL_MAIL_SUBJECT = "Installation Jubilot v2.30";
constexpr std::string_view NOTICE_MAIL_FILE = "INSTALL.zer";
constexpr std::string_view NOTICE_MAIL_SUBJECT = "Jubilot Installation";
// Spelled out, as the notice is shown; kept in step with the version.
static_assert(NOTICE_LINES[0].find(PROGRAM_TITLE) != std::string_view::npos);
static_assert(INSTALL_MAIL_SUBJECT.ends_with(PROGRAM_TITLE));
constexpr std::string_view REPORT_MAIL_MADE[] = {
    "Installations-Mail erzeugt.",
};
constexpr std::string_view REPORT_NO_MAIL[] = {
    "Installations-Mail konnte nicht erzeugt werden.",
    "Es wurde keine geeignete Serverbox gefunden.",
};
constexpr std::string_view NOTICE_MAIL_MADE[] = {
    "Es wurde eine automatische Installationsmail an den Autor erzeugt.",
};
constexpr std::string_view NOTICE_NO_MAIL[] = {
    "Eine automatische Installationsmail an den Autor konnte nicht erzeugt",
    "werden. Es wurde keine geeignete Serverbox gefunden.",
};

// The box for the mail to the maintainer and its recipient; none when
// neither default box fits.
struct InstallRoute {
  // Points into one of the default boxes, not at a copy, so that box must stay set while the route
  // is used.
  const ServerRecord* box = nullptr;
  std::string_view recipient;
};

// The Fido box wins when both would fit. Name and type must both match: "2:240/5" on a box of
// another type fails, and the search goes on with defaultBox. The colon in the prefix keeps out
// zones such as 21.
InstallRoute installRoute() {
  if (defaultFidoBox && defaultFidoBox->name.startsWith("2:") &&
      defaultFidoBox->netType == NET_TYPE_FIDO) {
    return {&*defaultFidoBox, MAINTAINER_FIDO_ADDRESS};
  }
  if (defaultBox && !defaultBox->name.empty() &&
      (defaultBox->netType == NET_TYPE_ZCONNECT || defaultBox->netType == NET_TYPE_UUCP)) {
    return {&*defaultBox, MAINTAINER_EMAIL};
  }
  return {};
}

// Starts a mail body with the banner lines and the notice text.
void startNoticeBody(const Text& text) {
  freeTextList(mailLines);
  appendBannerLines(mailLines);
  appendLineOrStop(mailLines, text);
  appendLineOrStop(mailLines, "");
}

template <std::size_t N>
void appendLines(TextList& list, const std::string_view (&lines)[N]) {
  for (const std::string_view line : lines) {
    appendLineOrStop(list, line);
  }
  appendLineOrStop(list, "");
}

}  // namespace

void checkHistory() {
  const std::string path = ownFilePath(HISTORY_FILE_NAME);
  std::vector<Text> lines;
  // An empty file that can be read counts as an older installation; a missing one leaves
  // updateInstall as it was.
  if (platform::readTextLines(path, lines) == platform::ReadStatus::Ok) {
    for (const Text& line : lines) {
      if (trimmedView(line).starts_with(PROGRAM_TITLE)) {
        // Only ever raised here, so it must be false before the call.
        runState.versionKnown = true;
      }
    }
    runState.updateInstall = !runState.versionKnown;
  }
  if (!runState.versionKnown) {
    platform::appendTextLine(
        path, Text(PROGRAM_TITLE) + ", " + formatDate(settings.today, DateStyle::German),
        ownFilePath(WORK_FILE_NAME), ownFilePath(HISTORY_BACKUP_NAME));
  }
}

Text installText(std::string_view systemName, bool update) {
  Text text = Text(PROGRAM_TITLE) + " wurde auf diesem System (" + systemName + ") " +
              (update ? "als Update installiert." : "neu installiert.");
  if (text.size() > INSTALL_TEXT_WIDTH) {
    // The search runs backwards from index 77, the 78th character: a blank there may still go, as
    // the break takes its place. With 79 characters ending in "installiert." it stops at index 66.
    const std::size_t blank = text.rfind(' ', INSTALL_TEXT_WIDTH - 1);
    if (blank != Text::npos) {
      text.erase(blank, 1);
      text.insert(blank, "\r\n");
    }
  }
  return text;
}

void giveInstallNotice() {
  const Text text = installText(operatingSystemName(), runState.updateInstall);
  writeLine();
  for (const std::string_view line : NOTICE_LINES) {
    writeLine(line);
  }
  writeLine();
  writeLine();
  writeLine();

  const InstallRoute route = installRoute();
  startNoticeBody(text);
  appendSignature(mailLines);
  if (route.box != nullptr) {
    sendBoxMail(mailLines, INSTALL_MAIL_FILE, route.recipient, INSTALL_MAIL_SUBJECT, *route.box);
    appendLines(reportLines, REPORT_MAIL_MADE);
    ++runState.mailCount;
  } else {
    appendLines(reportLines, REPORT_NO_MAIL);
  }
  ++runState.reportEvents;

  startNoticeBody(text);
  if (route.box != nullptr) {
    appendLines(mailLines, NOTICE_MAIL_MADE);
  } else {
    appendLines(mailLines, NOTICE_NO_MAIL);
  }
  ++runState.reportEvents;
  // Sent last, because it tells how the mail to the maintainer went: if writing that one stops the
  // run, no notice claims it was made.
  sendOwnMail(mailLines, NOTICE_MAIL_FILE, settings.userName, NOTICE_MAIL_SUBJECT);
  freeTextList(mailLines);
  writeLine();
  writeLine();
}

}  // namespace jubilot
