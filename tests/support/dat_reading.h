// A fixture for tests of the DAT reader: lines read as a DAT file from
// memory (parseDatLines) on 21.12.2026 in quiet mode, against the CFG
// occasions of `cfg`, and the error and warning blocks it writes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calendar/calendar.h"
#include "calendar/date_value.h"
#include "data/dat_file.h"
#include "data/tables.h"
#include "platform/stop.h"
#include "state/settings.h"
#include "support/text.h"
#include "tests/support/cfg_occasions.h"
#include "tests/support/fresh_run.h"
#include "tests/support/scripted_console.h"

namespace jubilot::testing {

// The path the lines are read under, as messages name it.
inline constexpr std::string_view DAT_TEST_PATH = "/daten/JUBILOT.DAT";

// What a stopped reading gave: its exit code and the console output.
struct Stopped {
  int code = -1;
  std::string output;
};

// The error block of the line reader for line `line` and its message tail.
inline std::string errorBlock(int line, std::string_view text, std::string_view tail) {
  return "\n\nFehler in Zeile " + std::to_string(line) + ":\n" + std::string(text) + "\n\n" +
         "Fehler in " + std::string(DAT_TEST_PATH) + std::string(tail) + "\n";
}

// The warning block of the line reader for line `line` and its message tail.
inline std::string warningBlock(int line, std::string_view text, std::string_view tail) {
  return "\n\nWarnung in Zeile " + std::to_string(line) + ":\n" + std::string(text) + "\n\n" +
         "Warnung in " + std::string(DAT_TEST_PATH) + std::string(tail) + "\n\n";
}

class DatReadingTest : public FreshRunTest {
 protected:
  void SetUp() override {
    FreshRunTest::SetUp();
    settings.today = makeDate(2026, 12, 21);
    settings.quiet = true;
  }

  // The occasions of the CFG file the reading sees: those the tests name,
  // so that a reading warns only where a test asks for it.
  std::vector<std::string_view> cfg = {"X", "GEB"};

  // Reads the lines; gives the console output.
  std::string read(std::vector<Text> lines) {
    ScriptedConsole console;
    setOccasions(cfg);
    parseDatLines(std::move(lines), DAT_TEST_PATH);
    return console.output();
  }

  // Reads lines that must stop the run.
  Stopped stop(std::vector<Text> lines) {
    ScriptedConsole console;
    Stopped result;
    setOccasions(cfg);
    try {
      parseDatLines(std::move(lines), DAT_TEST_PATH);
      ADD_FAILURE() << "the run went on";
    } catch (const platform::RunStopped& stopped) {
      result.code = stopped.exitCode;
    }
    result.output = console.output();
    return result;
  }
};

// A date as the tests show it: day.month.year, "-" for no year.
inline std::string show(DateValue d) {
  const unsigned year = yearOf(d);
  return std::to_string(dayOf(d)) + "." + std::to_string(monthOf(d)) + "." +
         (year == NO_YEAR ? std::string("-") : std::to_string(year));
}

// The reader's tests: the occasions their lines name, and the one entry of
// a file of one date.
class DatFileTest : public DatReadingTest {
 protected:
  void SetUp() override {
    DatReadingTest::SetUp();
    cfg = {"X", "GEB", "GEBURTSTAG", "HOCHZEIT", "NAMENSTAG", "T", "TAG", "TERMIN", "$T", "Y"};
  }

  // The one date entry of the first address of the first server.
  const DateEntry& onlyDate() {
    EXPECT_EQ(servers.size(), 1u);
    EXPECT_EQ(servers.front().addresses.size(), 1u);
    EXPECT_EQ(servers.front().addresses.front().dates.size(), 1u);
    return servers.front().addresses.front().dates.front();
  }
};

}  // namespace jubilot::testing
