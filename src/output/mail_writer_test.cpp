/*
 * Pins the exact output of the mail builders: serial numbers, message ids, ZConnect mails and
 * plain messages. The serial tests work on runState.lastMessageSerial, which messageSerial both
 * reads and writes, so they use the FreshRunTest fixture, and the order of their calls matters.
 * The other tests hand in date, time and serial themselves, so their results depend neither on the
 * real clock nor on an earlier test. Whole mails are compared as one string, which makes header
 * order, blanks and CR LF part of the expectation; variants are checked by cutting single lines
 * out of the result.
 */
#include "output/mail_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "calendar/calendar.h"
#include "data/tables.h"
#include "state/settings.h"
#include "tests/support/fresh_run.h"
#include "tests/support/mail_samples.h"

namespace jubilot {
namespace {

using testing::bodyOf;
using testing::boxOf;
using testing::FreshRunTest;
using testing::headerValue;

// ---------------------------------------------------------------- serials

class MailSerial : public FreshRunTest {};

// Only the low byte takes the exclusive or: 0x40 with 0xFF gives 0xBF, while the upper three bytes
// stay those of the clock.
TEST_F(MailSerial, IsTheClockInSecondsWithTheLowByteChanged) {
  const DateValue today = makeDate(2026, 3, 15);
  EXPECT_EQ(messageSerial(today, {12, 0, 0}, 0x00), 0x69B69F40u);
  EXPECT_EQ(runState.lastMessageSerial, 0x69B69F40u);
  resetSettings();
  EXPECT_EQ(messageSerial(today, {12, 0, 0}, 0xFF), 0x69B69FBFu);
  // This reset is needed for the next value: 1998 lies far below the 2026 serial, so without it
  // the result would be the last serial + 1, 0x69B69FC0.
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
  // The rows form one sequence, since each starts from the serial the row before it left;
  // reordering or removing one changes the values after it. In the second row 0x40 with 0x0A gives
  // 0x4A, which is not above 0x88, so the result is 0x89. In the last row 300 seconds (0x12C) on
  // top of 0x9F40 give 0xA06C, above the last serial again.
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
    // The stored value must follow in both branches, whether the clock's value or the last serial
    // + 1 was taken.
    EXPECT_EQ(runState.lastMessageSerial, c.serial);
  }
}

TEST_F(MailSerial, ANewRunStartsFromTheClockAgain) {
  const DateValue today = makeDate(2026, 3, 15);
  // Leaves 0x69B6A06C as the last serial. If that outlived the reset, the earlier time below would
  // give 0x69B6A06D instead of its own clock value.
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
  // Serials are padded to eight upper-case hex digits, so 0x2A becomes 0000002A. Types 2 and 40
  // cut the sender at its first blank, which drops the real name; type 30 keeps blanks, as its
  // "x@y" row shows. Types 0, 3 and 31 stand for those that give no id.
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
    // The net type is an 8-bit integer that a stream would print as a character; int{} makes the
    // failure text show its number.
    EXPECT_EQ(messageId(c.sender, c.netType, c.serial).str(), c.id)
        << c.sender << " " << int{c.netType};
  }
}

// ---------------------------------------------------------------- ZConnect bytes

TEST(MailZConnect, NetType2ToAPerson) {
  // LEN 27 is 12 + 2 bytes for the first line and 11 + 2 for the second. The ROT line is written
  // even when the route is empty.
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
  // The literal is split before the "e" because a hex escape takes in every hex digit that
  // follows, and "e" is one. The two bytes must pass through unconverted and count one each: 5 +
  // 2, plus 2 for the empty second line, gives LEN 9. The "Alle" given as fidoTo must not show up,
  // as the recipient has an "@".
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
  // Without an "@" in the recipient, X-XP-FTO and X-Charset take the place of X-XP-ARC. Midnight
  // checks that the EDA time keeps its leading zeros.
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
  // Every row gets the same fidoTo "F", so a missing X-XP-FTO line comes from the net type or the
  // recipient and not from an empty field. Types 0 and 255 show that an unknown type is still
  // written as its number.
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
    // Has to end the test here, because the substr below would otherwise start from a position
    // computed out of npos.
    ASSERT_NE(from, std::string::npos);
    const std::size_t begin = from + std::string_view("MAILER: XP  / Jubilot v2.30\r\n").size();
    std::string tail = bytes.substr(begin);
    // Without the LEN line, which is tested on its own.
    tail.erase(tail.find("LEN: 0\r\n"), std::string_view("LEN: 0\r\n").size());
    // The body is empty, so the added CR LF is the empty line that closes the header.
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
  // Each line counts its own bytes plus 2, an empty one just 2: "a", "bc" and "def" give 3 + 4 + 5
  // = 12.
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
  // The ten bytes are the end of the last header line, the empty line, "ab" with its line end, and
  // the empty body line, which must not be dropped.
  EXPECT_EQ(bytes.substr(bytes.size() - 10), "\r\n\r\nab\r\n\r\n");
}

TEST(MailZConnect, TheDateLineIsTheMomentInUtcWithTheZone) {
  // 09:00 local time less the offset of 3600 seconds gives 080000, and the offset itself appears
  // as the +1 at the end.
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
  // Empty texts keep their labels and padding; only the Server line depends on its value. Net type
  // 2 changes nothing here, since the choice between the two kinds of mail is made in boxMailFile.
  EXPECT_EQ(plainMessageBytes({}, "", "", boxOf("", 2)),
            "Empfaenger:  \r\n"
            "Betreff:     \r\n"
            "\r\n");
}

}  // namespace
}  // namespace jubilot
