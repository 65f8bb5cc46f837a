/*
 * Runs the console helpers against a ScriptedConsole, which supplies the keys, collects the output
 * and can pose as a pipe, so that the tests compare exact bytes and the number of keys read. The
 * paging tests change the global settings and reset them before and after, so that no other test
 * sees their page length. The progress position cannot be reset from here, and the file name test
 * draws random letters, so these two check properties that hold for every outcome.
 */
#include "support/console.h"

#include <gtest/gtest.h>

#include <set>

#include "state/settings.h"
#include "tests/support/scripted_console.h"

namespace jubilot {
namespace {

using testing::ScriptedConsole;

TEST(AskYesNo, TakesOnlyJOrNInEitherCase) {
  struct Case {
    std::string keys;
    bool answer;
    // Ignored keys count too: "xyz" takes three reads before the end of the input gives N.
    std::size_t keysRead;
    const char* echo;
  };
  // The strings with a NUL inside state their lengths, 6 and 2, because building them from the
  // bare literal would stop at the \0.
  const Case cases[] = {
      {"j", true, 1, "Weiter? J"},
      {"J", true, 1, "Weiter? J"},
      {"n", false, 1, "Weiter? N"},
      {std::string("\r\x1B" "x\0yJ", 6), true, 6, "Weiter? J"},  // Enter, Escape, other keys ignored
      {std::string("\0n", 2), false, 2, "Weiter? N"},
      {"", false, 0, "Weiter? N"},     // closed input answers N
      {"xyz", false, 3, "Weiter? N"},  // input ends before an answer
  };
  for (const Case& c : cases) {
    ScriptedConsole console(c.keys);
    EXPECT_EQ(askYesNo("Weiter? "), c.answer) << c.keys;
    EXPECT_EQ(console.keysRead(), c.keysRead) << c.keys;
    EXPECT_EQ(console.output(), c.echo) << c.keys;
  }
}

TEST(PageStep, PausesAtAFullPageOnlyInPageMode) {
  const std::string prompt = "--- Weiter --- Bitte die Any-Key-Taste dr\x81" "cken ... :-)";
  const std::string blank = "\r" + std::string(54, ' ') + "\r";
  // The blanks above are counted by hand, so a prompt of another length stops the test here.
  ASSERT_EQ(prompt.size(), 54u);
  resetSettings();
  settings.pageLength = 3;
  {
    settings.pageMode = true;
    ScriptedConsole console("ab");
    int counter = 0;
    for (int i = 1; i <= 7; ++i) {
      printPagedLine(std::to_string(i), counter);
    }
    EXPECT_EQ(console.output(), "1\n2\n3\n" + prompt + blank + "4\n5\n6\n" + prompt + blank + "7\n");
    EXPECT_EQ(console.keysRead(), 2u);
    EXPECT_EQ(counter, 1);
  }
  {
    settings.pageMode = false;
    ScriptedConsole console("ab");
    int counter = 0;
    for (int i = 1; i <= 7; ++i) {
      printPagedLine("x", counter);
    }
    EXPECT_EQ(console.output(), "x\nx\nx\nx\nx\nx\nx\n");
    EXPECT_EQ(console.keysRead(), 0u);
    EXPECT_EQ(counter, 7);
  }
  {
    // A counter that starts at the page length pauses at once.
    settings.pageMode = true;
    ScriptedConsole console;
    int counter = 3;
    // The counter goes to 4 before it is compared with 3, so a test for equality in pageStep would
    // miss this pause.
    pageStep(counter, 3);
    EXPECT_EQ(console.output(), prompt + blank);
    EXPECT_EQ(counter, 0);
  }
  resetSettings();
}

TEST(PageStep, OnAPipeOnlyCountsEvenInPageMode) {
  resetSettings();
  settings.pageLength = 3;
  settings.pageMode = true;
  // Keys are on offer although none should be taken, so an unwanted wait shows up in keysRead.
  ScriptedConsole console("ab");
  console.setTerminal(false);
  int counter = 0;
  for (int i = 1; i <= 7; ++i) {
    printPagedLine(std::to_string(i), counter);
  }
  EXPECT_EQ(console.output(), "1\n2\n3\n4\n5\n6\n7\n");
  EXPECT_EQ(console.keysRead(), 0u);
  EXPECT_EQ(counter, 7);
  resetSettings();
}

TEST(ShowProgress, TurnsThroughFourCharacters) {
  ScriptedConsole console;
  // Four steps make a full cycle; the fifth shows that it wraps round to its first character.
  for (int i = 0; i < 5; ++i) {
    showProgress();
  }
  // The counter is run-wide, so start anywhere in the cycle.
  const std::string cycle = "\b-\b\\\b|\b/";
  const std::string out = console.output();
  ASSERT_EQ(out.size(), 10u);
  // Five steps write 10 bytes and can begin at offset 0, 2, 4 or 6 of the cycle; the last case
  // ends at 16, just the length of two cycles.
  const std::string twice = cycle + cycle;
  EXPECT_NE(twice.find(out), std::string::npos) << out;
}

TEST(ShowProgress, WritesNothingOnAPipe) {
  ScriptedConsole console;
  console.setTerminal(false);
  for (int i = 0; i < 5; ++i) {
    showProgress();
  }
  endProgress();
  EXPECT_EQ(console.output(), "");
}

TEST(ShowProgress, EndPutsTheExclamationMarkBackOnATerminal) {
  ScriptedConsole console;
  endProgress();
  EXPECT_EQ(console.output(), "\b!");
}

TEST(VaryFileName, ChangesOneLetterOfTheNameOnly) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    Text path("/xp/AUTOEXEC/JUB00001.msg");
    varyFileName(path);
    // 13 bytes of directory, 8 of name and 4 of extension; the loop below relies on this when it
    // reads path[13 + k].
    ASSERT_EQ(path.size(), 25u);
    EXPECT_TRUE(path.startsWith("/xp/AUTOEXEC/"));
    EXPECT_TRUE(path.endsWith(".msg"));
    int changed = 0;
    const std::string before = "JUB00001";
    for (std::size_t k = 0; k < 8; ++k) {
      const char c = path[13 + k];
      if (c != before[k]) {
        ++changed;
        EXPECT_TRUE(c >= 'A' && c <= 'Z') << path.str();
      }
    }
    // Not exactly one: the letter drawn may be the one already there, such as J at the first
    // place.
    EXPECT_LE(changed, 1) << path.str();
    seen.insert(path.str());
  }
  EXPECT_GT(seen.size(), 20u);  // the position and the letter are random
  Text noName("/xp/AUTOEXEC/.msg");
  varyFileName(noName);
  EXPECT_EQ(noName.str(), "/xp/AUTOEXEC/.msg");
  // The last dot lies before the name, which starts at 5, so the name counts as having no
  // extension and A or B is replaced.
  Text dotInDir("/x.y/AB");
  varyFileName(dotInDir);
  EXPECT_TRUE(dotInDir.startsWith("/x.y/"));
}

TEST(FatalError, WritesOneLineAndStopsWithTheCode) {
  ScriptedConsole console;
  try {
    fatalError(7, "Fehler in X: kein Servereintrag.");
    // Reached only if fatalError returned instead of throwing.
    FAIL();
  } catch (const platform::RunStopped& stopped) {
    EXPECT_EQ(stopped.exitCode, 7);
  }
  EXPECT_EQ(console.output(), "Fehler in X: kein Servereintrag.\n");
}

}  // namespace
}  // namespace jubilot
