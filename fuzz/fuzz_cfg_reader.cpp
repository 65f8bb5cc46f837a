// Feeds arbitrary bytes to the CFG reader as its file. A stop with one of
// its exit codes is a valid outcome; a crash, a sanitizer report or a table
// that breaks the reader's rules is a finding.
#include <cstddef>
#include <cstdint>

#include "data/cfg_file.h"
#include "fuzz_support.h"
#include "platform/stop.h"

using namespace jubilot;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::setUp("fuzz-cfg");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::startRun("JUBILOT.CFG", data, size);
  try {
    readCfgFile();
    for (const Occasion& occasion : occasions) {
      for (std::size_t i = 0; i < occasion.name.size(); ++i) {
        fuzz::require(occasion.name[i] < 'a' || occasion.name[i] > 'z');
      }
      fuzz::require(occasion.description.find('#') == Text::npos);
      for (const TextLine& line : occasion.templateLines) {
        fuzz::require(fuzz::isTemplateLine(line.text) && line.text != "-*-");
      }
    }
  } catch (const platform::RunStopped& stopped) {
    fuzz::require(stopped.exitCode == 4 || stopped.exitCode == 5 || stopped.exitCode == 6);
  }
  freeAllTables();
  return 0;
}
