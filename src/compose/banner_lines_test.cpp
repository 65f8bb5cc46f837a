/*
 * Checks the banner as a list and as console output, byte for byte, so a new version text in the
 * identity constants has to be carried over here too.
 */
#include "compose/banner_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/scripted_console.h"
#include "tests/support/text_lines.h"

namespace jubilot {
namespace {

TEST(BannerLines, TheListsGetTheTwoLinesAndAnEmptyOneBehindWhatTheyHold) {
  TextList list;
  // A line already in the list shows that the banner goes behind it and replaces nothing.
  list.push_back(TextLine{"vorher"});
  appendBannerLines(list);
  EXPECT_EQ(testing::linesOf(list),
            (std::vector<std::string>{
                "vorher",
                "Jubilot v2.30  (c) 1996-2026 Jan Berger, 2:2426/1120.17",
                "Freeware. Fragen, Fehler und Anregungen bitte an jubilot@example.org",
                "",
            }));
}

TEST(BannerLines, TheConsoleShowsThemBetweenEmptyLines) {
  testing::ScriptedConsole console;
  printBannerLines();
  // The first line break is the console's own.
  EXPECT_EQ(console.output(),
            "\n"
            "Jubilot v2.30  (c) 1996-2026 Jan Berger, 2:2426/1120.17\n"
            "Freeware. Fragen, Fehler und Anregungen bitte an jubilot@example.org\n"
            "\n");
}

}  // namespace
}  // namespace jubilot
