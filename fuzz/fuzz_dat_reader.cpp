// Feeds arbitrary bytes to the DAT reader as the lines of a file. The
// reader must either read the file or stop the run with one of its
// messages (RunStopped); anything else is a finding.
//
// The first byte chooses the settings (sorting, inverse order, progress
// output, log holding time); the rest is the file, split at LF, a CR before
// the LF dropped, each line cut to 255 bytes as the platform reads it.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "calendar/date_value.h"
#include "data/dat_file.h"
#include "data/tables.h"
#include "platform/console.h"
#include "platform/stop.h"
#include "state/settings.h"
#include "support/text.h"

namespace {

std::vector<jubilot::Text> splitLines(std::string_view bytes) {
  std::vector<jubilot::Text> lines;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    lines.emplace_back(line);
    if (end == std::string_view::npos) {
      break;
    }
    bytes.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool silenced = [] {
    jubilot::platform::ConsoleHooks silent = jubilot::platform::terminalConsole();
    silent.write = [](std::string_view) {};
    silent.flush = [] {};
    jubilot::platform::setConsole(silent);
    return true;
  }();
  (void)silenced;
  if (size == 0) {
    return 0;
  }
  const std::uint8_t choice = data[0];
  jubilot::resetSettings();
  jubilot::freeAllTables();
  jubilot::settings.sort = (choice & 1) != 0;
  jubilot::settings.sortInverse = (choice & 2) != 0;
  jubilot::settings.quiet = (choice & 4) != 0;
  jubilot::settings.info = (choice & 8) != 0;
  jubilot::settings.report = (choice & 16) != 0;
  jubilot::settings.logKeepDays = static_cast<std::uint16_t>((choice >> 5) * 10);
  jubilot::settings.today = jubilot::makeDate(2026, 12, 21);
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    jubilot::parseDatLines(splitLines(bytes), "/fuzz/JUBILOT.DAT");
  } catch (const jubilot::platform::RunStopped&) {
    // An error message and its exit code: an expected end.
  }
  jubilot::freeAllTables();
  return 0;
}
