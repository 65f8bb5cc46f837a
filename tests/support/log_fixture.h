// A fixture for the tests of the log (output/log_file.h): a fresh run whose
// program directory is a scratch folder and whose day is 15 March 2024,
// with writers and readers of its JUBILOT.LOG, and the log table as rows
// that compare and print.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/calendar.h"
#include "data/tables.h"
#include "output/delivery.h"
#include "output/log_file.h"
#include "state/settings.h"
#include "tests/support/fresh_run.h"
#include "tests/support/scoped_temp_dir.h"

namespace jubilot::testing {

inline DateValue date(unsigned year, unsigned month, unsigned day) {
  return makeDate(year, month, day);
}

struct Row {
  std::string name;
  std::string occasion;
  DateValue date = 0;
  bool operator==(const Row&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Row& row) {
  return out << "{" << row.name << " | " << row.occasion << " | " << dayOf(row.date) << "."
             << monthOf(row.date) << "." << yearOf(row.date) << "}";
}

inline std::vector<Row> rowsOf(const LogTable& table) {
  std::vector<Row> rows;
  for (const LogEntry& entry : table) {
    rows.push_back(Row{entry.name.str(), entry.occasion.str(), entry.date});
  }
  return rows;
}

class LogFixture : public FreshRunTest {
 protected:
  void SetUp() override {
    FreshRunTest::SetUp();
    settings.programDir = dir_.path();
    settings.today = date(2024, 3, 15);
  }
  std::string log() const { return dir_.read("JUBILOT.LOG"); }
  // Writes the lines as JUBILOT.LOG, each ended by CR LF.
  void writeLog(const std::vector<Text>& lines) {
    std::string bytes;
    for (const Text& line : lines) {
      bytes += line.str() + "\r\n";
    }
    dir_.write("JUBILOT.LOG", bytes);
  }
  // Writes the lines as JUBILOT.LOG and reads them into logEntries.
  void readLogOf(const std::vector<Text>& lines, InsertMode mode) {
    writeLog(lines);
    freeLogEntries();
    ASSERT_TRUE(readLog(mode));
  }
  // Logs the line as a run does: committed by a delivery of its own.
  static void commitLogLine(std::string_view line) {
    Delivery delivery;
    delivery.commit(LoggedMail{std::nullopt, Text(line), Text()});
    delivery.close();
  }

  ScopedTempDir dir_;
};

}  // namespace jubilot::testing
