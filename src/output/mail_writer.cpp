// Building the mail files and handing them to the file layer in one piece.
#include "output/mail_writer.h"

#include <string>

#include "calendar/calendar.h"
#include "calendar/date_format.h"
#include "data/tables.h"
#include "output/server_boxes.h"
#include "platform/paths.h"
#include "platform/pickup.h"
#include "platform/system.h"
#include "state/identity.h"
#include "state/settings.h"
#include "support/console.h"
#include "support/strings.h"

namespace jubilot {
namespace {

constexpr std::string_view CRLF = "\r\n";
// Put straight behind the CrossPoint directory, so that setting must end in a slash.
constexpr std::string_view AUTOEXEC_DIR = "AUTOEXEC/";

// The name brings its own colon and blank. An empty value therefore leaves "ROT: " with a blank
// but "X-XP-ARC:" without one.
void addLine(std::string& out, std::string_view name, std::string_view value) {
  out += name;
  out += value;
  out += CRLF;
}

// The last line gets its line end too. The LEN value is summed by the same rule, so a change here
// must be made there as well.
void addBody(std::string& out, const TextList& body) {
  for (const TextLine& line : body) {
    out += line.text.view();
    out += CRLF;
  }
}

// A name in AUTOEXEC that the point program does not take.
constexpr std::string_view WORK_NAME = "JUBILTMP.$$$";

// The text before the first blank, or all of it.
std::string_view beforeBlank(std::string_view text) {
  return text.substr(0, text.find(' '));
}

// The text after the first "@", or all of it when there is none.
std::string_view afterAt(std::string_view text) {
  const std::size_t at = text.find('@');
  return at == std::string_view::npos ? text : text.substr(at + 1);
}

MailFile zconnectFile(const TextList& body, std::string_view fileName, const ZConnectMail& mail,
                      const ServerRecord& server, const MailClock& clock) {
  // A number from 0 to 255, so the cast loses nothing.
  const auto random = static_cast<std::uint8_t>(platform::randomBelow(256));
  // This moves the run's last serial on, so a mail that is built but not placed still uses up a
  // number.
  const std::uint32_t serial = messageSerial(settings.today, clock.local, random);
  return MailFile{Text(fileName), true,
                  zconnectMailBytes(body, mail, server.netType, clock.moment, serial)};
}

}  // namespace

std::string autoexecPath(std::string_view fileName) {
  return concat({settings.xpPath, AUTOEXEC_DIR, fileName});
}

// For a single mail: the file is opened, written and closed within this call. A run with several
// mails passes its own PickupAppends to keep the file open between them.
platform::Placement placeMail(const MailFile& mail) {
  platform::PickupAppends appends;
  const platform::Placement placed = placeMail(mail, appends);
  appends.close();
  return placed;
}

platform::Placement placeMail(const MailFile& mail, platform::PickupAppends& appends) {
  const std::string work = autoexecPath(WORK_NAME);
  if (mail.zconnect) {
    const std::string path = autoexecPath(mail.fileName);
    // Either step may find the other's case: append gives nothing when there is no file to add to,
    // and creating gives nothing when the name has come into use. The loop repeats until one of
    // them succeeds.
    for (;;) {
      if (auto placed = appends.append(path, mail.bytes)) {
        return *placed;
      }
      // An empty buffer after a power cut is passed over by the point
      // program, so it is not waited for.
      if (auto placed = platform::createPickupFile(path, mail.bytes, work,
                                                   platform::Durability::Cached)) {
        return *placed;
      }
      // Made by someone else since the look: appended to after all.
    }
  }
  // Only the name is varied; the path is built anew each time, so a long
  // CrossPoint directory never cuts it.
  Text name = mail.fileName;
  // There is no limit on the tries. The existing file is never written to; only the new message
  // changes its name.
  for (;;) {
    std::string path = autoexecPath(name);
    while (fileExists(path)) {
      varyFileName(name);
      path = autoexecPath(name);
    }
    // A file that appeared since the test is left alone: vary again.
    // An empty message would stay for good, so it reaches the disk first.
    if (auto placed = platform::createPickupFile(path, mail.bytes, work,
                                                 platform::Durability::Flushed)) {
      return *placed;
    }
    varyFileName(name);
  }
}

// Finished mails have other names and stay. A missing work file or a missing AUTOEXEC is no error.
void removePickupLeftovers() {
  platform::removeFile(autoexecPath(WORK_NAME));
}

// The random byte changes only the low eight bits, so the serial stays within 255 of the time.
std::uint32_t messageSerial(DateValue today, const TimeOfDay& time, std::uint8_t random) {
  std::uint32_t serial =
      unixTime(yearOf(today), monthOf(today), dayOf(today), time.hour, time.minute, time.second) ^
      random;
  // Keeps the serials of a run rising: after 1000, a computed 990 becomes 1001. This also covers a
  // run past midnight, where the time starts again at 0 while `today` stays the same.
  if (serial <= runState.lastMessageSerial) {
    serial = runState.lastMessageSerial + 1;
  }
  runState.lastMessageSerial = serial;
  return serial;
}

Text messageId(std::string_view sender, std::uint8_t netType, std::uint32_t serial) {
  const Text hex = hexText(serial);
  switch (netType) {
    case NET_TYPE_ZCONNECT: {
      Text user(beforeBlank(sender));
      const std::size_t at = user.find('@');
      if (at != Text::npos) {
        user[at] = '.';
      }
      return hex + "@" + user;
    }
    // Not cut at the blank first, since a Fido user name may hold one: "Hans Muster@2:240/5.7"
    // gives "2:240/5.7".
    case NET_TYPE_FIDO: return Text(afterAt(sender)) + " " + hex;
    // The cut at the blank drops the real name in brackets, then only host and domain are kept.
    case NET_TYPE_UUCP: return hex + "@" + afterAt(beforeBlank(sender));
    default: return Text();
  }
}

std::string zconnectMailBytes(const TextList& body, const ZConnectMail& mail, std::uint8_t netType,
                              const MailMoment& moment, std::uint32_t serial) {
  // LEN counts the body with its line ends, without the header and the blank line. It must be
  // known before the header is written.
  std::size_t length = 0;
  for (const TextLine& line : body) {
    length += line.text.size() + CRLF.size();
  }
  const Text date = zconnectDateText(moment);
  const bool toPerson = mail.recipient.find('@') != std::string_view::npos;

  // The sender is counted twice below because it goes into the ABS line and, in part, into the MID
  // line.
  std::string out;
  // The header lines and their values, then the body: one allocation.
  out.reserve(256 + mail.recipient.size() + 2 * mail.sender.size() + mail.subject.size() +
              mail.route.size() + mail.fidoTo.size() + length);
  addLine(out, "EMP: ", mail.recipient);
  addLine(out, "ABS: ", mail.sender);
  addLine(out, "BET: ", mail.subject);
  addLine(out, "EDA: ", date);
  addLine(out, "MID: ", messageId(mail.sender, netType, serial));
  addLine(out, "ROT: ", mail.route);
  addLine(out, "MAILER: XP  / ", PROGRAM_TITLE);
  if (netType == NET_TYPE_FIDO || netType == NET_TYPE_UUCP) {
    addLine(out, "X_C:", "");
  }
  addLine(out, "LEN: ", std::to_string(length));
  addLine(out, "X-XP-NTP: ", std::to_string(netType));
  // The "@" is looked at first, so a Fido mail to a person gets no X-XP-FTO. For net types 2 and
  // 40 without an "@" neither branch applies.
  if (toPerson) {
    addLine(out, "X-XP-ARC:", "");
  } else if (netType == NET_TYPE_FIDO) {
    addLine(out, "X-XP-FTO: ", mail.fidoTo);
    addLine(out, "X-Charset: IBMPC 2", "");
  }
  out += CRLF;
  addBody(out, body);
  return out;
}

MailFile zconnectMailFile(const TextList& body, std::string_view fileName,
                          std::string_view recipient, std::string_view sender,
                          std::string_view subject, std::string_view route,
                          std::string_view fidoTo, const ServerRecord& server) {
  return zconnectFile(body, fileName, {recipient, sender, subject, route, fidoTo}, server,
                      mailClockNow());
}

void writeZConnectMail(const TextList& body, std::string_view fileName, std::string_view recipient,
                       std::string_view sender, std::string_view subject, std::string_view route,
                       std::string_view fidoTo, const ServerRecord& server) {
  placeMail(zconnectMailFile(body, fileName, recipient, sender, subject, route, fidoTo, server));
}

std::string plainMessageBytes(const TextList& body, std::string_view recipient,
                              std::string_view subject, const ServerRecord& server) {
  std::string out;
  addLine(out, "Empfaenger:  ", recipient);
  addLine(out, "Betreff:     ", subject);
  // A box without a name leaves the whole line out, not just its value.
  if (!server.name.empty()) {
    addLine(out, "Server:      ", server.name);
  }
  out += CRLF;
  addBody(out, body);
  return out;
}

MailFile plainMessageFile(const TextList& body, std::string_view fileName,
                          std::string_view recipient, std::string_view subject,
                          const ServerRecord& server) {
  return MailFile{Text(fileName), false, plainMessageBytes(body, recipient, subject, server)};
}

Text writePlainMessage(const TextList& body, std::string_view fileName, std::string_view recipient,
                       std::string_view subject, const ServerRecord& server) {
  const platform::Placement placed =
      placeMail(plainMessageFile(body, fileName, recipient, subject, server));
  // The name may have been varied, so it is taken from the placed file and put behind the
  // directory as set. Without a slash, rfind gives npos, and npos + 1 is 0: the whole text is the
  // name.
  return Text(autoexecPath(placed.real.substr(placed.real.rfind('/') + 1)));
}

MailFile boxMailFile(const TextList& body, std::string_view fileName, std::string_view recipient,
                     std::string_view subject, const ServerRecord& server) {
  const std::uint8_t type = server.netType;
  // These three types are the ones messageId() can make an id for; everything else becomes a plain
  // message under the given file name.
  if (server.name.empty() ||
      (type != NET_TYPE_ZCONNECT && type != NET_TYPE_FIDO && type != NET_TYPE_UUCP)) {
    return plainMessageFile(body, fileName, recipient, subject, server);
  }
  const bool scriptBit = (server.script & 4) != 0;
  Text sender = server.userName + "@";
  Text route;
  Text fidoTo;
  // Here the box's name is the node address: "Hans Muster@" + "2:240/5" + "." + "7".
  if (type == NET_TYPE_FIDO) {
    sender += server.name;
    if (!server.pointName.empty()) {
      sender += "." + server.pointName;
    }
    fidoTo = "Alle";
  } else {
    // The host: for net type 2 the box, for 40 the point; bit 2 of the
    // script swaps the two.
    const bool pointHost = type == NET_TYPE_ZCONNECT ? scriptBit : !scriptBit;
    const Text& host = pointHost ? server.pointName : server.name;
    if (type == NET_TYPE_UUCP && !server.email.empty()) {
      // The box's own address, as the point program itself sends from it.
      sender = server.email;
    } else {
      sender += host + server.domain;
    }
    // The blank before the bracket matters: messageId() cuts the sender there.
    sender += " (" + server.realName + ")";
    // The route keeps user, host and domain even when the sender is the box's own address.
    if (type == NET_TYPE_UUCP) {
      route = host + server.domain + "!" + server.userName;
    }
  }
  // `fileName` is not used on this path: mails to one box share one file, named after the box.
  return zconnectMailFile(body, server.fileName + ".ips", recipient, sender, subject, route,
                          fidoTo, server);
}

void sendBoxMail(const TextList& body, std::string_view fileName, std::string_view recipient,
                 std::string_view subject, const ServerRecord& server) {
  placeMail(boxMailFile(body, fileName, recipient, subject, server));
}

const ServerRecord& ownMailBox() {
  // Made once and kept to the end of the program, so the returned reference stays valid. A
  // reference to the default box holds only until that is set anew.
  static const ServerRecord bare = [] {
    ServerRecord record;
    record.netType = NET_TYPE_FIDO;
    return record;
  }();
  return defaultFidoBox ? *defaultFidoBox : bare;
}

MailFile ownMailFile(const TextList& body, std::string_view fileName, std::string_view recipient,
                     std::string_view subjectWord) {
  // Read once here rather than in zconnectMailFile(), which would take a second reading.
  const MailClock clock = mailClockNow();
  const TimeOfDay& time = clock.local;
  // The date is the run's date, the time that of the clock, for example "Bericht am 15.03.2026 um
  // 14:30:00h".
  const Text subject = Text(subjectWord) + " am " + formatDate(settings.today, DateStyle::German) +
                       " um " + formatTime(time.hour, time.minute, time.second) + "h";
  // The subject and the EDA line carry the same reading of the clock.
  return zconnectFile(body, fileName, {recipient, OWN_MAIL_SENDER, subject, "", ""}, ownMailBox(),
                      clock);
}

void sendOwnMail(const TextList& body, std::string_view fileName, std::string_view recipient,
                 std::string_view subjectWord) {
  placeMail(ownMailFile(body, fileName, recipient, subjectWord));
}

}  // namespace jubilot
