/*
 * Checks the calendar table byte by byte against expected lines written out in code page 437. The
 * head and foot tests fix the column widths, and the row test runs a table of cases through
 * calendarRow with one fixed day as today. Sizes are checked besides the contents, because a line
 * of another length would break the right edge.
 */
#include "output/calendar_frame.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "calendar/calendar.h"

namespace jubilot {
namespace {

// Joins the pieces of an expected line.
std::string cat(std::initializer_list<std::string> pieces) {
  // Taking std::string pieces lets plain literals stand next to each other in a list, where +
  // between two literals would not compile.
  std::string out;
  for (const std::string& p : pieces) {
    out.append(p);
  }
  return out;
}

TEST(CalendarFrame, TheHeadIsFiveLinesOf78BoxCharacters) {
  const std::vector<Text> lines = calendarHeadLines();
  // A fatal check, since the lines are indexed below and a shorter vector would be read past its
  // end.
  ASSERT_EQ(lines.size(), 5u);
  for (const Text& line : lines) {
    EXPECT_EQ(line.size(), 78u) << line.str();
  }
  EXPECT_EQ(lines[0].str(), cat({"\xC9", std::string(76, '\xCD'), "\xBB"}));
  EXPECT_EQ(lines[1].str(), cat({"\xBA", std::string(27, ' '), "Jubilot-Terminkalender",
                                 std::string(27, ' '), "\xBA"}));
  EXPECT_EQ(lines[2].str(), cat({"\xC7", std::string(16, '\xC4'), "\xC2", std::string(5, '\xC4'),
                                 "\xC2", std::string(53, '\xC4'), "\xB6"}));
  // The last column holds 12 characters of heading and 41 blanks, which makes its 53.
  EXPECT_EQ(lines[3].str(), cat({"\xBA     Datum      \xB3Tage \xB3 Name, Anla\xE1",
                                 std::string(41, ' '), "\xBA"}));
  EXPECT_EQ(lines[4].str(), cat({"\xC7", std::string(16, '\xC4'), "\xC5", std::string(5, '\xC4'),
                                 "\xC5", std::string(53, '\xC4'), "\xB6"}));
}

TEST(CalendarFrame, TheFootClosesTheThreeColumns) {
  EXPECT_EQ(calendarFootLine().str(),
            "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
            "\xCF\xCD\xCD\xCD\xCD\xCD"
            "\xCF" +
                std::string(53, '\xCD') + "\xBC");
  // Three corners and junctions more than the columns need at the edges would show here: 1 + 16 +
  // 1 + 5 + 1 + 53 + 1 is 78.
  EXPECT_EQ(calendarFootLine().size(), 78u);
}

TEST(CalendarFrame, ARowIs78CharactersWithTheFrame) {
  const DateValue today = makeDate(2026, 12, 21);
  struct Case {
    const char* occasion;
    DateValue next;
    std::string address;
    std::string row;
  };
  // "Lang" has 70 letters for 52 places, so the name is cut and the occasion drops out entirely.
  // "Fern" has a four-digit day count, which leaves 51 places: 7 for the text and 44 blanks.
  // "Ohne" has no mark to strip and keeps its whole address.
  const Case cases[] = {
      {"ZAHNARZT", makeDate(2026, 12, 23), "*Termine",
       "\xBA Mi, 23.12.2026 \xB3   2 \xB3 Termine, ZAHNARZT" + std::string(35, ' ') + "\xBA"},
      {"Heute", makeDate(2026, 12, 21), "*Praxis Dr. M\x81ller",
       "\xBA Mo, 21.12.2026 \xB3   0 \xB3 Praxis Dr. M\x81ller, Heute" + std::string(28, ' ') +
           "\xBA"},
      {"Lang", makeDate(2029, 1, 1), "*" + std::string(70, 'x'),
       "\xBA Mo, 01.01.2029 \xB3 742 \xB3 " + std::string(52, 'x') + "\xBA"},
      {"Fern", makeDate(2030, 1, 1), "*x",
       "\xBA Di, 01.01.2030 \xB3 1107 \xB3 x, Fern" + std::string(44, ' ') + "\xBA"},
      {"Ohne", makeDate(2026, 12, 22), "Termine",
       "\xBA Di, 22.12.2026 \xB3   1 \xB3 Termine, Ohne" + std::string(39, ' ') + "\xBA"},
  };
  for (const Case& c : cases) {
    const Text row = calendarRow(c.occasion, c.next, c.address, today);
    EXPECT_EQ(row.str(), c.row) << c.address;
    EXPECT_EQ(row.size(), 78u) << c.address;
  }
}

}  // namespace
}  // namespace jubilot
