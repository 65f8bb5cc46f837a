// Feeds arbitrary bytes to the INI reader as its file: the store it builds,
// the look-up of every key in it, and the whole INI step of the
// configuration. A stop with one of that step's exit codes is a valid
// outcome; a crash, a sanitizer report or a look-up that disagrees with the
// store is a finding.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "platform/stop.h"
#include "run/ini_file.h"

using namespace jubilot;

namespace {

// The value of the first key of that name in the first section of that name.
Text firstValue(const IniStore& store, const IniSection& section, const IniKey& key) {
  for (const IniSection& candidate : store) {
    if (candidate.name == section.name) {
      for (const IniKey& k : candidate.keys) {
        if (k.key == key.key) {
          return k.value;
        }
      }
      return Text();
    }
  }
  return Text();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::setUp("fuzz-ini");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::startRun("JUBILOT.INI", data, size);
  try {
    const IniStore store = loadIni(concat({settings.programDir, settings.iniFileName}));
    for (const IniSection& section : store) {
      fuzz::require(section.name.startsWith("[") && section.name.endsWith("]"));
      for (const IniKey& key : section.keys) {
        fuzz::require(!key.key.empty());
        fuzz::require(iniValue(store, section.name, key.key) == firstValue(store, section, key));
      }
    }
    applyIniFile(CommandLineFlags{});
  } catch (const platform::RunStopped& stopped) {
    fuzz::require(stopped.exitCode == 1 || stopped.exitCode == 2 || stopped.exitCode == 3 ||
                  stopped.exitCode == 16);
  }
  freeAllTables();
  return 0;
}
