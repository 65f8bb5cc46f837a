// Feeds arbitrary bytes to the DAT reader as the lines of a file. The
// reader must either read the file or stop the run with one of its
// messages (RunStopped); anything else is a finding. The same lines are
// then read twice more, quietly: led by a comment line, and led by a macro
// that no line names, so that every rest is looked at for it. Both readings
// must end alike (exit code, console output, every record).
//
// The first byte chooses the settings (sorting, inverse order, progress
// output, log holding time); the rest is the file, split at LF, a CR before
// the LF dropped, each line cut to 255 bytes as the platform reads it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/date_value.h"
#include "data/dat_file.h"
#include "data/tables.h"
#include "fuzz_support.h"
#include "platform/console.h"
#include "platform/stop.h"
#include "state/settings.h"
#include "support/text.h"

namespace {

// The lines of a file as the platform reads them: split at LF, a CR
// before the LF dropped, no line after a final LF.
std::vector<jubilot::Text> splitLines(std::string_view bytes) {
  std::vector<std::string_view> pieces = jubilot::fuzz::splitAtLineFeeds(bytes);
  if (pieces.back().empty()) {
    pieces.pop_back();
  }
  std::vector<jubilot::Text> lines;
  for (std::string_view line : pieces) {
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    lines.emplace_back(line);
  }
  return lines;
}

std::string consoleText;

// The exit code (or "read"), the console output and every record.
std::string outcomeOf(std::vector<jubilot::Text> lines) {
  consoleText.clear();
  std::string outcome;
  try {
    jubilot::parseDatLines(std::move(lines), "/fuzz/JUBILOT.DAT");
    outcome = "read\n";
  } catch (const jubilot::platform::RunStopped& stopped) {
    outcome = "stopped " + std::to_string(stopped.exitCode) + "\n";
  }
  outcome += consoleText;
  for (const jubilot::ServerRecord& server : jubilot::servers) {
    outcome += "S" + std::string(server.name.view()) + "\n";
    for (const jubilot::AddressRecord& address : server.addresses) {
      outcome += "A" + std::string(address.address.view()) + "|" +
                 std::string(address.alias.view()) + "\n";
      for (const jubilot::DateEntry& d : address.dates) {
        outcome += "D" + std::string(d.occasion.view()) + "|" +
                   (d.macroText ? std::string(d.macroText->view()) : std::string("-")) + "|" +
                   std::to_string(d.date) + "|" + std::to_string(d.nextDate) + "|" +
                   std::to_string(d.leadDays) + "|" + std::to_string(d.daysSince) + "\n";
      }
    }
  }
  for (const jubilot::TextLine& line : jubilot::reportLines) {
    outcome += "R" + std::string(line.text.view()) + "\n";
  }
  return outcome + "keep " + std::to_string(jubilot::settings.logKeepDays) + "\n";
}

// A fresh table state and the settings of the input's first byte.
void prepare(std::uint8_t choice) {
  jubilot::resetSettings();
  jubilot::freeAllTables();
  jubilot::settings.sort = (choice & 1) != 0;
  jubilot::settings.sortInverse = (choice & 2) != 0;
  jubilot::settings.quiet = (choice & 4) != 0;
  jubilot::settings.info = (choice & 8) != 0;
  jubilot::settings.report = (choice & 16) != 0;
  jubilot::settings.logKeepDays = static_cast<std::uint16_t>((choice >> 5) * 10);
  jubilot::settings.today = jubilot::makeDate(2026, 12, 21);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  jubilot::platform::ConsoleHooks capture = jubilot::fuzz::silentConsole();
  capture.write = [](std::string_view text) { consoleText.append(text); };
  jubilot::platform::setConsole(capture);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const std::uint8_t choice = data[0];
  prepare(choice);
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::vector<jubilot::Text> lines = splitLines(bytes);
  // An error message and its exit code is an expected end.
  outcomeOf(lines);

  std::vector<jubilot::Text> plain = {jubilot::Text("# comment")};
  std::vector<jubilot::Text> general = {jubilot::Text("M:$NEVER.USED=x")};
  plain.insert(plain.end(), lines.begin(), lines.end());
  general.insert(general.end(), lines.begin(), lines.end());
  bool namesTheMacro = false;
  for (const jubilot::Text& line : lines) {
    namesTheMacro = namesTheMacro || line.view().find("$NEVER.USED") != std::string_view::npos;
  }
  if (!namesTheMacro) {
    prepare(static_cast<std::uint8_t>(choice | 4));
    const std::string plainOutcome = outcomeOf(plain);
    prepare(static_cast<std::uint8_t>(choice | 4));
    const std::string generalOutcome = outcomeOf(general);
    if (plainOutcome != generalOutcome) {
      std::abort();  // the two readings differ
    }
  }
  jubilot::freeAllTables();
  return 0;
}
