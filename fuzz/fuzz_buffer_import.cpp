// Feeds arbitrary bytes to the import as a mail buffer, with arbitrary keys
// for its questions. The import must either run through or stop with one of
// the buffer reader's exit codes (6 or 13); anything else is a finding. What
// it appends must be a DAT file that the DAT reader reads without a stop,
// made only of the import's own records: a buffer must not be able to put
// lines of its choosing into the file or make later runs stop.
//
// Input: byte 0 chooses the settings (batch mode, the reference day with
// byte 1), byte 2 is the count of key bytes that follow, then the keys (code
// page 437 codes; after the last one every key is Enter), then the buffer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/dat_file.h"
#include "data/tables.h"
#include "fuzz_support.h"
#include "import/extraction.h"
#include "platform/console.h"
#include "platform/paths.h"
#include "platform/reading.h"
#include "platform/stop.h"
#include "state/settings.h"
#include "support/text.h"

namespace {

// The keys of the current input.
std::string_view keys;
std::size_t nextKey = 0;

void installKeyConsole() {
  jubilot::platform::ConsoleHooks hooks = jubilot::fuzz::silentConsole();
  hooks.readKey = [] {
    return nextKey < keys.size() ? static_cast<unsigned char>(keys[nextKey++]) : 13;
  };
  hooks.inputEnded = [] { return nextKey >= keys.size(); };
  jubilot::platform::setConsole(hooks);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  jubilot::fuzz::setUp("buffer-import");
  installKeyConsole();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) {
    return 0;
  }
  const std::size_t keyCount = data[2] < size - 3 ? data[2] : size - 3;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 3, size - 3);
  keys = rest.substr(0, keyCount);
  nextKey = 0;

  const std::string dir = jubilot::fuzz::scratchDir();
  jubilot::fuzz::startRun("MAIL.PUF", rest.substr(keyCount));
  jubilot::settings.addMode = true;
  jubilot::settings.batch = (data[0] & 1) != 0;
  jubilot::settings.today = jubilot::fuzz::referenceDay(data);
  jubilot::settings.addBufferFile = dir + "MAIL.PUF";
  jubilot::platform::removeFile(dir + "JUBILOT.DAT");

  try {
    jubilot::importBuffer();
  } catch (const jubilot::platform::RunStopped& stopped) {
    jubilot::fuzz::require(stopped.exitCode == 6 || stopped.exitCode == 13);
  }

  std::vector<jubilot::Text> lines;
  if (jubilot::platform::readTextLines(dir + "JUBILOT.DAT", lines) ==
      jubilot::platform::ReadStatus::Ok) {
    for (const jubilot::Text& line : lines) {
      jubilot::fuzz::require(jubilot::fuzz::isImportRecord(line));
    }
    try {
      jubilot::parseDatLines(lines, dir + "JUBILOT.DAT");
    } catch (const jubilot::platform::RunStopped&) {
      jubilot::fuzz::require(false);
    }
  }
  jubilot::freeAllTables();
  return 0;
}
