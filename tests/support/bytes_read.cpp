/*
 * Scans the name and value pairs of /proc/self/io and returns the number that follows "rchar:".
 */
#include "tests/support/bytes_read.h"

#include <fstream>
#include <string>

namespace jubilot::testing {

std::optional<std::uint64_t> bytesReadSoFar() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") {
      return value;
    }
  }
  return std::nullopt;
}

}  // namespace jubilot::testing
