#include "output/mail_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calendar/calendar.h"
#include "data/tables.h"
#include "platform/clock.h"
#include "platform/stop.h"
#include "state/settings.h"
#include "support/strings.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/fresh_run.h"
#include "tests/support/scoped_temp_dir.h"
#include "tests/support/scripted_console.h"

namespace jubilot {
namespace {

using testing::FileSizeLimit;
using testing::FreshRunTest;
using testing::ScopedTempDir;
using testing::ScriptedConsole;
using testing::stopCode;

TextList bodyOf(std::initializer_list<std::string_view> lines) {
  TextList body;
  for (std::string_view line : lines) {
    body.push_back(newTextLine(line));
  }
  return body;
}

ServerRecord boxOf(std::string_view name, std::uint8_t netType, std::uint8_t script = 0) {
  ServerRecord box = newServer(name);
  box.userName = "hans";
  box.fileName = "MAILBOX";
  box.realName = "Hans Muster";
  box.pointName = "hamu";
  box.domain = ".example.com";
  box.netType = netType;
  box.script = script;
  return box;
}

// A FidoNet box as CrossPoint keeps it: the boss node as box name, the
// point number as point name.
ServerRecord fidoBox() {
  ServerRecord box = newServer("2:240/5");
  box.userName = "Hans Muster";
  box.fileName = "FIDOBOX";
  box.realName = "Hans Muster";
  box.pointName = "7";
  box.netType = 30;
  return box;
}

// The value of the first header line that begins with `name`, or "<none>".
std::string headerValue(const std::string& bytes, const std::string& name) {
  std::size_t at = 0;
  if (bytes.compare(0, name.size(), name) != 0) {
    at = bytes.find("\r\n" + name);
    if (at == std::string::npos) {
      return "<none>";
    }
    at += 2;
  }
  at += name.size();
  return bytes.substr(at, bytes.find("\r\n", at) - at);
}

// Whether `eda` is the EDA value of the clock's moment now or of one up to
// five seconds before, in the zone in effect now.
bool isRecentClockMoment(const std::string& eda) {
  const MailMoment now = mailClockNow().moment;
  for (std::int32_t back = 0; back <= 5; ++back) {
    // The UTC moment read as a local time `back` seconds ahead of UTC.
    MailMoment earlier = momentOfLocalTime(now.utcDate, now.utcTime, back, now.daylightSaving);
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
  const std::regex eda("EDA: ([^\r\n]*)\r\n");
  auto from = bytes.cbegin();
  for (std::sregex_iterator it(bytes.cbegin(), bytes.cend(), eda), end; it != end; ++it) {
    EXPECT_TRUE(isRecentClockMoment((*it)[1].str())) << (*it)[1].str();
    out.append(from, (*it)[0].first);
    out += "EDA: <clock>\r\n";
    from = (*it)[0].second;
  }
  out.append(from, bytes.cend());
  out = std::regex_replace(out, std::regex("MID: [0-9A-F]{8}@"), "MID: ########@");
  out = std::regex_replace(out, std::regex("(MID: [^\r\n]*) [0-9A-F]{8}\r\n"), "$1 ########\r\n");
  out = std::regex_replace(out, std::regex(" um [0-2][0-9]:[0-5][0-9]:[0-6][0-9]h\r\n"),
                           " um hh:mm:ssh\r\n");
  return out;
}

// ---------------------------------------------------------------- serials

class MailSerial : public FreshRunTest {};

TEST_F(MailSerial, IsTheClockInSecondsWithTheLowByteChanged) {
  const DateValue today = makeDate(2026, 3, 15);
  EXPECT_EQ(messageSerial(today, {12, 0, 0}, 0x00), 0x69B69F40u);
  EXPECT_EQ(runState.lastMessageSerial, 0x69B69F40u);
  resetSettings();
  EXPECT_EQ(messageSerial(today, {12, 0, 0}, 0xFF), 0x69B69FBFu);
  resetSettings();
  EXPECT_EQ(messageSerial(makeDate(1998, 12, 24), {18, 30, 5}, 0x00), 0x3682882Du);
}

TEST_F(MailSerial, RisesStrictlyWithinARun) {
  const DateValue today = makeDate(2026, 3, 15);
  struct Case {
    TimeOfDay time;
    std::uint8_t random;
    std::uint32_t serial;
  };
  const Case cases[] = {
      {{12, 0, 0}, 0xC8, 0x69B69F88u},  // the clock's value
      {{12, 0, 0}, 0x0A, 0x69B69F89u},  // same second, smaller random byte
      {{12, 0, 0}, 0xC8, 0x69B69F8Au},  // the same value again
      {{12, 0, 0}, 0xFF, 0x69B69FBFu},  // greater again: the clock's value
      {{12, 0, 1}, 0x00, 0x69B69FC0u},  // the next second is still below
      {{11, 0, 0}, 0x00, 0x69B69FC1u},  // the clock went back
      {{12, 5, 0}, 0x00, 0x69B6A06Cu},  // far enough ahead
  };
  for (const Case& c : cases) {
    EXPECT_EQ(messageSerial(today, c.time, c.random), c.serial) << std::hex << c.serial;
    EXPECT_EQ(runState.lastMessageSerial, c.serial);
  }
}

TEST_F(MailSerial, ANewRunStartsFromTheClockAgain) {
  const DateValue today = makeDate(2026, 3, 15);
  messageSerial(today, {12, 5, 0}, 0);
  resetSettings();
  EXPECT_EQ(messageSerial(today, {12, 0, 0}, 0x0A), 0x69B69F4Au);
}

// ---------------------------------------------------------------- ids

TEST(MailMessageId, TakesItsFormFromTheNetType) {
  struct Case {
    std::string_view sender;
    std::uint8_t netType;
    std::uint32_t serial;
    std::string_view id;
  };
  const Case cases[] = {
      {"hans@MAILBOX.example.com (Hans Muster)", 2, 0x1A2B3C4Du,
       "1A2B3C4D@hans.MAILBOX.example.com"},
      {"a@b@c d", 2, 0x2Au, "0000002A@a.b@c"},  // only the first "@" becomes "."
      {"hans", 2, 0xABCDEFu, "00ABCDEF@hans"},
      {"Hans Muster@2:240/5.7", 30, 0x1A2B3C4Du, "2:240/5.7 1A2B3C4D"},
      {"Hans Muster@2:240/5.7 x@y", 30, 0xFFFFFFFFu, "2:240/5.7 x@y FFFFFFFF"},
      {"Hans Muster", 30, 0x10u, "Hans Muster 00000010"},  // no "@": all of it
      {"hans@hamu.example.org (Hans Muster)", 40, 0x0ABCDEF0u, "0ABCDEF0@hamu.example.org"},
      {"hans@hamu.example.org", 40, 0u, "00000000@hamu.example.org"},
      {"hans@MAILBOX.example.com (Hans Muster)", 3, 0x1A2B3C4Du, ""},
      {"hans@MAILBOX.example.com (Hans Muster)", 0, 0x1A2B3C4Du, ""},
      {"hans@MAILBOX.example.com (Hans Muster)", 31, 0x1A2B3C4Du, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(messageId(c.sender, c.netType, c.serial).str(), c.id)
        << c.sender << " " << int{c.netType};
  }
}

// ---------------------------------------------------------------- ZConnect bytes

TEST(MailZConnect, NetType2ToAPerson) {
  const ZConnectMail mail{"maria@example.net", "hans@MAILBOX.example.com (Hans Muster)",
                          "Alles Gute", "", ""};
  EXPECT_EQ(zconnectMailBytes(bodyOf({"Hallo Maria,", "alles Gute!"}), mail, 2,
                              {makeDate(2026, 3, 15), {18, 30, 5}}, 0x69B6FAADu),
            "EMP: maria@example.net\r\n"
            "ABS: hans@MAILBOX.example.com (Hans Muster)\r\n"
            "BET: Alles Gute\r\n"
            "EDA: 20260315183005W+0\r\n"
            "MID: 69B6FAAD@hans.MAILBOX.example.com\r\n"
            "ROT: \r\n"
            "MAILER: XP  / Jubilot v2.30\r\n"
            "LEN: 27\r\n"
            "X-XP-NTP: 2\r\n"
            "X-XP-ARC:\r\n"
            "\r\n"
            "Hallo Maria,\r\n"
            "alles Gute!\r\n");
}

TEST(MailZConnect, NetType30ToAPerson) {
  const ZConnectMail mail{"Maria Muster@2:240/9", "Hans Muster@2:240/5.7",
                          "Gr\x81\xE1"
                          "e",
                          "", "Alle"};
  EXPECT_EQ(zconnectMailBytes(bodyOf({"Gr\x81\xE1"
                                      "e",
                                      ""}),
                              mail, 30, {makeDate(1998, 12, 24), {7, 8, 9}}, 0x2Au),
            "EMP: Maria Muster@2:240/9\r\n"
            "ABS: Hans Muster@2:240/5.7\r\n"
            "BET: Gr\x81\xE1"
            "e\r\n"
            "EDA: 19981224070809W+0\r\n"
            "MID: 2:240/5.7 0000002A\r\n"
            "ROT: \r\n"
            "MAILER: XP  / Jubilot v2.30\r\n"
            "X_C:\r\n"
            "LEN: 9\r\n"
            "X-XP-NTP: 30\r\n"
            "X-XP-ARC:\r\n"
            "\r\n"
            "Gr\x81\xE1"
            "e\r\n"
            "\r\n");
}

TEST(MailZConnect, NetType30ToAnEchoArea) {
  const ZConnectMail mail{"GRUSS.GER", "Hans Muster@2:240/5.7", "Alles Gute", "", "Alle"};
  EXPECT_EQ(zconnectMailBytes(bodyOf({"Hallo"}), mail, 30, {makeDate(2026, 1, 2), {0, 0, 0}},
                              0xDEADBEEFu),
            "EMP: GRUSS.GER\r\n"
            "ABS: Hans Muster@2:240/5.7\r\n"
            "BET: Alles Gute\r\n"
            "EDA: 20260102000000W+0\r\n"
            "MID: 2:240/5.7 DEADBEEF\r\n"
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

TEST(MailZConnect, NetType40WithRoute) {
  const ZConnectMail mail{"maria@example.net", "hans@hamu.example.org (Hans Muster)", "Alles Gute",
                          "hamu.example.org!hans", ""};
  EXPECT_EQ(zconnectMailBytes(bodyOf({"Hallo"}), mail, 40, {makeDate(2026, 12, 31), {23, 59, 59}},
                              0x0ABCDEF0u),
            "EMP: maria@example.net\r\n"
            "ABS: hans@hamu.example.org (Hans Muster)\r\n"
            "BET: Alles Gute\r\n"
            "EDA: 20261231235959W+0\r\n"
            "MID: 0ABCDEF0@hamu.example.org\r\n"
            "ROT: hamu.example.org!hans\r\n"
            "MAILER: XP  / Jubilot v2.30\r\n"
            "X_C:\r\n"
            "LEN: 7\r\n"
            "X-XP-NTP: 40\r\n"
            "X-XP-ARC:\r\n"
            "\r\n"
            "Hallo\r\n");
}

TEST(MailZConnect, TheLinesAfterTheMailerFollowNetTypeAndRecipient) {
  struct Case {
    std::uint8_t netType;
    std::string_view recipient;
    std::string_view lines;  // from the MAILER line up to the empty line
  };
  const Case cases[] = {
      {2, "a@b", "X-XP-NTP: 2\r\nX-XP-ARC:\r\n"},
      {2, "Alle", "X-XP-NTP: 2\r\n"},
      {30, "a@b", "X_C:\r\nX-XP-NTP: 30\r\nX-XP-ARC:\r\n"},
      {30, "Alle", "X_C:\r\nX-XP-NTP: 30\r\nX-XP-FTO: F\r\nX-Charset: IBMPC 2\r\n"},
      {40, "a@b", "X_C:\r\nX-XP-NTP: 40\r\nX-XP-ARC:\r\n"},
      {40, "Alle", "X_C:\r\nX-XP-NTP: 40\r\n"},
      {0, "a@b", "X-XP-NTP: 0\r\nX-XP-ARC:\r\n"},
      {255, "Alle", "X-XP-NTP: 255\r\n"},
  };
  for (const Case& c : cases) {
    const std::string bytes = zconnectMailBytes({}, {c.recipient, "s@h", "b", "", "F"}, c.netType,
                                                {makeDate(2026, 3, 15), {1, 2, 3}}, 1);
    const std::size_t from = bytes.find("MAILER: XP  / Jubilot v2.30\r\n");
    ASSERT_NE(from, std::string::npos);
    const std::size_t begin = from + std::string_view("MAILER: XP  / Jubilot v2.30\r\n").size();
    std::string tail = bytes.substr(begin);
    // Without the LEN line, which is tested on its own.
    tail.erase(tail.find("LEN: 0\r\n"), std::string_view("LEN: 0\r\n").size());
    EXPECT_EQ(tail, std::string(c.lines) + "\r\n") << int{c.netType} << " " << c.recipient;
  }
}

TEST(MailZConnect, AnEmptyBodyHasLength0AndOnlyTheEmptyLine) {
  EXPECT_EQ(zconnectMailBytes({}, {"a@b", "s@h", "", "", ""}, 2,
                              {makeDate(2026, 3, 15), {1, 2, 3}}, 0x1u),
            "EMP: a@b\r\n"
            "ABS: s@h\r\n"
            "BET: \r\n"
            "EDA: 20260315010203W+0\r\n"
            "MID: 00000001@s.h\r\n"
            "ROT: \r\n"
            "MAILER: XP  / Jubilot v2.30\r\n"
            "LEN: 0\r\n"
            "X-XP-NTP: 2\r\n"
            "X-XP-ARC:\r\n"
            "\r\n");
}

TEST(MailZConnect, TheLengthCountsCrLf) {
  struct Case {
    TextList body;
    std::string_view len;
  };
  const Case cases[] = {
      {bodyOf({"ab", ""}), "LEN: 6"},
      {bodyOf({""}), "LEN: 2"},
      {bodyOf({std::string(255, 'x')}), "LEN: 257"},
      {bodyOf({"a", "bc", "def"}), "LEN: 12"},
  };
  for (const Case& c : cases) {
    const std::string bytes =
        zconnectMailBytes(c.body, {"a@b", "s@h", "", "", ""}, 2, {makeDate(2026, 3, 15), {}}, 0);
    EXPECT_EQ("LEN: " + headerValue(bytes, "LEN: "), c.len);
  }
  const std::string bytes = zconnectMailBytes(bodyOf({"ab", ""}), {"a@b", "s@h", "", "", ""}, 2,
                                              {makeDate(2026, 3, 15), {}}, 0);
  EXPECT_EQ(bytes.substr(bytes.size() - 10), "\r\n\r\nab\r\n\r\n");
}

TEST(MailZConnect, TheDateLineIsTheMomentInUtcWithTheZone) {
  const std::string bytes = zconnectMailBytes(
      {}, {"a@b", "s@h", "", "", ""}, 2,
      momentOfLocalTime(makeDate(2026, 12, 21), {9, 0, 0}, 3600, false), 0x1u);
  EXPECT_EQ(headerValue(bytes, "EDA: "), "20261221080000W+1");
}

// ---------------------------------------------------------------- plain bytes

TEST(MailPlain, BytesWithAndWithoutServerLine) {
  EXPECT_EQ(plainMessageBytes(bodyOf({"Hallo", ""}), "maria@example.net", "Alles Gute",
                              boxOf("MAGIC", 3)),
            "Empfaenger:  maria@example.net\r\n"
            "Betreff:     Alles Gute\r\n"
            "Server:      MAGIC\r\n"
            "\r\n"
            "Hallo\r\n"
            "\r\n");
  EXPECT_EQ(plainMessageBytes({}, "", "", boxOf("", 2)),
            "Empfaenger:  \r\n"
            "Betreff:     \r\n"
            "\r\n");
}

// ---------------------------------------------------------------- writing

class MailFiles : public FreshRunTest {
 protected:
  void SetUp() override {
    FreshRunTest::SetUp();
    settings.xpPath = dir.path();
    settings.today = makeDate(2026, 3, 15);
    dir.makeDir("AUTOEXEC");
  }

  std::vector<std::string> autoexecFiles() const { return dir.names("AUTOEXEC"); }

  ScopedTempDir dir;
};

class MailSendBox : public MailFiles {};

TEST_F(MailSendBox, NetType2GoesToTheBoxFile) {
  sendBoxMail(bodyOf({"Hallo Maria,"}), "JUB00001.msg", "maria@example.net", "Alles Gute",
              boxOf("MAILBOX", 2));
  EXPECT_EQ(autoexecFiles(), std::vector<std::string>{"MAILBOX.ips"});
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

TEST_F(MailSendBox, NetType30ToAPersonAndToAnEchoArea) {
  sendBoxMail(bodyOf({"Hallo"}), "JUB00001.msg", "Maria Muster@2:240/9", "Alles Gute", fidoBox());
  sendBoxMail(bodyOf({"Hallo"}), "JUB00002.msg", "GRUSS.GER", "Alles Gute", fidoBox());
  EXPECT_EQ(autoexecFiles(), std::vector<std::string>{"FIDOBOX.ips"});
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
  box.pointName = "";
  sendBoxMail(bodyOf({"Hallo"}), "JUB00001.msg", "GRUSS.GER", "Alles Gute", box);
  const std::string bytes = dir.read("AUTOEXEC/FIDOBOX.ips");
  EXPECT_EQ(headerValue(bytes, "ABS: "), "Hans Muster@2:240/5");
  EXPECT_EQ(masked("MID: " + headerValue(bytes, "MID: ") + "\r\n"), "MID: 2:240/5 ########\r\n");
}

TEST_F(MailSendBox, NetType40WithRouteAndId) {
  ServerRecord box = boxOf("UUCPBOX", 40);
  box.fileName = "UUCPBOX";
  box.domain = ".example.org";
  sendBoxMail(bodyOf({"Hallo"}), "JUB00001.msg", "maria@example.net", "Alles Gute", box);
  EXPECT_EQ(autoexecFiles(), std::vector<std::string>{"UUCPBOX.ips"});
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
    std::filesystem::remove(dir.file("AUTOEXEC/MAILBOX.ips"));
  }
}

TEST_F(MailSendBox, TwoMailsAppendToOneFileEachWithItsHeader) {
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
  std::vector<std::uint32_t> serials;
  for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), mid);
       it != std::sregex_iterator(); ++it) {
    serials.push_back(static_cast<std::uint32_t>(std::stoul((*it)[1].str(), nullptr, 16)));
  }
  ASSERT_EQ(serials.size(), 2u);
  EXPECT_LT(serials[0], serials[1]);
  EXPECT_EQ(runState.lastMessageSerial, serials[1]);
}

TEST_F(MailSendBox, TheSerialComesFromTheTimeOfTheMail) {
  // The run's date with the local time of day of the mail, whatever the
  // EDA line's UTC moment is.
  const auto secondOfDay = [](const TimeOfDay& t) {
    return (t.hour * 60 + t.minute) * 60 + t.second;
  };
  const unsigned before = secondOfDay(timeOfDayNow());
  sendBoxMail(bodyOf({"Hallo"}), "JUB00001.msg", "maria@example.net", "Alles Gute",
              boxOf("MAILBOX", 2));
  const unsigned after = secondOfDay(timeOfDayNow());
  const std::string bytes = dir.read("AUTOEXEC/MAILBOX.ips");
  const std::string mid = headerValue(bytes, "MID: ");
  ASSERT_TRUE(std::regex_match(mid, std::regex("[0-9A-F]{8}@hans\\.MAILBOX\\.example\\.com")))
      << mid;
  const auto serial = static_cast<std::uint32_t>(std::stoul(mid.substr(0, 8), nullptr, 16));
  if (before <= after) {  // not across midnight
    bool found = false;
    for (unsigned second = before; second <= after; ++second) {
      const std::uint32_t clock =
          unixTime(2026, 3, 15, second / 3600, second / 60 % 60, second % 60);
      found = found || (serial ^ clock) <= 0xFFu;
    }
    EXPECT_TRUE(found) << mid;
  }
  EXPECT_EQ(runState.lastMessageSerial, serial);
}

TEST_F(MailSendBox, AWriteThatFailsHalfWayLeavesTheBoxFileAsItWas) {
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
  EXPECT_EQ(console.output(), "Fehler: Schreibfehler bei " + dir.path() + "AUTOEXEC/MAILBOX.ips\n");
}

TEST_F(MailSendBox, AMissingAutoexecDirectoryStopsWithAWriteError) {
  std::filesystem::remove(dir.file("AUTOEXEC"));
  ScriptedConsole console;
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
    SCOPED_TRACE(std::to_string(c.netType) + " " + std::string(c.email));
    ServerRecord box = boxOf("MAILBOX", c.netType);
    box.email = c.email;
    sendBoxMail(bodyOf({"Hallo"}), "JUB00001.msg", "maria@example.net", "Alles Gute", box);
    const std::string bytes = masked(dir.read("AUTOEXEC/MAILBOX.ips"));
    EXPECT_EQ(headerValue(bytes, "ABS: "), c.sender);
    EXPECT_EQ(headerValue(bytes, "MID: "), c.id);
    EXPECT_EQ(headerValue(bytes, "ROT: "), c.route);
    std::filesystem::remove(dir.file("AUTOEXEC/MAILBOX.ips"));
  }
}

// ---------------------------------------------------------------- placing

class MailPlace : public MailFiles {};

// A mail is built first and placed later: building writes nothing, and the
// new file gets its extension in lower case.
TEST_F(MailPlace, TheBuildersNameTheFileAndWriteNothing) {
  defaultFidoBox = fidoBox();
  struct Case {
    const char* what;
    MailFile mail;
    std::string fileName;
    bool zconnect;
  };
  const Case cases[] = {
      {"a ZConnect box",
       boxMailFile(bodyOf({"Hallo"}), "JUB00001.msg", "maria@example.net", "Gruss",
                   boxOf("MAILBOX", 2)),
       "MAILBOX.ips", true},
      {"a box of another net type",
       boxMailFile(bodyOf({"Hallo"}), "JUB00001.msg", "maria@example.net", "Gruss",
                   boxOf("MAGIC", 3)),
       "JUB00001.msg", false},
      {"a plain message",
       plainMessageFile(bodyOf({"Hallo"}), "INSTALL.msg", "a@b", "Gruss", boxOf("BOX", 0)),
       "INSTALL.msg", false},
      {"an own mail", ownMailFile(bodyOf({"x"}), "REPORT00.zer", "Hans Muster", "Bericht"),
       "REPORT00.zer", true},
      {"a ZConnect mail",
       zconnectMailFile(bodyOf({"x"}), "REMIND.zer", "Erika", "Jubilot", "Denk dran", "", "",
                        fidoBox()),
       "REMIND.zer", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.mail.fileName.str(), c.fileName) << c.what;
    EXPECT_EQ(c.mail.zconnect, c.zconnect) << c.what;
    EXPECT_FALSE(c.mail.bytes.empty()) << c.what;
  }
  EXPECT_TRUE(autoexecFiles().empty());
  const platform::Placement placed = placeMail(cases[0].mail);
  EXPECT_TRUE(placed.created);
  EXPECT_EQ(autoexecFiles(), std::vector<std::string>{"MAILBOX.ips"});
  EXPECT_EQ(dir.read("AUTOEXEC/MAILBOX.ips"), cases[0].mail.bytes);
}

// A box file that is there under another letter case (one the point
// program left, or an older run's upper-case name) is appended to; no
// second file beside it.
TEST_F(MailPlace, AnExistingBoxFileOfAnyCaseIsAppendedTo) {
  for (const char* existing : {"MAILBOX.IPS", "MAILBOX.Ips", "mailbox.ips"}) {
    SCOPED_TRACE(existing);
    dir.write(std::string("AUTOEXEC/") + existing, "EMP: alt\r\n");
    const platform::Placement placed =
        placeMail(MailFile{Text("MAILBOX.ips"), true, "EMP: neu\r\n"});
    EXPECT_FALSE(placed.created);
    EXPECT_EQ(autoexecFiles(), std::vector<std::string>{existing});
    EXPECT_EQ(dir.read(std::string("AUTOEXEC/") + existing), "EMP: alt\r\nEMP: neu\r\n");
    std::filesystem::remove(dir.file(std::string("AUTOEXEC/") + existing));
  }
}

// Mails of one run to one box share its file, kept open between them;
// once the point program has taken the file, the next mail makes a new
// one.
TEST_F(MailPlace, MailsToOneBoxShareItsFileUntilItIsTaken) {
  platform::PickupAppends appends;
  EXPECT_TRUE(placeMail(MailFile{Text("MAILBOX.ips"), true, "EMP: eins\r\n"}, appends).created);
  EXPECT_FALSE(placeMail(MailFile{Text("MAILBOX.ips"), true, "EMP: zwei\r\n"}, appends).created);
  std::filesystem::rename(dir.file("AUTOEXEC/MAILBOX.ips"), dir.file("TAKEN.ips"));
  EXPECT_TRUE(placeMail(MailFile{Text("MAILBOX.ips"), true, "EMP: drei\r\n"}, appends).created);
  EXPECT_FALSE(placeMail(MailFile{Text("MAILBOX.ips"), true, "EMP: vier\r\n"}, appends).created);
  appends.close();
  EXPECT_EQ(dir.read("TAKEN.ips"), "EMP: eins\r\nEMP: zwei\r\n");
  EXPECT_EQ(dir.read("AUTOEXEC/MAILBOX.ips"), "EMP: drei\r\nEMP: vier\r\n");
  EXPECT_EQ(autoexecFiles(), std::vector<std::string>{"MAILBOX.ips"});
}

// A name taken by something that is no file (a dangling link, a
// directory) is passed over by a plain message like a taken file name.
TEST_F(MailPlace, APlainMessageGoesAroundANameThatIsNoFile) {
  std::filesystem::create_symlink(dir.file("NOWHERE"), dir.file("AUTOEXEC/JUB00001.msg"));
  dir.makeDir("AUTOEXEC/JUB00002.MSG");
  for (const char* name : {"JUB00001.msg", "JUB00002.msg"}) {
    SCOPED_TRACE(name);
    const platform::Placement placed = placeMail(MailFile{Text(name), false, "Empfaenger:  a\r\n"});
    const std::string written = placed.real.substr(placed.real.rfind('/') + 1);
    EXPECT_TRUE(std::regex_match(written, std::regex("[A-Z0-9]{8}\\.msg"))) << written;
    EXPECT_NE(upperCopy(written), upperCopy(name));
    EXPECT_EQ(dir.read("AUTOEXEC/" + written), "Empfaenger:  a\r\n");
  }
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("AUTOEXEC/JUB00001.msg")));
  EXPECT_FALSE(dir.exists("NOWHERE"));
  EXPECT_EQ(autoexecFiles().size(), 4u);
}

// Nothing is written through a link in AUTOEXEC.
TEST_F(MailPlace, ABoxFileThatIsALinkStopsWithAWriteError) {
  dir.write("ELSEWHERE.IPS", "fremd\r\n");
  std::filesystem::create_symlink(dir.file("ELSEWHERE.IPS"), dir.file("AUTOEXEC/MAILBOX.IPS"));
  ScriptedConsole console;
  EXPECT_EQ(stopCode([&] {
              sendBoxMail(bodyOf({"Hallo"}), "JUB00001.msg", "maria@example.net", "Alles Gute",
                          boxOf("MAILBOX", 2));
            }),
            101);
  EXPECT_EQ(console.output(), "Fehler: Schreibfehler bei " + dir.path() + "AUTOEXEC/MAILBOX.ips\n");
  EXPECT_EQ(dir.read("ELSEWHERE.IPS"), "fremd\r\n");
  EXPECT_EQ(autoexecFiles(), std::vector<std::string>{"MAILBOX.IPS"});
}

TEST_F(MailPlace, RemovePickupLeftoversRemovesOnlyTheWorkFile) {
  dir.write("AUTOEXEC/JUBILTMP.$$$", "EMP: halb");
  dir.write("AUTOEXEC/ZBOX.ips", "EMP: ganz\r\n");
  removePickupLeftovers();
  EXPECT_EQ(autoexecFiles(), std::vector<std::string>{"ZBOX.ips"});
  removePickupLeftovers();  // nothing left: no error
  EXPECT_EQ(dir.read("AUTOEXEC/ZBOX.ips"), "EMP: ganz\r\n");
  std::filesystem::remove_all(dir.file("AUTOEXEC"));
  removePickupLeftovers();  // and none without AUTOEXEC
}

// ---------------------------------------------------------------- plain files

class MailPlainFile : public MailFiles {};

TEST_F(MailPlainFile, WritesUnderTheGivenNameAndGivesThePath) {
  const Text path = writePlainMessage(bodyOf({"Hallo"}), "JUB00001.msg", "maria@example.net",
                                      "Alles Gute", boxOf("BOX", 0));
  EXPECT_EQ(path.str(), dir.path() + "AUTOEXEC/JUB00001.msg");
  EXPECT_EQ(dir.read("AUTOEXEC/JUB00001.msg"),
            "Empfaenger:  maria@example.net\r\n"
            "Betreff:     Alles Gute\r\n"
            "Server:      BOX\r\n"
            "\r\n"
            "Hallo\r\n");
}

TEST_F(MailPlainFile, ATakenNameIsVariedAndTheOldFileStays) {
  dir.write("AUTOEXEC/jub00001.msg", "alt\r\n");
  const Text path = writePlainMessage(bodyOf({"Hallo"}), "JUB00001.msg", "maria@example.net",
                                      "Alles Gute", boxOf("BOX", 0));
  const std::string prefix = dir.path() + "AUTOEXEC/";
  ASSERT_EQ(path.str().substr(0, prefix.size()), prefix);
  const std::string name = path.str().substr(prefix.size());
  EXPECT_TRUE(std::regex_match(name, std::regex("[A-Z0-9]{8}\\.msg"))) << name;
  EXPECT_NE(upperCopy(name), "JUB00001.MSG");
  EXPECT_EQ(dir.read("AUTOEXEC/jub00001.msg"), "alt\r\n");
  EXPECT_EQ(dir.read("AUTOEXEC/" + name),
            "Empfaenger:  maria@example.net\r\n"
            "Betreff:     Alles Gute\r\n"
            "Server:      BOX\r\n"
            "\r\n"
            "Hallo\r\n");
  EXPECT_EQ(autoexecFiles().size(), 2u);
}

TEST_F(MailPlainFile, ALongCrossPointDirectoryIsNotCut) {
  // A directory whose path with "AUTOEXEC/JUB00001.msg" passes 255 bytes.
  std::string sub;
  while (dir.path().size() + sub.size() < 240) {
    sub += "verzeichnis/";
  }
  dir.makeDir(sub + "AUTOEXEC");
  settings.xpPath = dir.path() + sub;
  ASSERT_GT(settings.xpPath.size() + std::string_view("AUTOEXEC/JUB00001.msg").size(), 255u);
  dir.write(sub + "AUTOEXEC/JUB00001.msg", "alt\r\n");
  writePlainMessage(bodyOf({"Hallo"}), "JUB00001.msg", "maria@example.net", "Alles Gute",
                    boxOf("BOX", 0));
  const std::vector<std::string> names = dir.names(sub + "AUTOEXEC");
  ASSERT_EQ(names.size(), 2u);
  const std::string written = names[0] == "JUB00001.msg" ? names[1] : names[0];
  EXPECT_TRUE(std::regex_match(written, std::regex("[A-Z0-9]{8}\\.msg"))) << written;
  EXPECT_EQ(dir.read(sub + "AUTOEXEC/JUB00001.msg"), "alt\r\n");
  EXPECT_EQ(dir.read(sub + "AUTOEXEC/" + written),
            "Empfaenger:  maria@example.net\r\n"
            "Betreff:     Alles Gute\r\n"
            "Server:      BOX\r\n"
            "\r\n"
            "Hallo\r\n");
}

TEST_F(MailPlainFile, AWriteThatFailsHalfWayLeavesNoFile) {
  ScriptedConsole console;
  {
    FileSizeLimit limit(20);
    EXPECT_EQ(stopCode([&] {
                writePlainMessage(bodyOf({"Hallo"}), "JUB00001.msg", "maria@example.net",
                                  "Alles Gute", boxOf("BOX", 0));
              }),
              101);
  }
  EXPECT_TRUE(autoexecFiles().empty());
  EXPECT_EQ(console.output(),
            "Fehler: Schreibfehler bei " + dir.path() + "AUTOEXEC/JUB00001.msg\n");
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
  EXPECT_TRUE(std::regex_match(
      subject, m, std::regex("Bericht am 15\\.03\\.2026 um ([0-9]{2}):([0-9]{2}):([0-9]{2})h")))
      << subject;
  if (m.size() == 4) {
    const platform::LocalDateTime now = platform::localNow();
    const TimeOfDay time{static_cast<unsigned>(std::stoi(m[1].str())),
                         static_cast<unsigned>(std::stoi(m[2].str())),
                         static_cast<unsigned>(std::stoi(m[3].str()))};
    const DateValue clockDate = makeDate(static_cast<unsigned>(now.year),
                                         static_cast<unsigned>(now.month),
                                         static_cast<unsigned>(now.day));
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
  EXPECT_NE(bytes.find("X-XP-NTP: 30\r\nX-XP-ARC:\r\n\r\nx\r\n"), std::string::npos) << bytes;
  EXPECT_EQ(bytes.find("X-XP-FTO:"), std::string::npos);
}

TEST_F(MailOwn, WithoutDefaultFidoBoxGoesAsThroughABareFidoBox) {
  defaultFidoBox.reset();
  sendOwnMail(bodyOf({"Bericht", "", "Ende"}), "REPORT00.zer", "Hans Muster", "Bericht");
  EXPECT_EQ(autoexecFiles(), std::vector<std::string>{"REPORT00.zer"});
  EXPECT_EQ(expectSameTime(dir.read("AUTOEXEC/REPORT00.zer")), OWN_MAIL);
}

TEST_F(MailOwn, TakesTheNetTypeOfTheDefaultFidoBox) {
  ServerRecord box = fidoBox();
  box.netType = 2;
  defaultFidoBox = std::move(box);
  sendOwnMail({}, "INSTALL.zer", "Hans Muster", "Installation");
  const std::string bytes = dir.read("AUTOEXEC/INSTALL.zer");
  EXPECT_EQ(masked("MID: " + headerValue(bytes, "MID: ") + "\r\n"),
            "MID: ########@Jubilot.2:2426/1120.17\r\n");
  EXPECT_NE(bytes.find("MAILER: XP  / Jubilot v2.30\r\nLEN: 0\r\nX-XP-NTP: 2\r\n\r\n"),
            std::string::npos)
      << bytes;
}

}  // namespace
}  // namespace jubilot
