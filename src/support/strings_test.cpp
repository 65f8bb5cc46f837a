/*
 * Checks the text helpers against tables of inputs with their expected results: case mapping,
 * trimming, number formatting, number reading and the splitting of paths. Most tests walk a local
 * table and name the failing input in the message. Case mapping is also compared with two slow
 * reference functions on random texts, where the folding reference builds on the upper-casing one.
 * The number readers share two checkers, one for whole texts and one for a number at the front of
 * a text; the tables then differ in form, limits and what happens on overflow.
 */
#include "support/strings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace jubilot {
namespace {

TEST(UpperCase, KnowsOnlyAsciiLettersAndTheThreeUmlauts) {
  struct Case {
    const char* in;
    const char* upper;
    const char* folded;
  };
  // Two literals are split, as in "\xE1" "e", because a hex escape takes in each hex digit that
  // follows: unsplit, the e would become part of the byte's code. 0xE1 has no upper-case form and
  // stays as it is, but folding turns it into SS. That is why folded texts can grow. Bytes such as
  // 0x82 pass through both unchanged.
  const Case cases[] = {
      {"M\x81ller", "M\x9ALLER", "MUELLER"},
      {"MUELLER", "MUELLER", "MUELLER"},
      {"Stra\xE1" "e", "STRA\xE1" "E", "STRASSE"},
      {"caf\x82", "CAF\x82", "CAF\x82"},
      {"\x84\x94\x81", "\x8E\x99\x9A", "AEOEUE"},
      {"\x8E\x99\x9A", "\x8E\x99\x9A", "AEOEUE"},
      {"\x85\x86\x87\x90\x8F", "\x85\x86\x87\x90\x8F", "\x85\x86\x87\x90\x8F"},
      {"a-z{}", "A-Z{}", "A-Z{}"},
  };
  for (const Case& c : cases) {
    // The in-place form needs a text of its own; the two copying forms start again from the
    // untouched input.
    Text t(c.in);
    upperCase(t);
    EXPECT_EQ(t.str(), c.upper) << c.in;
    EXPECT_EQ(upperCopy(c.in).str(), c.upper) << c.in;
    EXPECT_EQ(upperFolded(c.in).str(), c.folded) << c.in;
  }
}

TEST(UpperFolded, CutsTo255) {
  // Each 0x84 folds to the two letters AE, so 200 bytes would give 400. The limit of 255 is odd
  // and falls inside a pair: 127 whole pairs make 254 bytes, and the last byte is the A of the
  // next pair.
  const Text folded = upperFolded(std::string(200, '\x84'));
  EXPECT_EQ(folded.size(), 255u);
  EXPECT_EQ(folded.view().substr(0, 4), "AEAE");
  EXPECT_EQ(folded.back(), 'A');
}

// Upper case and folding as the definition reads, one byte at a time.
std::string upperByBytes(std::string_view text) {
  std::string out;
  for (const char c : text) {
    // Where char is signed, 0x84 is held as a negative number and would match no case label
    // without the cast.
    switch (static_cast<unsigned char>(c)) {
      case 0x84: out += '\x8E'; break;
      case 0x94: out += '\x99'; break;
      case 0x81: out += '\x9A'; break;
      default: out += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
  }
  return out;
}

std::string foldedByBytes(std::string_view text) {
  std::string out;
  // Runs on the upper-cased text, so a small umlaut needs no case of its own: 0x84 first becomes
  // 0x8E, then AE.
  for (const char c : upperByBytes(text)) {
    switch (static_cast<unsigned char>(c)) {
      case 0x8E: out += "AE"; break;
      case 0x99: out += "OE"; break;
      case 0x9A: out += "UE"; break;
      case 0xE1: out += "SS"; break;
      default: out += c;
    }
    // A pair added at 254 bytes brings the length to 256, so leaving the loop is not enough; the
    // final substr drops the extra byte.
    if (out.size() >= 255) {
      break;
    }
  }
  return out.substr(0, 255);
}

// Plain ASCII is upper-cased eight bytes at a time: texts of every length,
// mostly ASCII (every byte below 80h, the letters' neighbours @ [ ` { most
// of all) with a byte from above here and there, must come out as byte by
// byte, the 255-byte cut of folding included.
TEST(UpperCase, WordAtATimeAgreesWithByteByByte) {
  // The fixed seed gives the same texts on each run, so the round number in a failure message is
  // enough to find the text again.
  std::mt19937 random(437);
  const std::string edges = "@AZ[`az{\x7F\x01 ";
  for (int round = 0; round < 4000; ++round) {
    // Lengths run from 0 to 299, so some texts are longer than the 255 bytes a Text keeps.
    const std::size_t length = random() % 300;
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
      // Of 20 draws one gives a byte from 80h up, seven give an edge character and twelve any
      // ASCII byte, NUL included. High bytes stay rare so that long pure ASCII stretches occur as
      // well.
      const auto kind = random() % 20;
      if (kind == 0) {
        text += static_cast<char>(0x80 + random() % 128);
      } else if (kind < 8) {
        text += edges[random() % edges.size()];
      } else {
        text += static_cast<char>(random() % 128);
      }
    }
    Text upper(text);
    upperCase(upper);
    // The Text already dropped what lies beyond 255 bytes, so the reference must get the same cut.
    // Folding never shortens a text, so there the reference can take the whole input and cut its
    // own result.
    ASSERT_EQ(upper.str(), upperByBytes(text.substr(0, 255))) << round;
    ASSERT_EQ(upperFolded(text).str(), foldedByBytes(text)) << round;
  }
}

TEST(Trim, RemovesSpacesAndTabsAtTheEnds) {
  struct Case {
    const char* in;
    const char* both;
    const char* right;
  };
  const Case cases[] = {
      {" \t \t", "", ""},
      {"\t a b \t", "a b", "\t a b"},
      {"x", "x", "x"},
      {"", "", ""},
      // Long runs of spaces, as padded columns leave them.
      {"        x        ", "x", "        x"},
      {"         x         ", "x", "         x"},
      {"       x       ", "x", "       x"},
      {"a                ", "a", "a"},
      {"    \t   \t        a \t                 ", "a", "    \t   \t        a"},
      {"a        b", "a        b", "a        b"},
      {"                        ", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(trimmedView(c.in), c.both) << c.in;
    EXPECT_EQ(rightTrimmedView(c.in), c.right) << c.in;
    // Trimming in place changes the text, so the two variants each get a fresh copy.
    Text both(c.in);
    trimBlanks(both);
    EXPECT_EQ(both.str(), c.both);
    Text right(c.in);
    trimRightBlanks(right);
    EXPECT_EQ(right.str(), c.right);
  }
}

TEST(NumberToText, FillsToTheMinimumAndKeepsSignificantDigits) {
  struct Case {
    std::uint32_t value;
    unsigned base;
    unsigned digits;
    const char* text;
  };
  // The digit count is a minimum and never cuts: 7 with 5 digits is filled to 00007, while 123456
  // keeps its six. Zero still gives one digit when the minimum is 0.
  const Case cases[] = {
      {7, 10, 5, "00007"},        {123456, 10, 5, "123456"}, {0, 10, 0, "0"},
      {255, 16, 2, "FF"},         {5, 2, 0, "101"},          {4294967295u, 10, 0, "4294967295"},
      {0, 10, 3, "000"},          {10, 16, 0, "A"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(numberToText(c.value, c.base, c.digits).str(), c.text) << c.value;
  }
  EXPECT_EQ(numberToText(1, 10, 255).size(), 255u);
  // The argument's type sets the width, two digits for each byte: 0xFF as a 16-bit value gives
  // 00FF. The braces fix that type.
  EXPECT_EQ(hexText(std::uint8_t{0x0A}).str(), "0A");
  EXPECT_EQ(hexText(std::uint16_t{0xFF}).str(), "00FF");
  EXPECT_EQ(hexText(std::uint32_t{0x1A2B3C4D}).str(), "1A2B3C4D");
  EXPECT_EQ(charString('-', 3).str(), "---");
  EXPECT_EQ(charString('-', 0).str(), "");
}

// Expected where nothing valid was read, which keeps such cases apart from a real 0.
constexpr std::nullopt_t NONE = std::nullopt;
// Written as a subtraction because 2147483648 does not fit a 32-bit int, and the minus sign is
// applied only after the literal has its type.
constexpr std::int32_t INT32_LOW = -2147483647 - 1;
constexpr std::int32_t INT32_HIGH = 2147483647;

struct WholeCase {
  const char* in;
  std::optional<std::int32_t> value;
};

void expectWholeReadings(const std::vector<WholeCase>& cases, DecimalForm form, Overflow overflow,
                         std::int32_t low, std::int32_t high) {
  for (const WholeCase& c : cases) {
    // The quotes in the message make blanks at the ends of the input visible.
    EXPECT_EQ(readDecimal(c.in, form, overflow, low, high), c.value) << '"' << c.in << '"';
  }
}

// The parameters of /D: and /L: and the INI's day counts.
TEST(ReadDecimal, DigitsAfterSpacesClampedTo16Bits) {
  // This form takes spaces before the digits, but no tab, no sign and nothing after them. Leading
  // zeros don't count towards overflow: a long run of them before 65535 still reads as 65535.
  expectWholeReadings(
      {
          {"42", 42},
          {"  42", 42},
          {"65535", 65535},
          {"65536", 65535},
          {"1000000000000", 65535},
          {"99999999999999999999999999", 65535},
          {"0", 0},
          {"00042", 42},
          {"0000000000000000000000065535", 65535},
          {"-4", NONE},
          {"+4", NONE},
          {"-0", NONE},
          {"", NONE},
          {"   ", NONE},
          {"\t42", NONE},
          {"42 ", NONE},
          {"4x", NONE},
          {"4 2", NONE},
      },
      DecimalForm::Digits, Overflow::Clamp, 0, 65535);
}

// The counts, offsets and months of the date macros.
TEST(ReadDecimal, SignedWholeNumbersHeldAtTheMacroCap) {
  // One sign may stand directly before the digits, and tabs may lead as well as spaces, but a
  // trailing blank makes the text invalid. 4294967296 is 2^32, which 32-bit arithmetic would wrap
  // to 0; the cap is expected instead.
  expectWholeReadings(
      {
          {"1000000000", 1000000000},
          {"1000000001", 1000000000},
          {"-1000000000", -1000000000},
          {"-1000000001", -1000000000},
          {"4294967296", 1000000000},
          {"99999999999999999999999999", 1000000000},
          {"-99999999999999999999999999", -1000000000},
          {"007", 7},
          {"+5", 5},
          {"-5", -5},
          {"-0", 0},
          {" 5", 5},
          {"\t 5", 5},
          {"", NONE},
          {"+", NONE},
          {"-", NONE},
          {" ", NONE},
          {"5 ", NONE},
          {"5x", NONE},
          {"--5", NONE},
          {"+-5", NONE},
          {"- 5", NONE},
          {"5.0", NONE},
      },
      DecimalForm::Signed, Overflow::Clamp, -1000000000, 1000000000);
}

// The width of a date text in a template.
TEST(ReadDecimal, SignedWholeNumbersHeldAtTheLineWidth) {
  expectWholeReadings(
      {
          {"255", 255},
          {"256", 255},
          {"-255", -255},
          {"-256", -255},
          {"4294967551", 255},
          {"0000255", 255},
          {"+3", 3},
          {"", NONE},
          {"3x", NONE},
      },
      DecimalForm::Signed, Overflow::Clamp, -255, 255);
}

// The numbers of FTN addresses, nodelist lines and settings and of the
// buffer's LEN: header, which read a text that is not a number as 0.
TEST(ReadDecimal, PaddedSignedNumbersClampedToTheirField) {
  struct Case {
    const char* in;
    std::int32_t low, high;
    std::optional<std::int32_t> value;
  };
  // Blanks are allowed at both ends here. 4294967301 is 2^32 + 5 and must clamp to 65535, not wrap
  // to 5. A number below the range is raised to the lower limit, so -5 in 0 to 10 gives 0, whereas
  // text that is no number gives an empty result, not a limit.
  const Case cases[] = {
      {"45", 0, 65535, 45},
      {" 45\t", 0, 65535, 45},
      {"65535", 0, 65535, 65535},
      {"65536", 0, 65535, 65535},
      {"4294967301", 0, 65535, 65535},
      {"000045", 0, 65535, 45},
      {"+45", 0, 65535, 45},
      {"-5", 0, 10, 0},
      {"-5", -10, 10, -5},
      {"-4294967301", -7, 7, -7},
      {"999", 0, 999, 999},
      {"1000", 0, 999, 999},
      {"1234", 0, 999, 999},
      {"6", 0, 6, 6},
      {"9", 0, 6, 6},
      {"2147483647", INT32_LOW, INT32_HIGH, INT32_HIGH},
      {"2147483648", INT32_LOW, INT32_HIGH, INT32_HIGH},
      {"-2147483648", INT32_LOW, INT32_HIGH, INT32_LOW},
      {"-2147483649", INT32_LOW, INT32_HIGH, INT32_LOW},
      {"99999999999999999999999999", INT32_LOW, INT32_HIGH, INT32_HIGH},
      {"", 0, 65535, NONE},
      {" \t ", 0, 65535, NONE},
      {"-", 0, 65535, NONE},
      {"+", 0, 65535, NONE},
      {"6.7", 0, 65535, NONE},
      {"4a", 0, 65535, NONE},
      {"4 5", 0, 65535, NONE},
      {"x", 3, 9, NONE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readDecimal(c.in, DecimalForm::Padded, Overflow::Clamp, c.low, c.high), c.value)
        << '"' << c.in << '"';
  }
}

struct TakeCase {
  const char* in;
  std::optional<std::int32_t> value;
  const char* rest;
};

void expectTakings(const std::vector<TakeCase>& cases, std::int32_t low, std::int32_t high) {
  for (const TakeCase& c : cases) {
    // The call moves the start of this view past what it read, so each case needs a new one, and
    // the rest can be checked only after the call.
    std::string_view rest = c.in;
    EXPECT_EQ(takeDecimal(rest, Overflow::Refuse, low, high), c.value) << '"' << c.in << '"';
    EXPECT_EQ(rest, c.rest) << '"' << c.in << '"';
  }
}

TEST(TakeDecimal, ReadsALeadingNumberAndLeavesTheRest) {
  // Without digits the value is 0, not empty, and a minus sign is still used up: "--5" leaves
  // "-5". Blanks at the outer ends disappear, but the one before "Tage" stays in the rest.
  expectTakings(
      {
          {"  42 Tage", 42, " Tage"},
          {"-7", -7, ""},
          {"abc", 0, "abc"},
          {"--5", 0, "-5"},
          {"- 5", 0, " 5"},
          {"\t12\t", 12, ""},
          {"", 0, ""},
          {"007x", 7, "x"},
          {"2147483647", INT32_HIGH, ""},
          {"-2147483648", INT32_LOW, ""},
          {"2147483648", NONE, ""},
          {"-2147483649", NONE, ""},
      },
      INT32_LOW, INT32_HIGH);
}

// The lead days of a date line, which must fit 16 bits.
TEST(TakeDecimal, RefusesWhatTheFieldCannotHold) {
  // A refused number is still taken off the text: "70000 Tage" gives no value and leaves " Tage".
  // A plus is not read as a sign here, so "+3" gives 0 and stays whole.
  expectTakings(
      {
          {"7", 7, ""},
          {" 007 ", 7, ""},
          {"65535", 65535, ""},
          {"0000065535", 65535, ""},
          {"-0", 0, ""},
          {"-", 0, ""},
          {"", 0, ""},
          {"12x", 12, "x"},
          {"+3", 0, "+3"},
          {"-1", NONE, ""},
          {"-65536", NONE, ""},
          {"65536", NONE, ""},
          {"65537", NONE, ""},
          // Numbers that a 32-bit reading would wrap into the field.
          {"4294967297", NONE, ""},
          {"99999999999", NONE, ""},
          {"99999999999999999999999999", NONE, ""},
          {"-4294967295", NONE, ""},
          {"70000 Tage", NONE, " Tage"},
      },
      0, 65535);
}

}  // namespace
}  // namespace jubilot

namespace jubilot {
namespace {

TEST(SplitFileName, NameAfterTheLastSeparatorExtensionAtItsLastDot) {
  struct Case {
    const char* path;
    std::size_t nameStart;
    std::size_t extensionStart;
  };
  // The extension starts at the dot itself: in "C:\TOOLS\MY.INI" the name begins at 9 and the dot
  // is at 11. A dot in a directory name does not count, so "/p.d/NOEXT" gets its length, 10, as
  // the extension start. In "/xp/.msg" both positions are 4.
  const Case cases[] = {
      {"/xp/AUTOEXEC/JUB00001.msg", 13, 21},
      {"C:\\TOOLS\\MY.INI", 9, 11},
      {"/p.d/NOEXT", 5, 10},
      {"a.b.c", 0, 3},
      {"/xp/.msg", 4, 4},
      {"", 0, 0},
      {"dir/", 4, 4},
  };
  for (const Case& c : cases) {
    const FileNameParts parts = splitFileName(c.path);
    EXPECT_EQ(parts.nameStart, c.nameStart) << c.path;
    EXPECT_EQ(parts.extensionStart, c.extensionStart) << c.path;
  }
}

}  // namespace
}  // namespace jubilot
