// What a box mail and an own mail of the program put into the box file in
// AUTOEXEC: the header lines each net type gives it, the sender, id and
// route a box makes of its fields, the serial from the clock, and what a
// failed write leaves.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calendar/calendar.h"
#include "data/tables.h"
#include "output/mail_writer.h"
#include "platform/clock.h"
#include "platform/stop.h"
#include "state/settings.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/mail_samples.h"
#include "tests/support/scripted_console.h"

namespace jubilot {
namespace {

using testing::bodyOf;
using testing::boxOf;
using testing::fidoBox;
using testing::FileSizeLimit;
using testing::headerValue;
using testing::MailFiles;
using testing::ScriptedConsole;
using testing::stopCode;

// Whether `eda` is the EDA value of the clock's moment now or of one up to
// five seconds before, in the zone in effect now.
bool isRecentClockMoment(const std::string& eda) {
  // The clock is read after the mail was built, so the mail's moment is taken to lie at this one
  // or a little before; the loop therefore steps back only, never forward.
  const MailMoment now = mailClockNow().moment;
  // Six moments are tried, 0 to 5 seconds back. A value outside that span is no match.
  for (std::int32_t back = 0; back <= 5; ++back) {
    // The UTC moment read as a local time `back` seconds ahead of UTC.
    MailMoment earlier = momentOfLocalTime(now.utcDate, now.utcTime, back, now.daylightSaving);
    // The call above was given `back` as its zone offset. The real offset must be put back before
    // the text is made, or the zone part of the EDA value would not match.
    earlier.utcOffsetSeconds = now.utcOffsetSeconds;
    if (zconnectDateText(earlier).str() == eda) {
      return true;
    }
  }
  return false;
}

// The mail bytes with the clock's values replaced: the value of the EDA
// line, which must be the clock's moment, by "<clock>", the serial in the
// MID line by "########", the time in an own mail's subject by "hh:mm:ss".
// Each must have its form first.
std::string masked(const std::string& bytes) {
  std::string out;
  // Group 1 is the value without its line end. It may be empty, so an EDA line without a value is
  // still found and then fails the clock check.
  const std::regex eda("EDA: ([^\r\n]*)\r\n");
  // `from` marks how far `bytes` has been copied. The search runs over `bytes` and not over `out`,
  // so growing `out` does not disturb the iterators.
  auto from = bytes.cbegin();
  for (std::sregex_iterator it(bytes.cbegin(), bytes.cend(), eda), end; it != end; ++it) {
    // EXPECT notes a wrong moment and lets the masking go on. ASSERT cannot stand here, as it
    // needs a function that returns void.
    EXPECT_TRUE(isRecentClockMoment((*it)[1].str())) << (*it)[1].str();
    out.append(from, (*it)[0].first);
    out += "EDA: <clock>\r\n";
    from = (*it)[0].second;
  }
  // The rest after the last EDA line; without such a line this is the whole input.
  out.append(from, bytes.cend());
  // The form of net types 2 and 40, with the serial before the "@". Exactly eight upper-case hex
  // digits are replaced; any other form stays as it is and makes the caller's comparison fail.
  out = std::regex_replace(out, std::regex("MID: [0-9A-F]{8}@"), "MID: ########@");
  // The form of net type 30, with the serial after a blank at the end of the line. $1 keeps the
  // address before it, so that is still compared.
  out = std::regex_replace(out, std::regex("(MID: [^\r\n]*) [0-9A-F]{8}\r\n"), "$1 ########\r\n");
  // The closing "h" and line end tie this to the end of an own mail's subject. Subjects without a
  // time, such as "Alles Gute", pass unchanged.
  out = std::regex_replace(out, std::regex(" um [0-2][0-9]:[0-5][0-9]:[0-6][0-9]h\r\n"),
                           " um hh:mm:ssh\r\n");
  return out;
}

// ---------------------------------------------------------------- box mails

class MailSendBox : public MailFiles {};

// The name "JUB00001.msg" is handed in but not used: a box mail of this type goes to the box's own
// file.
TEST_F(MailSendBox, NetType2GoesToTheBoxFile) {
  sendBoxMail(bodyOf({"Hallo Maria,"}), "JUB00001.msg", "maria@example.net", "Alles Gute",
              boxOf("MAILBOX", 2));
  EXPECT_EQ(autoexecFiles(), std::vector<std::string>{"MAILBOX.ips"});
  // LEN is 14: 12 characters of "Hallo Maria," and 2 for its line end; the blank line after the
  // header does not count. Net type 2 has no X_C line, and its route is empty.
  EXPECT_EQ(masked(dir.read("AUTOEXEC/MAILBOX.ips")),
            "EMP: maria@example.net\r\n"
            "ABS: hans@MAILBOX.example.com (Hans Muster)\r\n"
            "BET: Alles Gute\r\n"
            "EDA: <clock>\r\n"
            "MID: ########@hans.MAILBOX.example.com\r\n"
            "ROT: \r\n"
            "MAILER: XP  / Jubilot v2.30\r\n"
            "LEN: 14\r\n"
            "X-XP-NTP: 2\r\n"
            "X-XP-ARC:\r\n"
            "\r\n"
            "Hallo Maria,\r\n");
}

// The "@" in the recipient decides between the two forms: with it the header ends in X-XP-ARC,
// without it in X-XP-FTO and X-Charset.
TEST_F(MailSendBox, NetType30ToAPersonAndToAnEchoArea) {
  sendBoxMail(bodyOf({"Hallo"}), "JUB00001.msg", "Maria Muster@2:240/9", "Alles Gute", fidoBox());
  sendBoxMail(bodyOf({"Hallo"}), "JUB00002.msg", "GRUSS.GER", "Alles Gute", fidoBox());
  EXPECT_EQ(autoexecFiles(), std::vector<std::string>{"FIDOBOX.ips"});
  // Both mails stand in one file with nothing between them: the second EMP line follows straight
  // on the first body. The sender is user name, "@", box name, "." and point name.
  EXPECT_EQ(masked(dir.read("AUTOEXEC/FIDOBOX.ips")),
            "EMP: Maria Muster@2:240/9\r\n"
            "ABS: Hans Muster@2:240/5.7\r\n"
            "BET: Alles Gute\r\n"
            "EDA: <clock>\r\n"
            "MID: 2:240/5.7 ########\r\n"
            "ROT: \r\n"
            "MAILER: XP  / Jubilot v2.30\r\n"
            "X_C:\r\n"
            "LEN: 7\r\n"
            "X-XP-NTP: 30\r\n"
            "X-XP-ARC:\r\n"
            "\r\n"
            "Hallo\r\n"
            "EMP: GRUSS.GER\r\n"
            "ABS: Hans Muster@2:240/5.7\r\n"
            "BET: Alles Gute\r\n"
            "EDA: <clock>\r\n"
            "MID: 2:240/5.7 ########\r\n"
            "ROT: \r\n"
            "MAILER: XP  / Jubilot v2.30\r\n"
            "X_C:\r\n"
            "LEN: 7\r\n"
            "X-XP-NTP: 30\r\n"
            "X-XP-FTO: Alle\r\n"
            "X-Charset: IBMPC 2\r\n"
            "\r\n"
            "Hallo\r\n");
}

TEST_F(MailSendBox, NetType30WithoutPointName) {
  ServerRecord box = fidoBox();
  // Without a point name the dot goes too: "2:240/5", not "2:240/5.". The id follows, as it is cut
  // from the sender.
  box.pointName = "";
  sendBoxMail(bodyOf({"Hallo"}), "JUB00001.msg", "GRUSS.GER", "Alles Gute", box);
  const std::string bytes = dir.read("AUTOEXEC/FIDOBOX.ips");
  EXPECT_EQ(headerValue(bytes, "ABS: "), "Hans Muster@2:240/5");
  // headerValue gives the bare value, so the line is put together again: the pattern in masked()
  // for this form needs both "MID: " and the line end.
  EXPECT_EQ(masked("MID: " + headerValue(bytes, "MID: ") + "\r\n"), "MID: 2:240/5 ########\r\n");
}

TEST_F(MailSendBox, NetType40WithRouteAndId) {
  ServerRecord box = boxOf("UUCPBOX", 40);
  // The file is named after this field and not after the box's name, so the test sets it itself.
  box.fileName = "UUCPBOX";
  // The domain brings its own leading dot; host and domain are joined with nothing between them.
  box.domain = ".example.org";
  sendBoxMail(bodyOf({"Hallo"}), "JUB00001.msg", "maria@example.net", "Alles Gute", box);
  EXPECT_EQ(autoexecFiles(), std::vector<std::string>{"UUCPBOX.ips"});
  // Script bit 2 is not set, so the host of net type 40 is the point, "hamu". The sender, the id
  // and the route are all built from it.
  EXPECT_EQ(masked(dir.read("AUTOEXEC/UUCPBOX.ips")),
            "EMP: maria@example.net\r\n"
            "ABS: hans@hamu.example.org (Hans Muster)\r\n"
            "BET: Alles Gute\r\n"
            "EDA: <clock>\r\n"
            "MID: ########@hamu.example.org\r\n"
            "ROT: hamu.example.org!hans\r\n"
            "MAILER: XP  / Jubilot v2.30\r\n"
            "X_C:\r\n"
            "LEN: 7\r\n"
            "X-XP-NTP: 40\r\n"
            "X-XP-ARC:\r\n"
            "\r\n"
            "Hallo\r\n");
}

// Net type 3 is none of the three that get a header, so the script is not looked at, even with
// every bit set. The empty last body line still gives a line end of its own.
TEST_F(MailSendBox, NetType3IsAPlainMessageWhateverItsFlags) {
  sendBoxMail(bodyOf({"Hallo", ""}), "JUB00001.msg", "maria@example.net", "Alles Gute",
              boxOf("MAGIC", 3, 0xFF));
  EXPECT_EQ(autoexecFiles(), std::vector<std::string>{"JUB00001.msg"});
  EXPECT_EQ(dir.read("AUTOEXEC/JUB00001.msg"),
            "Empfaenger:  maria@example.net\r\n"
            "Betreff:     Alles Gute\r\n"
            "Server:      MAGIC\r\n"
            "\r\n"
            "Hallo\r\n"
            "\r\n");
}

TEST_F(MailSendBox, AnEmptyNameOrAnotherNetTypeGivesAPlainMessage) {
  struct Case {
    std::string_view name;
    std::uint8_t netType;
    std::string_view serverLine;
  };
  // An empty box name gives a plain message even with a net type that would otherwise get a
  // header, and it leaves the Server line out. With a name, types 0 and 31 keep that line.
  const Case cases[] = {
      {"", 2, ""},
      {"", 30, ""},
      {"", 40, ""},
      {"BOX", 0, "Server:      BOX\r\n"},
      {"BOX", 31, "Server:      BOX\r\n"},
  };
  for (const Case& c : cases) {
    sendBoxMail(bodyOf({"Hallo"}), "INSTALL.msg", "maria@example.net", "Alles Gute",
                boxOf(c.name, c.netType));
    EXPECT_EQ(autoexecFiles(), std::vector<std::string>{"INSTALL.msg"}) << int{c.netType};
    EXPECT_EQ(dir.read("AUTOEXEC/INSTALL.msg"),
              "Empfaenger:  maria@example.net\r\n"
              "Betreff:     Alles Gute\r\n" +
                  std::string(c.serverLine) + "\r\nHallo\r\n")
        << int{c.netType};
    // The next case uses the same name. If the file stayed, that name would be taken and the
    // message would go to a varied one.
    std::filesystem::remove(dir.file("AUTOEXEC/INSTALL.msg"));
  }
}

TEST_F(MailSendBox, ScriptBit2ChoosesTheHost) {
  struct Case {
    std::uint8_t netType;
    std::uint8_t script;
    std::string_view sender;
    std::string_view id;
    std::string_view route;
  };
  // 0xFB is every bit but bit 2 (value 4), so it must give the same as 0x00. Setting bit 2 swaps
  // the host: from box to point for net type 2, from point to box for 40.
  const Case cases[] = {
      {2, 0x00, "hans@MAILBOX.example.com (Hans Muster)", "########@hans.MAILBOX.example.com", ""},
      {2, 0xFB, "hans@MAILBOX.example.com (Hans Muster)", "########@hans.MAILBOX.example.com", ""},
      {2, 0x04, "hans@hamu.example.com (Hans Muster)", "########@hans.hamu.example.com", ""},
      {40, 0x00, "hans@hamu.example.com (Hans Muster)", "########@hamu.example.com",
       "hamu.example.com!hans"},
      {40, 0xFB, "hans@hamu.example.com (Hans Muster)", "########@hamu.example.com",
       "hamu.example.com!hans"},
      {40, 0x04, "hans@MAILBOX.example.com (Hans Muster)", "########@MAILBOX.example.com",
       "MAILBOX.example.com!hans"},
  };
  for (const Case& c : cases) {
    sendBoxMail(bodyOf({"Hallo"}), "JUB00001.msg", "maria@example.net", "Alles Gute",
                boxOf("MAILBOX", c.netType, c.script));
    const std::string bytes = masked(dir.read("AUTOEXEC/MAILBOX.ips"));
    EXPECT_EQ(headerValue(bytes, "ABS: "), c.sender) << int{c.netType} << " " << int{c.script};
    EXPECT_EQ(headerValue(bytes, "MID: "), c.id) << int{c.netType} << " " << int{c.script};
    EXPECT_EQ(headerValue(bytes, "ROT: "), c.route) << int{c.netType} << " " << int{c.script};
    // Otherwise the next case would be appended here and its header would stand behind the old
    // one.
    std::filesystem::remove(dir.file("AUTOEXEC/MAILBOX.ips"));
  }
}

TEST_F(MailSendBox, TwoMailsAppendToOneFileEachWithItsHeader) {
  // A mail from an earlier run that must stay in front, byte for byte.
  dir.write("AUTOEXEC/MAILBOX.ips", "EMP: frueher\r\n\r\n");
  sendBoxMail(bodyOf({"Erste"}), "JUB00001.msg", "maria@example.net", "Eins", boxOf("MAILBOX", 2));
  sendBoxMail(bodyOf({"Zweite"}), "JUB00002.msg", "fritz@example.net", "Zwei", boxOf("MAILBOX", 2));
  EXPECT_EQ(autoexecFiles(), std::vector<std::string>{"MAILBOX.ips"});
  const std::string bytes = dir.read("AUTOEXEC/MAILBOX.ips");
  EXPECT_EQ(masked(bytes),
            "EMP: frueher\r\n"
            "\r\n"
            "EMP: maria@example.net\r\n"
            "ABS: hans@MAILBOX.example.com (Hans Muster)\r\n"
            "BET: Eins\r\n"
            "EDA: <clock>\r\n"
            "MID: ########@hans.MAILBOX.example.com\r\n"
            "ROT: \r\n"
            "MAILER: XP  / Jubilot v2.30\r\n"
            "LEN: 7\r\n"
            "X-XP-NTP: 2\r\n"
            "X-XP-ARC:\r\n"
            "\r\n"
            "Erste\r\n"
            "EMP: fritz@example.net\r\n"
            "ABS: hans@MAILBOX.example.com (Hans Muster)\r\n"
            "BET: Zwei\r\n"
            "EDA: <clock>\r\n"
            "MID: ########@hans.MAILBOX.example.com\r\n"
            "ROT: \r\n"
            "MAILER: XP  / Jubilot v2.30\r\n"
            "LEN: 8\r\n"
            "X-XP-NTP: 2\r\n"
            "X-XP-ARC:\r\n"
            "\r\n"
            "Zweite\r\n");
  // The two ids differ: the second serial is the greater.
  const std::regex mid("MID: ([0-9A-F]{8})@");
  // The serials are read from the unmasked bytes. The old entry has no MID line, so exactly two
  // are expected.
  std::vector<std::uint32_t> serials;
  for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), mid);
       it != std::sregex_iterator(); ++it) {
    // Eight hex digits are at most FFFFFFFF, so the value fits 32 bits whatever the width of
    // unsigned long.
    serials.push_back(static_cast<std::uint32_t>(std::stoul((*it)[1].str(), nullptr, 16)));
  }
  // ASSERT, because the next lines index into the list.
  ASSERT_EQ(serials.size(), 2u);
  // Both mails may fall into the same second, and the random byte alone could then give the second
  // one a smaller number. messageSerial() lifts such a number to one above the last, so the order
  // holds in that case too.
  EXPECT_LT(serials[0], serials[1]);
  EXPECT_EQ(runState.lastMessageSerial, serials[1]);
}

TEST_F(MailSendBox, TheSerialComesFromTheTimeOfTheMail) {
  // The run's date with the local time of day of the mail, whatever the
  // EDA line's UTC moment is.
  const auto secondOfDay = [](const TimeOfDay& t) {
    // For example 13:05:09 gives (13 * 60 + 5) * 60 + 9 = 47109.
    return (t.hour * 60 + t.minute) * 60 + t.second;
  };
  // The time is read before and after sending, so the second used for the serial lies between the
  // two readings, both included.
  const unsigned before = secondOfDay(timeOfDayNow());
  sendBoxMail(bodyOf({"Hallo"}), "JUB00001.msg", "maria@example.net", "Alles Gute",
              boxOf("MAILBOX", 2));
  const unsigned after = secondOfDay(timeOfDayNow());
  const std::string bytes = dir.read("AUTOEXEC/MAILBOX.ips");
  const std::string mid = headerValue(bytes, "MID: ");
  // ASSERT, as the first eight characters are parsed as a hex number below.
  ASSERT_TRUE(std::regex_match(mid, std::regex("[0-9A-F]{8}@hans\\.MAILBOX\\.example\\.com")))
      << mid;
  const auto serial = static_cast<std::uint32_t>(std::stoul(mid.substr(0, 8), nullptr, 16));
  // Past midnight the second reading is smaller than the first, and the span between them is no
  // longer a simple count upwards.
  if (before <= after) {  // not across midnight
    bool found = false;
    for (unsigned second = before; second <= after; ++second) {
      // The date is the run's fixed date, the same that own mails show as 15.03.2026. The second
      // of the day is split again: 47109 gives 13, 785 % 60 = 5 and 9.
      const std::uint32_t clock =
          unixTime(2026, 3, 15, second / 3600, second / 60 % 60, second % 60);
      // The serial is the time with a random byte XORed in, so XOR with the right second leaves
      // just that byte, 0 to 255. This needs a serial that was not lifted above an earlier one.
      found = found || (serial ^ clock) <= 0xFFu;
    }
    EXPECT_TRUE(found) << mid;
  }
  // The value in the file and the one kept for the next mail must be the same number, or the next
  // id could repeat it.
  EXPECT_EQ(runState.lastMessageSerial, serial);
}

TEST_F(MailSendBox, AWriteThatFailsHalfWayLeavesTheBoxFileAsItWas) {
  // The old content is 100 bytes of plain filling; the test needs only its length and that it
  // comes back unchanged.
  const std::string before(100, 'a');
  dir.write("AUTOEXEC/MAILBOX.ips", before);
  ScriptedConsole console;
  {
    FileSizeLimit limit(150);
    EXPECT_EQ(stopCode([&] {
                sendBoxMail(bodyOf({"Hallo Maria,"}), "JUB00001.msg", "maria@example.net",
                            "Alles Gute", boxOf("MAILBOX", 2));
              }),
              101);
  }
  EXPECT_EQ(dir.read("AUTOEXEC/MAILBOX.ips"), before);
  // The message gives the path of the box file, not the "JUB00001.msg" handed in.
  EXPECT_EQ(console.output(), "Fehler: Schreibfehler bei " + dir.path() + "AUTOEXEC/MAILBOX.ips\n");
}

TEST_F(MailSendBox, AMissingAutoexecDirectoryStopsWithAWriteError) {
  // This removes an empty directory only, which AUTOEXEC is at this point.
  std::filesystem::remove(dir.file("AUTOEXEC"));
  ScriptedConsole console;
  // The missing directory is not made; sending stops with the same code 101 as a write that fails.
  EXPECT_EQ(stopCode([&] {
              sendBoxMail(bodyOf({"Hallo"}), "JUB00001.msg", "maria@example.net", "Alles Gute",
                          boxOf("MAILBOX", 2));
            }),
            101);
  EXPECT_EQ(console.output(), "Fehler: Schreibfehler bei " + dir.path() + "AUTOEXEC/MAILBOX.ips\n");
}

// The sender of a UUCP box: its own address where the box database has
// one, as the point program sends from it; otherwise user, host and
// domain. Other net types keep their own sender.
TEST_F(MailSendBox, AUucpBoxWithAnAddressSendsFromIt) {
  struct Case {
    std::uint8_t netType;
    std::string_view email;
    std::string_view sender;
    std::string_view id;
    std::string_view route;
  };
  // With an own address the id takes the part after its "@", while the route is still built from
  // user, host and domain. The last case shows that net type 2 does not use the address.
  const Case cases[] = {
      {40, "erika@example.org", "erika@example.org (Hans Muster)", "########@example.org",
       "hamu.example.com!hans"},
      {40, "e.m@mail.example.net", "e.m@mail.example.net (Hans Muster)",
       "########@mail.example.net", "hamu.example.com!hans"},
      {40, "", "hans@hamu.example.com (Hans Muster)", "########@hamu.example.com",
       "hamu.example.com!hans"},
      {2, "erika@example.org", "hans@MAILBOX.example.com (Hans Muster)",
       "########@hans.MAILBOX.example.com", ""},
  };
  for (const Case& c : cases) {
    // Three cases share net type 40, so the address is needed to tell them apart in a failure.
    SCOPED_TRACE(std::to_string(c.netType) + " " + std::string(c.email));
    ServerRecord box = boxOf("MAILBOX", c.netType);
    box.email = c.email;
    sendBoxMail(bodyOf({"Hallo"}), "JUB00001.msg", "maria@example.net", "Alles Gute", box);
    const std::string bytes = masked(dir.read("AUTOEXEC/MAILBOX.ips"));
    EXPECT_EQ(headerValue(bytes, "ABS: "), c.sender);
    EXPECT_EQ(headerValue(bytes, "MID: "), c.id);
    EXPECT_EQ(headerValue(bytes, "ROT: "), c.route);
    // Each case needs a fresh file, as box mails are appended to one that is there.
    std::filesystem::remove(dir.file("AUTOEXEC/MAILBOX.ips"));
  }
}

// ---------------------------------------------------------------- own mails

class MailOwn : public MailFiles {};

// The own mail of the report with the subject word "Bericht", clock values
// masked; the subject's local time must be the EDA line's moment, given
// in UTC with the zone of the clock.
std::string expectSameTime(const std::string& bytes) {
  const std::string subject = headerValue(bytes, "BET: ");
  const std::string eda = headerValue(bytes, "EDA: ");
  std::smatch m;
  // The pattern must fit the whole subject. The date is the run's fixed one, while the time comes
  // from the clock and is caught in three groups.
  EXPECT_TRUE(std::regex_match(
      subject, m, std::regex("Bericht am 15\\.03\\.2026 um ([0-9]{2}):([0-9]{2}):([0-9]{2})h")))
      << subject;
  // Four entries are the whole match and its three groups. After a failed match the list is empty,
  // and std::stoi would throw on the empty text.
  if (m.size() == 4) {
    const platform::LocalDateTime now = platform::localNow();
    const TimeOfDay time{static_cast<unsigned>(std::stoi(m[1].str())),
                         static_cast<unsigned>(std::stoi(m[2].str())),
                         static_cast<unsigned>(std::stoi(m[3].str()))};
    // The EDA line carries the clock's date and not the run's date shown in the subject, so the
    // moment is built from the clock's day.
    const DateValue clockDate = makeDate(static_cast<unsigned>(now.year),
                                         static_cast<unsigned>(now.month),
                                         static_cast<unsigned>(now.day));
    // The subject's local time is turned into UTC again: at an offset of 3600 seconds, 14:30:00
    // has to appear as 13:30:00 in the EDA line.
    EXPECT_EQ(zconnectDateText(
                  momentOfLocalTime(clockDate, time, now.utcOffsetSeconds, now.daylightSaving))
                  .str(),
              eda);
  }
  return masked(bytes);
}

constexpr std::string_view OWN_MAIL =
    "EMP: Hans Muster\r\n"
    "ABS: Jubilot@2:2426/1120.17\r\n"
    "BET: Bericht am 15.03.2026 um hh:mm:ssh\r\n"
    "EDA: <clock>\r\n"
    "MID: 2:2426/1120.17 ########\r\n"
    "ROT: \r\n"
    "MAILER: XP  / Jubilot v2.30\r\n"
    "X_C:\r\n"
    "LEN: 17\r\n"
    "X-XP-NTP: 30\r\n"
    "X-XP-FTO: \r\n"
    "X-Charset: IBMPC 2\r\n"
    "\r\n"
    "Bericht\r\n"
    "\r\n"
    "Ende\r\n";

TEST_F(MailOwn, GoesThroughTheDefaultFidoBoxFromTheProgram) {
  // Of this box only the net type reaches the mail; the sender is the program's own address.
  defaultFidoBox = fidoBox();
  sendOwnMail(bodyOf({"Bericht", "", "Ende"}), "REPORT00.zer", "Hans Muster", "Bericht");
  EXPECT_EQ(autoexecFiles(), std::vector<std::string>{"REPORT00.zer"});
  EXPECT_EQ(expectSameTime(dir.read("AUTOEXEC/REPORT00.zer")), OWN_MAIL);
}

TEST_F(MailOwn, ToAnAddressWithAt) {
  defaultFidoBox = fidoBox();
  sendOwnMail(bodyOf({"x"}), "TERMIN00.zer", "Hans Muster@2:240/5.7", "Termine");
  const std::string bytes = dir.read("AUTOEXEC/TERMIN00.zer");
  EXPECT_TRUE(
      std::regex_match(headerValue(bytes, "BET: "),
                       std::regex("Termine am 15\\.03\\.2026 um [0-9]{2}:[0-9]{2}:[0-9]{2}h")));
  // The text runs from the net type through the blank line into the body, so it also shows that no
  // X-Charset line stands between them.
  EXPECT_NE(bytes.find("X-XP-NTP: 30\r\nX-XP-ARC:\r\n\r\nx\r\n"), std::string::npos) << bytes;
  EXPECT_EQ(bytes.find("X-XP-FTO:"), std::string::npos);
}

TEST_F(MailOwn, WithoutDefaultFidoBoxGoesAsThroughABareFidoBox) {
  // Without a default box a bare record of net type 30 takes its place, which is why the same
  // expected text serves both tests.
  defaultFidoBox.reset();
  sendOwnMail(bodyOf({"Bericht", "", "Ende"}), "REPORT00.zer", "Hans Muster", "Bericht");
  EXPECT_EQ(autoexecFiles(), std::vector<std::string>{"REPORT00.zer"});
  EXPECT_EQ(expectSameTime(dir.read("AUTOEXEC/REPORT00.zer")), OWN_MAIL);
}

TEST_F(MailOwn, TakesTheNetTypeOfTheDefaultFidoBox) {
  ServerRecord box = fidoBox();
  // A net type that a Fido box would not normally have, to show that the type is read from the
  // record and not fixed at 30.
  box.netType = 2;
  defaultFidoBox = std::move(box);
  sendOwnMail({}, "INSTALL.zer", "Hans Muster", "Installation");
  const std::string bytes = dir.read("AUTOEXEC/INSTALL.zer");
  // The form of net type 2: the serial comes first, and the "@" of the sender becomes a dot.
  EXPECT_EQ(masked("MID: " + headerValue(bytes, "MID: ") + "\r\n"),
            "MID: ########@Jubilot.2:2426/1120.17\r\n");
  // An empty body gives LEN 0. Net type 2 with a recipient without "@" gets neither X-XP-ARC nor
  // X-XP-FTO, so the blank line follows at once.
  EXPECT_NE(bytes.find("MAILER: XP  / Jubilot v2.30\r\nLEN: 0\r\nX-XP-NTP: 2\r\n\r\n"),
            std::string::npos)
      << bytes;
}

}  // namespace
}  // namespace jubilot
