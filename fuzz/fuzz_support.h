// Shared set-up of the fuzz targets: a silent console, a scratch program
// directory in which each input stands as a file, and the ways the targets
// cut an input into its parts. The files are served from memory (the
// platform layer's reads see them as files), so the readers run their whole
// way, line splitting included, without the disk slowing every input down.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/date_value.h"
#include "data/tables.h"
#include "platform/console.h"
#include "platform/memory_files.h"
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

// A console that shows nothing, has 25 rows and an ended input that
// answers every key with Enter. A target that needs more replaces a hook
// before it installs the console.
inline platform::ConsoleHooks silentConsole() {
  platform::ConsoleHooks silent;
  silent.write = [](std::string_view) {};
  silent.flush = [] {};
  silent.readKey = [] { return 13; };
  silent.inputEnded = [] { return true; };
  silent.screenRows = [] { return 25; };
  return silent;
}

// Installs the silent console and makes the scratch directory (removed at
// exit); `name` tells the targets' directories apart.
inline void setUp(std::string_view name) {
  platform::setConsole(silentConsole());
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

// Fresh settings and tables with programDir at the scratch directory; the
// files served for the input before are gone.
inline void freshRun() {
  resetSettings();
  freeAllTables();
  platform::stopServingFromMemory();
  settings.programDir = scratchDir();
}

// A fresh run (see freshRun) with `bytes` as the file `name` in the
// scratch directory.
inline void startRun(std::string_view name, std::string_view bytes) {
  freshRun();
  serveFile(name, bytes);
}
inline void startRun(std::string_view name, const std::uint8_t* data, std::size_t size) {
  startRun(name, std::string_view(reinterpret_cast<const char*>(data), size));
}

// An input of two parts: its first two bytes, little-endian and taken
// modulo one more than the length of the rest, are the length of the head;
// the tail is what follows the head. The input has at least two bytes.
struct TwoParts {
  std::string_view head;
  std::string_view tail;
};
inline TwoParts splitTwoParts(const std::uint8_t* data, std::size_t size) {
  const std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::size_t headLength =
      (static_cast<std::size_t>(data[0]) | static_cast<std::size_t>(data[1]) << 8) %
      (rest.size() + 1);
  return {rest.substr(0, headLength), rest.substr(headLength)};
}

// The pieces of `bytes` between line feeds, the line feeds dropped: n line
// feeds give n + 1 pieces, the last one empty when the bytes end with one.
inline std::vector<std::string_view> splitAtLineFeeds(std::string_view bytes) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) {
      pieces.push_back(bytes.substr(start));
      return pieces;
    }
    pieces.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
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

// A line of the DAT file as an import writes it: a record of its own form
// or an empty line.
inline bool isImportRecord(const Text& line) {
  return line.empty() || line.startsWith("Server: ") || line.startsWith("A: ") ||
         line.startsWith("D: ");
}

// A line as a template reader keeps it: no trailing blank, no comment.
inline bool isTemplateLine(const Text& line) {
  return line.empty() || (line.front() != '#' && line.back() != ' ' && line.back() != '\t');
}

}  // namespace jubilot::fuzz
