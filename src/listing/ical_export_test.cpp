#include "listing/ical_export.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/tables.h"
#include "support/text.h"
#include "tests/support/dat_reading.h"

namespace jubilot {
namespace {

using testing::DatReadingTest;

constexpr MailMoment STAMP{makeDate(2026, 12, 21), {9, 30, 5}, 3600, false};

// The lines of a text with CR LF line ends; a lone LF or CR fails.
std::vector<std::string> crlfLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end = text.find("\r\n"); end != std::string::npos;
       start = end + 2, end = text.find("\r\n", start)) {
    lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(lines.back().find_first_of("\r\n"), std::string::npos) << lines.back();
  }
  EXPECT_EQ(start, text.size()) << "text after the last line end";
  return lines;
}

// The lines with every folded line joined to the one before it.
std::vector<std::string> unfolded(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    if (!line.empty() && line[0] == ' ' && !out.empty()) {
      out.back() += line.substr(1);
    } else {
      out.push_back(line);
    }
  }
  return out;
}

// The lines of the n-th event (from 0) without its UID line.
std::vector<std::string> eventLines(const std::string& text, std::size_t n) {
  std::vector<std::string> event;
  std::size_t seen = 0;
  bool inside = false;
  for (const std::string& line : unfolded(crlfLines(text))) {
    if (line == "BEGIN:VEVENT") {
      inside = seen++ == n;
    } else if (inside && line == "END:VEVENT") {
      return event;
    } else if (inside && !line.starts_with("UID:")) {
      event.push_back(line);
    }
  }
  ADD_FAILURE() << "no event " << n;
  return event;
}

// The values of every line of the text that begins with `name`.
std::vector<std::string> valuesOf(const std::string& text, std::string_view name) {
  std::vector<std::string> values;
  for (const std::string& line : unfolded(crlfLines(text))) {
    if (line.starts_with(name)) {
      values.push_back(line.substr(name.size()));
    }
  }
  return values;
}

class IcalExportTest : public DatReadingTest {
 protected:
  std::string exportOf(std::vector<Text> lines) {
    read(std::move(lines));
    return icsCalendar(servers, STAMP).text;
  }
};

TEST_F(IcalExportTest, TheCalendarFrameAndOneBirthdayByteForByte) {
  EXPECT_EQ(exportOf({"S:BOX", "A:anna@x.de,Anna", "D:GEB,12.03.1970,2"}),
            "BEGIN:VCALENDAR\r\n"
            "VERSION:2.0\r\n"
            "PRODID:-//Jubilot//Jubilot v2.30//DE\r\n"
            "BEGIN:VEVENT\r\n"
            "UID:8d4511b152cabc57@jubilot\r\n"
            "DTSTAMP:20261221T093005Z\r\n"
            "DTSTART;VALUE=DATE:20270312\r\n"
            "RRULE:FREQ=YEARLY\r\n"
            "SUMMARY:GEB: Anna\r\n"
            "DESCRIPTION:Adresse: anna@x.de\\n57 Jahre am 12.03.2027\r\n"
            "BEGIN:VALARM\r\n"
            "ACTION:DISPLAY\r\n"
            "DESCRIPTION:GEB: Anna\r\n"
            "TRIGGER:-P2D\r\n"
            "END:VALARM\r\n"
            "END:VEVENT\r\n"
            "END:VCALENDAR\r\n");
}

// Each kind of date: its first day, its rule lines and what the
// description counts, for a run on Monday, 21.12.2026.
TEST_F(IcalExportTest, EachKindOfDateGetsItsRule) {
  struct Case {
    const char* date;
    std::vector<std::string> lines;  // from DTSTART to DESCRIPTION
  };
  const Case cases[] = {
      {"12.03.1970",
       {"DTSTART;VALUE=DATE:20270312", "RRULE:FREQ=YEARLY", "SUMMARY:X: b@y",
        "DESCRIPTION:Adresse: b@y\\n57 Jahre am 12.03.2027"}},
      {"24.12.",
       {"DTSTART;VALUE=DATE:20261224", "RRULE:FREQ=YEARLY", "SUMMARY:X: b@y",
        "DESCRIPTION:Adresse: b@y"}},
      {"21.12.2025",
       {"DTSTART;VALUE=DATE:20261221", "RRULE:FREQ=YEARLY", "SUMMARY:X: b@y",
        "DESCRIPTION:Adresse: b@y\\n1 Jahr am 21.12.2026"}},
      // In a common year on 28 February, in a leap year on the 29th.
      {"29.02.1980",
       {"DTSTART;VALUE=DATE:20270228", "RRULE:FREQ=YEARLY;BYMONTHDAY=-1;BYMONTH=2",
        "SUMMARY:X: b@y", "DESCRIPTION:Adresse: b@y\\n47 Jahre am 28.02.2027"}},
      {"&TAGE(*14;2.1.2026)",
       {"DTSTART;VALUE=DATE:20270101", "RRULE:FREQ=DAILY;INTERVAL=14", "SUMMARY:X: b@y",
        "DESCRIPTION:Adresse: b@y\\n364 Tage am 01.01.2027"}},
      // An interval of 1 is the rule's default, which libical leaves out.
      {"&TAGE(*1;22.12.2026)",
       {"DTSTART;VALUE=DATE:20261223", "RRULE:FREQ=DAILY", "SUMMARY:X: b@y",
        "DESCRIPTION:Adresse: b@y\\n1 Tag am 23.12.2026"}},
      // A step longer than libical's rules hold: its dates up to the year
      // 3000, beyond which libical writes none.
      {"&TAGE(*40000;1.1.2026)",
       {"DTSTART;VALUE=DATE:21350709", "RDATE;VALUE=DATE:21350709", "RDATE;VALUE=DATE:22450113",
        "RDATE;VALUE=DATE:23540721", "RDATE;VALUE=DATE:24640125", "RDATE;VALUE=DATE:25730801",
        "RDATE;VALUE=DATE:26830206", "RDATE;VALUE=DATE:27920813", "RDATE;VALUE=DATE:29020218",
        "SUMMARY:X: b@y",
        "DESCRIPTION:Adresse: b@y\\n40000 Tage am 09.07.2135"}},
      {"&TERMIN(24.12.2026)",
       {"DTSTART;VALUE=DATE:20261224", "SUMMARY:X: b@y", "DESCRIPTION:Adresse: b@y"}},
      {"&TAGE(100;1.1.2026)",
       {"DTSTART;VALUE=DATE:20260411", "SUMMARY:X: b@y",
        "DESCRIPTION:Adresse: b@y\\n100 Tage am 11.04.2026"}},
      // Whit Sunday 2027..2036.
      {"&OSTERN+49",
       {"DTSTART;VALUE=DATE:20270516", "RDATE;VALUE=DATE:20270516", "RDATE;VALUE=DATE:20280604",
        "RDATE;VALUE=DATE:20290520", "RDATE;VALUE=DATE:20300609", "RDATE;VALUE=DATE:20310601",
        "RDATE;VALUE=DATE:20320516", "RDATE;VALUE=DATE:20330605", "RDATE;VALUE=DATE:20340528",
        "RDATE;VALUE=DATE:20350513", "RDATE;VALUE=DATE:20360601", "SUMMARY:X: b@y",
        "DESCRIPTION:Adresse: b@y"}},
      // The second Sunday in May.
      {"&2SO5",
       {"DTSTART;VALUE=DATE:20270509", "RDATE;VALUE=DATE:20270509", "RDATE;VALUE=DATE:20280514",
        "RDATE;VALUE=DATE:20290513", "RDATE;VALUE=DATE:20300512", "RDATE;VALUE=DATE:20310511",
        "RDATE;VALUE=DATE:20320509", "RDATE;VALUE=DATE:20330508", "RDATE;VALUE=DATE:20340514",
        "RDATE;VALUE=DATE:20350513", "RDATE;VALUE=DATE:20360511", "SUMMARY:X: b@y",
        "DESCRIPTION:Adresse: b@y"}},
      // The fifth Wednesday in December: years with four are passed over.
      {"&5MI12",
       {"DTSTART;VALUE=DATE:20261230", "RDATE;VALUE=DATE:20261230", "RDATE;VALUE=DATE:20271229",
        "RDATE;VALUE=DATE:20311231", "RDATE;VALUE=DATE:20321229", "RDATE;VALUE=DATE:20361231",
        "RDATE;VALUE=DATE:20371230", "RDATE;VALUE=DATE:20381229", "RDATE;VALUE=DATE:20421231",
        "RDATE;VALUE=DATE:20431230", "RDATE;VALUE=DATE:20481230", "SUMMARY:X: b@y",
        "DESCRIPTION:Adresse: b@y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    freeAllTables();
    const std::string text = exportOf({"S:", "A:b@y", Text("D:X,") + c.date + ",1"});
    std::vector<std::string> expected = {"DTSTAMP:20261221T093005Z"};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    for (const char* line :
         {"BEGIN:VALARM", "ACTION:DISPLAY", "DESCRIPTION:X: b@y", "TRIGGER:-P1D", "END:VALARM"}) {
      expected.emplace_back(line);
    }
    EXPECT_EQ(eventLines(text, 0), expected);
  }
}

TEST_F(IcalExportTest, LeadDaysBecomeTheAlarmsTrigger) {
  const std::string text = exportOf({"S:", "A:b@y", "D:X,1.1.,0", "D:X,2.1.,2", "D:X,3.1.,65535"});
  EXPECT_EQ(valuesOf(text, "TRIGGER:"), (std::vector<std::string>{"PT0S", "-P2D", "-P65535D"}));
}

TEST_F(IcalExportTest, TextsAreUtf8AndEscaped) {
  // ü, é and ß of code page 437; a blank and a backslash; the description's
  // line end.
  const std::string text =
      exportOf({"S:", "A:M\x81ller@y,M\x81ller, Ren\x82; Gro\xE1 \\ Sohn", "D:GEB,1.1.,1"});
  EXPECT_EQ(valuesOf(text, "SUMMARY:"),
            std::vector<std::string>{"GEB: M\xC3\xBCller\\, Ren\xC3\xA9\\; Gro\xC3\x9F \\\\ Sohn"});
  EXPECT_EQ(valuesOf(text, "DESCRIPTION:Adresse"),
            (std::vector<std::string>{": M\xC3\xBCller@y"}));
}

TEST_F(IcalExportTest, ACalendarEntryWithoutAliasIsNamedByItsAddress) {
  const std::string text = exportOf({"S:", "A:*Termine", "D:ZAHNARZT,&TERMIN(5.1.2027),0"});
  EXPECT_EQ(valuesOf(text, "SUMMARY:"), std::vector<std::string>{"ZAHNARZT: *Termine"});
  EXPECT_EQ(valuesOf(text, "DTSTART;VALUE=DATE:"), std::vector<std::string>{"20270105"});
}

// An alias of 240 two- and three-byte characters: every line holds at most
// 75 octets, none begins or ends inside a character, and the unfolded value
// is the whole text.
TEST_F(IcalExportTest, LongLinesAreFoldedBetweenCharacters) {
  for (const std::size_t lead : {0u, 1u, 2u}) {
    SCOPED_TRACE(lead);
    freeAllTables();
    std::string alias(lead, 'a');
    std::string expected = "X: " + alias;
    for (int i = 0; alias.size() < 240; ++i) {
      alias += i % 3 == 0 ? '\xC9' : '\x84';  // ╔ (3 bytes), ä (2 bytes)
      expected += i % 3 == 0 ? "\xE2\x95\x94" : "\xC3\xA4";
    }
    const std::string text = exportOf({"S:", Text("A:b@y," + alias), "D:X,1.1.,1"});
    bool folded = false;
    for (const std::string& line : crlfLines(text)) {
      EXPECT_LE(line.size(), 75u) << line;
      const std::string content = line.starts_with(" ") ? line.substr(1) : line;
      folded = folded || line.starts_with(" ");
      ASSERT_FALSE(content.empty());
      EXPECT_NE(static_cast<unsigned char>(content.front()) & 0xC0, 0x80) << line;
      const auto last = static_cast<unsigned char>(content.back());
      EXPECT_TRUE(last < 0x80 || (last & 0xC0) == 0x80) << line;
    }
    EXPECT_TRUE(folded);
    EXPECT_EQ(valuesOf(text, "SUMMARY:"), std::vector<std::string>{expected});
  }
}

// The UID comes from the folded address, the occasion and the date: it
// stays when other entries come before it or the letter case changes, and
// differs when any of the three differs.
TEST_F(IcalExportTest, TheUidStaysForTheSameEntryAndDiffersForAnother) {
  const std::vector<std::string> first =
      valuesOf(exportOf({"S:", "A:anna@x.de", "D:GEB,12.03.1970,2", "D:X,&OSTERN,1"}), "UID:");
  freeAllTables();
  const std::vector<std::string> second = valuesOf(
      exportOf({"S:BOX", "A:neu@x.de", "D:GEB,1.1.,0", "S:", "A:ANNA@X.DE,Anna",
                "D:X,&ostern,4", "D:geb,12.3.70,7"}),
      "UID:");
  ASSERT_EQ(first.size(), 2u);
  ASSERT_EQ(second.size(), 3u);
  EXPECT_EQ(first[0], "8d4511b152cabc57@jubilot");
  EXPECT_EQ(second[2], first[0]);
  EXPECT_EQ(second[1], first[1]);
  freeAllTables();
  const std::vector<std::string> others =
      valuesOf(exportOf({"S:", "A:anna@x.de", "D:X,12.03.1970,2", "D:GEB,13.03.1970,2",
                         "A:anne@x.de", "D:GEB,12.03.1970,2"}),
               "UID:");
  ASSERT_EQ(others.size(), 3u);
  for (const std::string& uid : others) {
    EXPECT_NE(uid, first[0]);
    EXPECT_TRUE(uid.ends_with("@jubilot")) << uid;
  }
  EXPECT_NE(others[0], others[1]);
  EXPECT_NE(others[1], others[2]);
}

TEST_F(IcalExportTest, TheSameEntryTwiceGivesOneEvent) {
  read({"S:", "A:b@y", "D:X,1.1.,1", "D:X,01.01.,5", "D:X,2.1.,1"});
  const IcsCalendar calendar = icsCalendar(servers, STAMP);
  EXPECT_EQ(calendar.events, 2u);
  EXPECT_EQ(valuesOf(calendar.text, "TRIGGER:"), (std::vector<std::string>{"-P1D", "-P1D"}));
}

TEST_F(IcalExportTest, AnEmptyTableGivesAnEmptyCalendar) {
  const IcsCalendar calendar = icsCalendar(servers, STAMP);
  EXPECT_EQ(calendar.events, 0u);
  EXPECT_EQ(calendar.text,
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Jubilot//Jubilot v2.30//DE\r\n"
            "END:VCALENDAR\r\n");
}

}  // namespace
}  // namespace jubilot
