// Shared set-up of the reader fuzz targets: a silent console and a scratch
// program directory in which each input stands as a file. The files are
// served from memory (the platform layer's reads see them as files), so the
// readers run their whole way, line splitting included, without the disk
// slowing every input down.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>

#include "calendar/date_value.h"
#include "data/tables.h"
#include "platform/console.h"
#include "platform/files.h"
#include "state/settings.h"

namespace jubilot::fuzz {

inline std::string& scratchDir() {
  static std::string dir;
  return dir;
}

inline void removeScratchDir() {
  std::error_code ignored;
  std::filesystem::remove_all(scratchDir(), ignored);
}

// Installs the silent console and makes the scratch directory (removed at
// exit); `name` tells the targets' directories apart.
inline void setUp(std::string_view name) {
  platform::ConsoleHooks silent;
  silent.write = [](std::string_view) {};
  silent.flush = [] {};
  silent.readKey = [] { return 13; };
  silent.inputEnded = [] { return true; };
  silent.screenRows = [] { return 25; };
  platform::setConsole(silent);
  std::random_device random;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      ("jubilot-" + std::string(name) + "-" + std::to_string(random()) + std::to_string(random()));
  std::filesystem::create_directories(dir);
  scratchDir() = dir.string() + "/";
  std::atexit(removeScratchDir);
}

// Puts bytes at scratchDir() + name, as a file the readers see.
inline void serveFile(std::string_view name, std::string_view bytes) {
  platform::serveFromMemory(scratchDir() + std::string(name), std::string(bytes));
}

// Fresh settings and tables with programDir at the scratch directory, and
// the input there as the file `name` (the files of the input before are
// gone).
inline void startRun(std::string_view name, const std::uint8_t* data, std::size_t size) {
  resetSettings();
  freeAllTables();
  platform::stopServingFromMemory();
  settings.programDir = scratchDir();
  serveFile(name, std::string_view(reinterpret_cast<const char*>(data), size));
}

// The reference day chosen by the first two bytes of an input (at least
// two): a day 1..28 of any month in the years 1700..2199.
inline DateValue referenceDay(const std::uint8_t* data) {
  const unsigned seed = static_cast<unsigned>(data[0]) << 8 | data[1];
  return makeDate(1700 + seed % 500, 1 + (seed >> 9) % 12, 1 + seed % 28);
}

// Ends the process loudly when a property of the result does not hold.
inline void require(bool condition) {
  if (!condition) {
    __builtin_trap();
  }
}

// A line as a template reader keeps it: no trailing blank, no comment.
inline bool isTemplateLine(const Text& line) {
  return line.empty() || (line.front() != '#' && line.back() != ' ' && line.back() != '\t');
}

}  // namespace jubilot::fuzz
