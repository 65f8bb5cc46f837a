// Feeds arbitrary bytes to the log reader as JUBILOT.LOG, in both reading
// orders, and asks the log about a few dates. A stop with exit code 4 or 6
// is a valid outcome; a crash, a sanitizer report, or an answer of the
// indexed lookup that differs from a walk over the table from its head is a
// finding.
//
// The first two bytes choose the reference day.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/calendar.h"
#include "data/tables.h"
#include "fuzz_support.h"
#include "output/log_file.h"
#include "platform/stop.h"
#include "state/settings.h"
#include "support/strings.h"

using namespace jubilot;

namespace {

// The walk itself: the first entry of the table for this address (or its
// held-back form) and occasion, logged no more than leadDays before next.
LogResult walk(std::string_view address, std::string_view occasion, DateValue next,
               std::uint16_t leadDays) {
  const Text wanted = upperCopy(occasion);
  for (const LogEntry& entry : logEntries) {
    if (entry.occasion != wanted || daysBetween(entry.date, next) > leadDays) {
      continue;
    }
    if (entry.name == address) {
      return LogResult::Handled;
    }
    if (entry.name == "!" + Text(address)) {
      return LogResult::HeldBack;
    }
  }
  return LogResult::NotHandled;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::setUp("fuzz-log");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) {
    return 0;
  }
  for (const InsertMode mode : {InsertMode::AtFront, InsertMode::AtEnd}) {
    fuzz::startRun("JUBILOT.LOG", data + 2, size - 2);
    settings.today = fuzz::referenceDay(data);
    try {
      fuzz::require(readLog(mode));
    } catch (const platform::RunStopped& stopped) {
      fuzz::require(stopped.exitCode == 4 || stopped.exitCode == 6);
      freeAllTables();
      return 0;
    }
    // Ask about every logged name and occasion, with and without the mark.
    std::vector<std::pair<Text, Text>> questions;
    for (const LogEntry& entry : logEntries) {
      Text name = entry.name.text();
      if (!name.empty() && name.front() == '!') {
        name.erase(0, 1);
      }
      questions.emplace_back(name, entry.occasion);
      if (questions.size() >= 16) {
        break;
      }
    }
    for (const auto& [name, occasion] : questions) {
      for (const std::uint16_t lead : {std::uint16_t{0}, std::uint16_t{14}, std::uint16_t{400}}) {
        const DateValue next = addDays(settings.today, lead / 2);
        fuzz::require(findLogEntry(name, occasion, next, lead) == walk(name, occasion, next, lead));
      }
    }
    freeAllTables();
  }
  return 0;
}
