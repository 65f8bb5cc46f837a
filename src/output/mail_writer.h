// The mail files that CrossPoint picks up from its AUTOEXEC directory.
//
// Two kinds are written into settings.xpPath + "AUTOEXEC/":
//  - ZConnect mails (boxes of net type 2, 30 and 40, and the program's own
//    mails): a header of "NAME: value" lines, an empty line and the body,
//    appended to the file, so one file collects every mail of a run and of
//    later runs until CrossPoint takes it away;
//  - plain messages (every other box): "Empfaenger:", "Betreff:" and
//    "Server:" lines, an empty line and the body, always in a new file; a
//    name that is taken is varied until it is free.
// Every line ends with CR LF. A new file gets its extension in lower case
// ("ZBOX.ips", "JUB00001.msg", "REPORT00.zer"), which is what the point
// program on Linux looks for; an existing file of any letter case is
// appended to. A mail is first made as a MailFile and then placed; it is
// placed whole or not at all (platform/pickup.h): when the write fails (a
// full disk), the directory is left as it was before and the run stops
// with exit code 101 and "Fehler: Schreibfehler bei " + path, as it does
// for an entry that is a symbolic link or not a regular file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "calendar/date_value.h"
#include "data/records.h"
#include "output/mail_clock.h"
#include "platform/pickup.h"
#include "support/text.h"

namespace jubilot {

// The serial of a new mail: the seconds since 1970 of `today` at `time`,
// its low 8 bits changed by `random` (exclusive or). The serials of one run
// rise strictly: when that value is not above runState.lastMessageSerial,
// the serial is the last one + 1, so two mails of one second never share a
// message id. Records the serial as the last one.
std::uint32_t messageSerial(DateValue today, const TimeOfDay& time, std::uint8_t random);

// The message id made from the sender by the net type: 2 "serial@user.host"
// (the sender before its first blank, its first "@" as "."), 30 the sender
// after its first "@", a blank, the serial; 40 "serial@" + the sender
// before its first blank and after its first "@"; empty for other types.
Text messageId(std::string_view sender, std::uint8_t netType, std::uint32_t serial);

// The fields of one ZConnect mail.
struct ZConnectMail {
  std::string_view recipient;  // EMP
  std::string_view sender;     // ABS
  std::string_view subject;    // BET
  std::string_view route;      // ROT
  std::string_view fidoTo;     // X-XP-FTO
};

// The bytes of one ZConnect mail: the header lines in their order and
// conditions (EMP, ABS, BET, EDA, MID, ROT, MAILER, X_C, LEN, X-XP-NTP,
// X-XP-ARC, X-XP-FTO, X-Charset), an empty line and the body. EDA is
// zconnectDateText of `moment`. X_C only for net types 30 and 40; X-XP-ARC
// for a recipient with "@"; X-XP-FTO and X-Charset for net type 30 and a
// recipient without "@". LEN is the body's size in bytes with CR LF line
// ends. Pure; header lines are not cut.
std::string zconnectMailBytes(const TextList& body, const ZConnectMail& mail, std::uint8_t netType,
                              const MailMoment& moment, std::uint32_t serial);

// One mail ready to be placed into AUTOEXEC.
struct MailFile {
  Text fileName;
  // A ZConnect file, appended to when it exists; otherwise a plain
  // message, which always gets a new file (its name varied when taken).
  bool zconnect = false;
  std::string bytes;
};

// The path of a file in AUTOEXEC, as messages name it.
std::string autoexecPath(std::string_view fileName);

// Places the mail: appends it to AUTOEXEC/fileName or creates that file;
// for a plain message, while a file of that name exists (in any letter
// case), one random character of the name part is replaced by a random
// capital letter (the name part must not be empty), and a file that
// appears between the test and the creation is never overwritten. Gives
// what was placed, so that it can be taken back. Stops with 101. A file
// appended to stays open in `appends` for the next mail to it.
platform::Placement placeMail(const MailFile& mail, platform::PickupAppends& appends);
// The same with the file closed again at once.
platform::Placement placeMail(const MailFile& mail);

// Removes what a crashed run left under the work name in AUTOEXEC.
void removePickupLeftovers();

// One ZConnect mail to AUTOEXEC/fileName, with the time of day now and a
// new serial.
MailFile zconnectMailFile(const TextList& body, std::string_view fileName,
                          std::string_view recipient, std::string_view sender,
                          std::string_view subject, std::string_view route,
                          std::string_view fidoTo, const ServerRecord& server);

// zconnectMailFile, placed at once.
void writeZConnectMail(const TextList& body, std::string_view fileName, std::string_view recipient,
                       std::string_view sender, std::string_view subject, std::string_view route,
                       std::string_view fidoTo, const ServerRecord& server);

// The bytes of a plain message; the "Server:" line only for a server with a
// name.
std::string plainMessageBytes(const TextList& body, std::string_view recipient,
                              std::string_view subject, const ServerRecord& server);

// A plain message to be placed under AUTOEXEC/fileName (varied when taken).
MailFile plainMessageFile(const TextList& body, std::string_view fileName,
                          std::string_view recipient, std::string_view subject,
                          const ServerRecord& server);

// plainMessageFile, placed at once; gives the path written.
Text writePlainMessage(const TextList& body, std::string_view fileName, std::string_view recipient,
                       std::string_view subject, const ServerRecord& server);

// A mail to a recipient through a server: a ZConnect mail for the box's
// fileName + ".ips" for a named box of net type 2, 30 or 40 (sender, route
// and Fido recipient name made from the box fields; a UUCP box with an
// e-mail address sends from that address), otherwise a plain message
// under `fileName`.
MailFile boxMailFile(const TextList& body, std::string_view fileName, std::string_view recipient,
                     std::string_view subject, const ServerRecord& server);

// boxMailFile, placed at once.
void sendBoxMail(const TextList& body, std::string_view fileName, std::string_view recipient,
                 std::string_view subject, const ServerRecord& server);

// The box of the program's own mails: defaultFidoBox, or, in a run that
// read no boxes, a FidoNet box without fields (net type 30).
const ServerRecord& ownMailBox();

// One of the program's own mails to the local user or the report board,
// through defaultFidoBox, from OWN_MAIL_SENDER, with the subject
// subjectWord + " am " DD.MM.YYYY " um " HH:MM:SS "h". A run that read no
// boxes (an /ADD: run after the first) has no defaultFidoBox; the mail then
// goes out as through a FidoNet box without fields (net type 30), which is
// what CrossPoint's missing default Fido box gives as well. The subject
// and the EDA line carry the same reading of the clock, the subject in
// local time, the EDA line in UTC.
MailFile ownMailFile(const TextList& body, std::string_view fileName, std::string_view recipient,
                     std::string_view subjectWord);

// ownMailFile, placed at once.
void sendOwnMail(const TextList& body, std::string_view fileName, std::string_view recipient,
                 std::string_view subjectWord);

}  // namespace jubilot
