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

// Decimal numbers. Every number the program reads from a file, a switch or
// a mail header goes through readDecimal or takeDecimal, with the form and
// the overflow rule of that input named at the call. Digits are 0-9 only;
// blanks are spaces and tabs. However many digits a number has, its value
// stops growing once it is past the bounds, so no length of number wraps
// back into them.

// How a number stands in its text.
enum class DecimalForm : std::uint8_t {
  Signed,  // blanks, an optional "+" or "-", at least one digit, nothing after
  Padded,  // the same, with blanks after it too
  Digits,  // spaces (not tabs), at least one digit, no sign, nothing after
};

// What a number outside the bounds low..high of its reading gets.
enum class Overflow : std::uint8_t {
  Clamp,   // the nearer bound
  Refuse,  // no value
};

// The whole text as one number of `form`; nothing when the text is not one.
// A number outside low..high goes by `overflow`. Bounds: low <= high.
std::optional<std::int32_t> readDecimal(std::string_view text, DecimalForm form, Overflow overflow,
                                        std::int32_t low, std::int32_t high);

// The number at the start of the text, taken off it: the text is trimmed,
// then an optional "-" and the digits after it are read (no digits read as
// 0, so "-" and "" are 0) and removed; the text keeps what follows them.
// The value goes by `overflow` when it lies outside low..high.
std::optional<std::int32_t> takeDecimal(std::string_view& text, Overflow overflow, std::int32_t low,
                                        std::int32_t high);

}  // namespace jubilot
