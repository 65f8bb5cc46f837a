// A hash of short texts for the program's own hash tables (the log index,
// the search for equal addresses): mixes eight bytes at a time, so that a
// name or an occasion takes two or three steps. Not for anything outside
// the program: the values may change from one version to the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "support/strings.h"

namespace jubilot {

// Mixes the bytes of `text`, and its length with the last of them, into `h`;
// chain calls to hash several texts as one.
inline std::uint64_t mixBytes(std::string_view text, std::uint64_t h = 0) {
  constexpr std::uint64_t MULTIPLIER = 0x9E3779B97F4A7C15u;
  const char* p = text.data();
  std::size_t left = text.size();
  for (; left >= 8; p += 8, left -= 8) {
    h = (h ^ wordAt(p)) * MULTIPLIER;
    h ^= h >> 29;
  }
  std::uint64_t last = static_cast<std::uint64_t>(text.size()) << 56;
  for (std::size_t i = 0; i < left; ++i) {
    last |= static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
  }
  h = (h ^ last) * MULTIPLIER;
  return h ^ (h >> 32);
}

}  // namespace jubilot
