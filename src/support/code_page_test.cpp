/*
 * Checks the conversions in both directions, partly with chosen texts and partly by walking whole
 * ranges of codes. The chosen texts are raw bytes on both sides, so the results do not depend on
 * the encoding of this source. The walks guard the tables: each code must survive the way to
 * Unicode and back, and no transliteration may contain a control code.
 */
#include "support/code_page.h"

#include <gtest/gtest.h>

#include <string>

namespace jubilot {
namespace {

TEST(Cp437ToUtf8, ConvertsHighBytesAndKeepsAscii) {
  struct Case {
    std::string cp437;
    std::string utf8;
  };
  // The last row holds control characters that must pass unchanged here, though toCp437 would turn
  // them into blanks.
  const Case cases[] = {
      {"hinzuf\x81gen", "hinzuf\xC3\xBCgen"},                    // ü
      {"\xAF", "\xC2\xBB"},                                      // »
      {"\xC9\xCD\xBB", "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"},  // ╔═╗
      {"\xDB", "\xE2\x96\x88"},                                  // █
      {"\xE1", "\xC3\x9F"},                                      // ß
      {"\x8E\x99\x9A", "\xC3\x84\xC3\x96\xC3\x9C"},              // ÄÖÜ
      {"\xFF", "\xC2\xA0"},
      {"plain\r\n\b", "plain\r\n\b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cp437ToUtf8(c.cp437), c.utf8);
  }
}

// Decodes the result in the test itself instead of calling toCp437, so that an error shared by
// both conversions cannot cancel out.
TEST(Cp437ToUtf8, EveryHighByteDecodesBackToItsCode) {
  for (int b = 0x80; b <= 0xFF; ++b) {
    const std::string utf8 = cp437ToUtf8(std::string(1, static_cast<char>(b)));
    // Decode the UTF-8 form by hand.
    char32_t cp = 0;
    const auto u0 = static_cast<unsigned char>(utf8[0]);
    if (utf8.size() == 2) {
      cp = static_cast<char32_t>(((u0 & 0x1F) << 6) | (static_cast<unsigned char>(utf8[1]) & 0x3F));
    } else {
      // Ends the test on another length, before the third byte is read.
      ASSERT_EQ(utf8.size(), 3u);
      cp = static_cast<char32_t>(((u0 & 0x0F) << 12) |
                                 ((static_cast<unsigned char>(utf8[1]) & 0x3F) << 6) |
                                 (static_cast<unsigned char>(utf8[2]) & 0x3F));
    }
    EXPECT_EQ(cp437Code(cp), b);
  }
  EXPECT_EQ(cp437Code(U'A'), 'A');
  EXPECT_EQ(cp437Code(U'\u20AC'), -1);  // the euro sign is not in the code page
}

TEST(ToCp437, KeepsWhatTheCodePageHasAndTransliteratesTheRest) {
  struct Case {
    std::string utf8;
    std::string cp437;
  };
  // Some literals are split because a hex escape takes in all hex digits that follow: "\x9F" and
  // "e" in one piece would be read as a single, too large escape. In the row of malformed bytes,
  // FFh is read as ÿ and gives 98h, and the lone C3h at the end is read as Ã and gives "A".
  const Case cases[] = {
      {"Ren\xC3\xA9", "Ren\x82"},      // é stays é
      {"M\xC3\xBCller", "M\x81ller"},  // ü
      {"Stra\xC3\x9F"
       "e",
       "Stra\xE1"
       "e"},  // ß
      {"\xC5\x81\xC3\xB3"
       "d\xC5\xBA",
       "L\xA2"
       "dz"},                                      // Łódź: ł -> l, ó stays, ź -> z
      {"5 \xE2\x82\xAC", "5 EUR"},                 // €
      {"\xE5\xBC\xA0 Wei", "? Wei"},               // a CJK character
      {"Fran\xC3\xA7ois", "Fran\x87ois"},          // ç
      {"\xC3\x98yvind", "Oyvind"},                 // Ø
      {"Erd\xC5\x91s", "Erd\x94s"},                // Hungarian ő -> ö
      {"\xC5\x92uvre", "OEuvre"},                  // Œ
      {"\xC3\x86sa \xC3\x85se", "\x92sa \x8Fse"},  // Æ and Å are there
      {"Jos"
       "e\xCC\x81",
       "Jos\x82"},  // e and a combining acute
      {"A\xCC\xB8"
       "b",
       "Ab"},                                                   // a mark no character writes
      {"\xD0\x96\xD0\xB0\xD0\xBD\xD0\xBD\xD0\xB0", "Schanna"},  // Cyrillic
      {"\xCE\x91\xCE\xBB\xCE\xAD\xCE\xBE\xCE\xB1\xCE\xBD\xCE\xB4\xCF\x81\xCE\xBF\xCF\x82",
       "Alexandros"},  // Greek, not half in α and δ
      {"\xE2\x80\x9EHallo\xE2\x80\x9C \xE2\x80\x93 ok\xE2\x80\xA6", "\"Hallo\" - ok..."},
      {"\xEF\xBB\xBF"
       "A\xE2\x80\x8B"
       "B\xC2\xAD"
       "C",
       "ABC"},                                      // format characters
      {"Zeile\r\nzwei\tdrei", "Zeile  zwei drei"},  // controls become blanks
      {"\xC3\xA4\xFF\xC3",
       "\x84\x98"
       "A"},                               // no UTF-8: read as ISO-8859-1
      {"\xE2\x98\xBA", "?"},               // ☺ is in the code page below 32
      {"\xC2\xA0|\xC2\xBB", "\xFF|\xAF"},  // no-break space, »
  };
  for (const Case& c : cases) {
    // Prints the input when a row fails, since the loop otherwise does not tell which one it was.
    EXPECT_EQ(toCp437(c.utf8, Charset::Utf8), c.cp437) << c.utf8;
  }
}

TEST(ToCp437, ReadsTheEightBitSets) {
  struct Case {
    std::string bytes;
    Charset charset;
    std::string cp437;
  };
  // The same byte A4h gives "?" in ISO-8859-1, where it is the currency sign, and "EUR" in
  // ISO-8859-15. The last row shows that high bytes of code page 437 keep their codes while 01h
  // becomes a blank.
  const Case cases[] = {
      {"M\xFCller \xE9\xA4", Charset::Latin1, "M\x81ller \x82?"},
      {"\xA4 \xA6\xBD", Charset::Latin9,
       "EUR So"
       "e"},
      {"\x80 \x84x\x93 \x9A", Charset::Windows1252, "EUR \"x\" s"},
      {"\x81\xE1\x01", Charset::Cp437, "\x81\xE1 "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(toCp437(c.bytes, c.charset), c.cp437) << c.bytes;
  }
}

TEST(CharsetNamed, KnowsTheNamesAddressBooksWrite) {
  EXPECT_EQ(charsetNamed("UTF-8"), Charset::Utf8);
  // Small letters must match the capitals of the table.
  EXPECT_EQ(charsetNamed("iso-8859-1"), Charset::Latin1);
  EXPECT_EQ(charsetNamed("ISO-8859-15"), Charset::Latin9);
  EXPECT_EQ(charsetNamed("Windows-1252"), Charset::Windows1252);
  EXPECT_EQ(charsetNamed("US-ASCII"), Charset::Latin1);
  // An unknown name gives no value rather than a default set, so the choice stays with the caller.
  EXPECT_EQ(charsetNamed("KOI8-R"), std::nullopt);
}

TEST(Cp437Code, IsTheReverseOfCp437Char) {
  // Also proves that no character stands twice in the table: cp437Code returns the first match, so
  // the later code would come back wrong.
  for (int code = 0; code <= 0xFF; ++code) {
    EXPECT_EQ(cp437Code(cp437Char(static_cast<unsigned char>(code))), code);
  }
  EXPECT_EQ(cp437Code(U'\u20AC'), -1);
}

TEST(Transliteration, WritesOnlyCodesFrom32) {
  // The range takes in the Latin, Greek and Cyrillic tables and the rows of the sorted table up to
  // U+2212. Empty texts pass without a check.
  for (char32_t c = 0xA0; c < 0x3000; ++c) {
    for (const char t : transliteration(c)) {
      // The cast matters where char is signed: 94h, the ö written for ő, would be negative and
      // fail the comparison.
      EXPECT_GE(static_cast<unsigned char>(t), 32u) << static_cast<unsigned>(c);
    }
  }
}

}  // namespace
}  // namespace jubilot
