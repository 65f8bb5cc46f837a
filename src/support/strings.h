// Text operations on code page 437 texts: upper case, folding, trimming and
// numbers as text.
//
// Upper-casing knows a..z and the umlauts ä, ö, ü (84h, 94h, 81h -> 8Eh, 99h,
// 9Ah) and nothing else: é, à, ß and every other byte keep their value. The
// folded form additionally writes Ä, Ö, Ü, ß as AE, OE, UE, SS; it is the key
// by which names are ordered and compared. Results keep at most 255 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "support/text.h"

namespace jubilot {

char upperChar(char c);
void upperCase(Text& text);
Text upperCopy(std::string_view text);
Text upperFolded(std::string_view text);

// The eight bytes at `p` as one number, in memory order: for passes over a
// text that take a word at a time. The bytes must be there.
inline std::uint64_t wordAt(const char* p) {
  std::uint64_t word = 0;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// True for the digits 0-9 only.
inline bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Remove leading and trailing spaces (20h) and tabs (09h); the second only
// the trailing ones.
void trimBlanks(Text& text);
void trimRightBlanks(Text& text);
// The same on a view, for callers that do not need a copy; inline, as the
// readers trim every field of every line.
namespace detail {
inline bool isBlank(char c) {
  return c == ' ' || c == '\t';
}
}  // namespace detail
inline std::string_view rightTrimmedView(std::string_view text) {
  const char* const begin = text.data();
  const char* end = begin + text.size();
  while (end != begin && detail::isBlank(end[-1])) {
    --end;
  }
  return std::string_view(begin, static_cast<std::size_t>(end - begin));
}
inline std::string_view trimmedView(std::string_view text) {
  const char* begin = text.data();
  const char* const end = begin + text.size();
  while (begin != end && detail::isBlank(*begin)) {
    ++begin;
  }
  return rightTrimmedView(std::string_view(begin, static_cast<std::size_t>(end - begin)));
}

// The value in `base` (2..16) with upper-case digits, filled with "0" on the
// left to at least `minDigits` digits; significant digits are never dropped.
Text numberToText(std::uint32_t value, unsigned base = 10, unsigned minDigits = 0);
// Two, four or eight upper-case hexadecimal digits.
Text hexText(std::uint8_t value);
Text hexText(std::uint16_t value);
Text hexText(std::uint32_t value);
// `count` copies of `c`.
Text charString(char c, std::size_t count);

// The parts of a path: the name begins after the last "/" or ""; the
// extension is the name's last "." and what follows (it begins at the end
// of the path when the name has no ".").
struct FileNameParts {
  std::size_t nameStart;
  std::size_t extensionStart;
};
FileNameParts splitFileName(std::string_view path);

// Trims the text, then reads and removes a leading "-" and the digits that
// follow; returns the value (0 when there are no digits). The text keeps what
// follows the digits. Arithmetic wraps as 32-bit.
std::int32_t takeInteger(Text& text);
std::int32_t takeInteger(std::string_view& text);
// The same reading without the wrap, for a count that must fit a field:
// the same text is taken, and the value is given when it lies in
// 0..`maximum` ("-0" and a "-" without digits are 0); nothing when it is
// negative or larger, however many digits it has.
std::optional<std::uint32_t> takeCount(std::string_view& text, std::uint32_t maximum);

}  // namespace jubilot
