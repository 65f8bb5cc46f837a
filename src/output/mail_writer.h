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
// Every line ends with CR LF. A mail is written in one piece: when the
// write fails (a full disk), the file is left as it was before (an append
// is cut back, a new file removed) and the run stops with exit code 101
// and "Fehler: Schreibfehler bei " + path. A mail is never half written.
// While appends are held (output/held_appends.h), ZConnect mails are held
// with them; a plain message writes what is held first, as its free name is
// looked for on the disk.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "calendar/date_value.h"
#include "data/records.h"
#include "support/text.h"

namespace jubilot {

struct TimeOfDay {
  unsigned hour = 0;
  unsigned minute = 0;
  unsigned second = 0;
};

// The time of day now, from the clock. Mails carry settings.today with
// this time, so a run that passes midnight keeps its date.
TimeOfDay timeOfDayNow();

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
// X-XP-ARC, X-XP-FTO, X-Charset), an empty line and the body. X_C only for
// net types 30 and 40; X-XP-ARC for a recipient with "@"; X-XP-FTO and
// X-Charset for net type 30 and a recipient without "@". LEN is the body's
// size in bytes with CR LF line ends. Pure; header lines are not cut.
std::string zconnectMailBytes(const TextList& body, const ZConnectMail& mail, std::uint8_t netType,
                              DateValue today, const TimeOfDay& time, std::uint32_t serial);

// Appends one ZConnect mail to AUTOEXEC/fileName, creating the file, with
// the time of day now and a new serial. A failed write leaves the file as
// it was and stops the run with exit code 101.
void writeZConnectMail(const TextList& body, std::string_view fileName, std::string_view recipient,
                       std::string_view sender, std::string_view subject, std::string_view route,
                       std::string_view fidoTo, const ServerRecord& server);

// The bytes of a plain message; the "Server:" line only for a server with a
// name.
std::string plainMessageBytes(const TextList& body, std::string_view recipient,
                              std::string_view subject, const ServerRecord& server);

// Writes a plain message into a new file AUTOEXEC/fileName; while a file of
// that name exists (in any letter case), one random character of the name
// part is replaced by a random capital letter (the name part must not be
// empty). A file that appears between the test and the creation is never
// overwritten: the name is varied again. Gives the path written. A failed
// write removes the new file and stops the run with exit code 101.
Text writePlainMessage(const TextList& body, std::string_view fileName, std::string_view recipient,
                       std::string_view subject, const ServerRecord& server);

// A mail to a recipient through a server: a ZConnect mail appended to the
// box's fileName + ".IPS" for a named box of net type 2, 30 or 40 (sender,
// route and Fido recipient name made from the box fields), otherwise a
// plain message under `fileName`. Exit code 101 as for the two writers.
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
// and the EDA line carry the same time. Exit code 101 on a failed write.
void sendOwnMail(const TextList& body, std::string_view fileName, std::string_view recipient,
                 std::string_view subjectWord);

}  // namespace jubilot
