// Numbers in the binary files of CrossPoint (its box database and nodelist
// index), which store them little-endian as DOS programs do. The bytes at
// `offset` must be there; callers check the length of what they read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace jubilot {

inline std::uint8_t byteAt(std::string_view bytes, std::size_t offset) {
  return static_cast<std::uint8_t>(bytes[offset]);
}

inline std::uint16_t littleEndian16(std::string_view bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(byteAt(bytes, offset) | byteAt(bytes, offset + 1) << 8);
}

inline std::uint32_t littleEndian32(std::string_view bytes, std::size_t offset) {
  return static_cast<std::uint32_t>(littleEndian16(bytes, offset)) |
         static_cast<std::uint32_t>(littleEndian16(bytes, offset + 2)) << 16;
}

}  // namespace jubilot
