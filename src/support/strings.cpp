#include "support/strings.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace jubilot {
namespace {

// The upper-case form of every code page 437 byte: a-z and the umlauts
// \x84 \x94 \x81 (ä ö ü); every other byte stays.
constexpr std::array<char, 256> UPPER = [] {
  std::array<char, 256> table{};
  for (int i = 0; i < 256; ++i) {
    table[static_cast<std::size_t>(i)] = static_cast<char>(i >= 'a' && i <= 'z' ? i - 'a' + 'A' : i);
  }
  table[0x84] = '\x8E';
  table[0x94] = '\x99';
  table[0x81] = '\x9A';
  return table;
}();

char upper(char c) {
  // Through unsigned char, as 84h in a signed char would be a negative index.
  return UPPER[static_cast<unsigned char>(c)];
}

// Texts are mostly plain ASCII: eight bytes at a time are upper-cased in one
// word when none of them is 80h or above (a..z lose their 20h bit; no sum
// below carries into the next byte, as every byte is below 80h).
constexpr std::uint64_t HIGH_BITS = 0x8080808080808080u;
constexpr std::uint64_t EVERY_BYTE = 0x0101010101010101u;

bool isAsciiWord(std::uint64_t word) {
  return (word & HIGH_BITS) == 0;
}

std::uint64_t upperAsciiWord(std::uint64_t word) {
  // Adding 1Fh sets the high bit of each byte from "a" (61h) up; adding 5, in the next line, sets
  // it from "{" (7Bh) up. Only a to z have the first and not the second, and 80h shifted right by
  // 2 is the 20h to flip: 61h becomes 41h.
  const std::uint64_t fromA = word + EVERY_BYTE * (0x80 - 'a');
  const std::uint64_t pastZ = word + EVERY_BYTE * (0x80 - 'z' - 1);
  return word ^ ((fromA & ~pastZ & HIGH_BITS) >> 2);
}

}  // namespace

char upperChar(char c) {
  return upper(c);
}

void upperCase(Text& text) {
  const std::size_t size = text.size();
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    char* const bytes = &text[i];
    const std::uint64_t word = wordAt(bytes);
    if (!isAsciiWord(word)) {
      for (std::size_t k = 0; k < 8; ++k) {
        bytes[k] = upper(bytes[k]);
      }
      continue;
    }
    const std::uint64_t upperWord = upperAsciiWord(word);
    std::memcpy(bytes, &upperWord, sizeof upperWord);
  }
  for (; i < size; ++i) {
    text[i] = upper(text[i]);
  }
}

Text upperCopy(std::string_view text) {
  Text copy(text);
  upperCase(copy);
  return copy;
}

Text upperFolded(std::string_view text) {
  // Built in a buffer and made a text once; the result keeps its first
  // 255 bytes, as appending to a text would.
  char folded[Text::MAX_LENGTH + 1];
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (n >= Text::MAX_LENGTH) {
      break;
    }
    // A whole word needs eight bytes of input and eight of room below the limit; near either end
    // single bytes are taken.
    if (text.size() - i >= 8 && n + 8 <= Text::MAX_LENGTH) {
      const std::uint64_t word = wordAt(text.data() + i);
      if (isAsciiWord(word)) {
        const std::uint64_t upperWord = upperAsciiWord(word);
        std::memcpy(folded + n, &upperWord, sizeof upperWord);
        n += 8;
        i += 7;
        continue;
      }
    }
    const char c = text[i];
    const char u = upper(c);
    if (static_cast<unsigned char>(u) < 0x80) {
      folded[n++] = u;
      continue;
    }
    const char* pair = nullptr;
    switch (static_cast<unsigned char>(u)) {
      case 0x8E: pair = "AE"; break;
      case 0x99: pair = "OE"; break;
      case 0x9A: pair = "UE"; break;
      case 0xE1: pair = "SS"; break;
      default: folded[n++] = u; continue;
    }
    // A pair begun at n = 254 ends in folded[255], the last place, and makes n 256; the result is
    // then cut to 255, leaving half a pair.
    folded[n++] = pair[0];
    folded[n++] = pair[1];
  }
  return Text(std::string_view(folded, std::min(n, Text::MAX_LENGTH)));
}

void trimBlanks(Text& text) {
  const std::string_view kept = trimmedView(text.view());
  const auto begin = static_cast<std::size_t>(kept.data() - text.view().data());
  // The end is cut first, while begin still counts from the old front: two spaces, "x" and a space
  // go from 4 bytes to 3, then lose 2 in front.
  text.resize(begin + kept.size());
  if (begin > 0) {
    text.erase(0, begin);
  }
}

void trimRightBlanks(Text& text) {
  text.resize(rightTrimmedView(text.view()).size());
}

Text numberToText(std::uint32_t value, unsigned base, unsigned minDigits) {
  static constexpr char DIGITS[] = "0123456789ABCDEF";
  char buf[300];
  std::size_t pos = sizeof buf;
  unsigned counter = minDigits;
  // Digits are written from the right end, and at least one is made, so 0 gives "0". For 7 with
  // five digits this writes the 7, then four zeros until the counter is used up.
  do {
    buf[--pos] = DIGITS[value % base];
    if (counter > 0) {
      --counter;
    }
    value /= base;
  } while ((counter > 0 || value > 0) && pos > 0);
  return Text(std::string_view(buf + pos, sizeof buf - pos));
}

Text hexText(std::uint8_t value) {
  return numberToText(value, 16, 2);
}
Text hexText(std::uint16_t value) {
  return numberToText(value, 16, 4);
}
Text hexText(std::uint32_t value) {
  return numberToText(value, 16, 8);
}

Text charString(char c, std::size_t count) {
  return Text(count, c);
}

FileNameParts splitFileName(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  const std::size_t dot = path.rfind('.');
  // A dot before the name belongs to a directory: in "/p.d/NOEXT" the dot is at 2 and the name at
  // 5, so the extension begins at the end, 10.
  const bool hasExtension = dot != std::string_view::npos && dot >= nameStart;
  return {nameStart, hasExtension ? dot : path.size()};
}

namespace {

// A sign and the digits after it, as far as they go.
struct DecimalDigits {
  bool negative = false;
  std::size_t count = 0;        // how many digits
  std::uint64_t magnitude = 0;  // their value, held once it passes 2^32
  std::size_t end = 0;          // the index after the last digit
};

// Reads at `pos` an optional sign (one of `signs`), then decimal digits.
DecimalDigits scanDecimal(std::string_view text, std::size_t pos, std::string_view signs) {
  // Above every bound a 32-bit reading can have, so a held value lies
  // outside them all.
  constexpr std::uint64_t HELD = std::uint64_t{1} << 32;
  DecimalDigits digits;
  if (pos < text.size() && signs.find(text[pos]) != std::string_view::npos) {
    digits.negative = text[pos] == '-';
    ++pos;
  }
  const std::size_t first = pos;
  for (; pos < text.size() && isDigit(text[pos]); ++pos) {
    if (digits.magnitude < HELD) {
      digits.magnitude = digits.magnitude * 10u + static_cast<std::uint64_t>(text[pos] - '0');
    }
  }
  digits.count = pos - first;
  digits.end = pos;
  return digits;
}

std::optional<std::int32_t> bounded(const DecimalDigits& digits, Overflow overflow,
                                    std::int32_t low, std::int32_t high) {
  const auto magnitude = static_cast<std::int64_t>(digits.magnitude);
  const std::int64_t value = digits.negative ? -magnitude : magnitude;
  if (value >= low && value <= high) {
    return static_cast<std::int32_t>(value);
  }
  if (overflow == Overflow::Refuse) {
    return std::nullopt;
  }
  return value < low ? low : high;
}

}  // namespace

std::optional<std::int32_t> readDecimal(std::string_view text, DecimalForm form, Overflow overflow,
                                        std::int32_t low, std::int32_t high) {
  if (form == DecimalForm::Padded) {
    text = rightTrimmedView(text);
  }
  const std::string_view blanks = form == DecimalForm::Digits ? " " : " \t";
  const std::size_t start = std::min(text.find_first_not_of(blanks), text.size());
  const DecimalDigits digits =
      scanDecimal(text, start, form == DecimalForm::Digits ? std::string_view() : "+-");
  if (digits.count == 0 || digits.end != text.size()) {
    return std::nullopt;
  }
  return bounded(digits, overflow, low, high);
}

std::optional<std::int32_t> takeDecimal(std::string_view& text, Overflow overflow, std::int32_t low,
                                        std::int32_t high) {
  text = trimmedView(text);
  const DecimalDigits digits = scanDecimal(text, 0, "-");
  text.remove_prefix(digits.end);
  return bounded(digits, overflow, low, high);
}

}  // namespace jubilot
