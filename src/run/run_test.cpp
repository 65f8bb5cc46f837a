#include "run/run.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <vector>

#include "data/tables.h"
#include "output/calendar_frame.h"
#include "platform/run_lock.h"
#include "platform/stop.h"
#include "state/settings.h"
#include "tests/support/other_run.h"
#include "tests/support/scoped_temp_dir.h"
#include "tests/support/scripted_console.h"
#include "tests/support/text_lines.h"

namespace jubilot {
namespace {

using testing::ScopedTempDir;
using testing::ScriptedConsole;

using testing::linesOf;

// A program directory with the four own files and a CrossPoint tree, given
// to the run through JUBILOT_DIR.
class ConfigureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.write("prog/JUBILOT.INI", "[ENVIRONMENT]\r\nXP-PATH=" + dir_.file("xp") +
                                       "\r\n[PREFERENCES]\r\n" + preferences_);
    dir_.write("prog/JUBILOT.DAT", "");
    dir_.write("prog/JUBILOT.CFG", "");
    dir_.write("prog/JUBILOT.SIG", "");
    dir_.makeDir("xp/AUTOEXEC");
    ::setenv("JUBILOT_DIR", dir_.file("prog").c_str(), 1);
  }
  void TearDown() override {
    platform::releaseRunLock();
    ::unsetenv("JUBILOT_DIR");
    freeAllTables();
    resetSettings();
  }
  void writePreferences(const std::string& lines) {
    dir_.write("prog/JUBILOT.INI",
               "[ENVIRONMENT]\r\nXP-PATH=" + dir_.file("xp") + "\r\n[PREFERENCES]\r\n" + lines);
  }

  ScopedTempDir dir_;
  std::string preferences_;
};

const char* const BANNER_1 = "Jubilot v2.30  (c) 1996-2026 Jan Berger, 2:2426/1120.17";
const char* const BANNER_2 = "Freeware. Fragen, Fehler und Anregungen bitte an jubilot@example.org";

TEST_F(ConfigureTest, CalendarHeadingAlwaysAndReportOnlyWhenAsked) {
  ScriptedConsole console("", 40);
  configure({"/Q"});
  EXPECT_EQ(settings.pageLength, 38);
  EXPECT_TRUE(reportLines.empty());
  std::vector<std::string> expected = {BANNER_1, BANNER_2, ""};
  for (const Text& line : calendarHeadLines()) {
    expected.push_back(line.str());
  }
  EXPECT_EQ(linesOf(calendarLines), expected);
  EXPECT_EQ(console.output(), "");
  EXPECT_NE(settings.today, 0);
}

TEST_F(ConfigureTest, ReportStartsWithBannerAndSummaryWithInfo) {
  writePreferences("SW_REPORT=1\r\nFIDO_ADDRESS_CHECK=1\r\n");
  ScriptedConsole console;
  configure({"/Q", "/I"});
  const std::vector<std::string> report = linesOf(reportLines);
  // Stops the test here if the list is too short for the fixed indexes below.
  ASSERT_GE(report.size(), 4u);
  EXPECT_EQ(report[0], BANNER_1);
  EXPECT_EQ(report[1], BANNER_2);
  EXPECT_EQ(report[2], "");
  EXPECT_EQ(report[3].rfind("Betriebssystem: ", 0), 0u);
  EXPECT_NE(std::find(report.begin(), report.end(), "Bei unbekannter Adresse: User fragen"),
            report.end());
  EXPECT_NE(std::find(report.begin(), report.end(), "Report erzeugen: immer"), report.end());
  EXPECT_EQ(report.back(), "");
  // The screen shows the other form of the same line.
  EXPECT_NE(console.output().find("Bei unbekannter Fido-Adresse: User fragen\n"),
            std::string::npos);
}

TEST_F(ConfigureTest, HelpSkipsSummaryAndReport) {
  writePreferences("SW_REPORT=1\r\nSW_INFO=1\r\n");
  ScriptedConsole console;
  // The INI file is still applied under /H, so both switches are on; the summary and the report
  // stay out because configure tests settings.help before each of them.
  configure({"/H", "/B"});
  EXPECT_TRUE(reportLines.empty());
  EXPECT_EQ(console.output().find("Betriebssystem"), std::string::npos);
  EXPECT_FALSE(settings.pageMode);
}

TEST_F(ConfigureTest, FixedRulesBetweenSwitches) {
  ScriptedConsole console;
  // /C brings sort with it. /P comes last, yet page mode ends up off, because configure applies
  // the batch rule only after the whole command line is parsed.
  configure({"/Q", "/C", "/B", "/P"});
  EXPECT_TRUE(settings.sort);
  EXPECT_FALSE(settings.pageMode);
  // JUBILOT_DIR was set without the final slash; programDir must end in one because ownFilePath
  // appends the name directly.
  EXPECT_EQ(settings.programDir, dir_.file("prog/"));
}

// One run at a time: the configure step takes the lock in the program
// directory as soon as it knows that directory, and holds it for the run.
TEST_F(ConfigureTest, TakesTheRunLockInTheProgramDirectory) {
  ScriptedConsole console;
  configure({"/Q"});
  EXPECT_TRUE(dir_.exists("prog/JUBILOT.LCK"));
  {
    testing::OtherRun other;
    EXPECT_FALSE(other.start(dir_.file("prog/JUBILOT.LCK")));
  }
  platform::releaseRunLock();
  testing::OtherRun other;
  EXPECT_TRUE(other.start(dir_.file("prog/JUBILOT.LCK")));
}

// A whole run lets go of the lock at its end, so that the next run of the
// same process (or another) gets it.
TEST_F(ConfigureTest, TheRunLetsGoOfTheLockAtItsEnd) {
  // The run installs its signal handlers; the test process keeps its own.
  const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCONT, SIGPIPE, SIGXFSZ};
  std::vector<void (*)(int)> handlers;
  for (const int signal : signals) {
    handlers.push_back(std::signal(signal, SIG_DFL));
    std::signal(signal, handlers.back());
  }
  ScriptedConsole console;
  char program[] = "jubilot";
  char help[] = "/H";
  char* argv[] = {program, help, nullptr};
  const int code = runProgram(2, argv);
  for (std::size_t i = 0; i < handlers.size(); ++i) {
    std::signal(signals[i], handlers[i]);
  }
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(dir_.exists("prog/JUBILOT.LCK"));
  testing::OtherRun other;
  EXPECT_TRUE(other.start(dir_.file("prog/JUBILOT.LCK")));
}

}  // namespace
}  // namespace jubilot
