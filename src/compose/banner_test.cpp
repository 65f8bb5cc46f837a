/*
 * Checks banner drawing from the bottom up: sample glyph bytes of BANNER_FONT, then prefix
 * recognition, then whole banners, then the 7-bit replacement rules. The expected rows are written
 * out by hand from the glyph bytes, so a failure in the font test usually explains failures
 * further down. The drawing tests mostly go through drawAll, which joins the rows renderBanner
 * appends with the one it returns, so that index 0 is the top row. The last test runs over all 256
 * character codes and checks only the character set and width of the 7-bit rows.
 */
#include "compose/banner.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/text_lines.h"

namespace jubilot {
namespace {

// In the expected rows below, code page 437 blocks are written as bytes:
// \xDB full block, \xDF upper half, \xDC lower half.

using testing::linesOf;

// Every row of a banner, top to bottom: the rows appended to the body, then
// the row given back.
std::vector<std::string> drawAll(std::string_view text, BannerStyle style) {
  // The body starts empty, so the result holds nothing but banner rows and its index is the text
  // row number. Tests rely on that when they pick out a row with [1] or [c.row].
  TextList body;
  const Text last = renderBanner(text, style, body);
  std::vector<std::string> rows = linesOf(body);
  // The last row is returned and not appended, so without this step a big banner would show 3 rows
  // instead of 4 and a monster banner 7 instead of 8.
  rows.push_back(last.str());
  return rows;
}

using Glyph = std::array<std::uint8_t, 8>;

// Copies the 8 bytes of one glyph, top row first. The product 8 * code is computed as int, so it
// does not wrap at 256: code 255 reads indexes 2040 to 2047, the end of the table.
Glyph glyphOf(std::uint8_t code) {
  Glyph glyph{};
  for (std::size_t row = 0; row < 8; ++row) {
    glyph[row] = BANNER_FONT[8 * code + row];
  }
  return glyph;
}

// Bit 7 is the left pixel, so 0x30 (00110000), the first byte of "A", means two blanks, two pixels
// and four blanks. The samples include glyphs with no pixel and with every pixel set, and codes on
// both sides of 128, so a shifted or reordered table shows up here.
TEST(BannerFont, HoldsTheTellingGlyphsOfThePcFont) {
  struct Case {
    std::uint8_t code;
    Glyph glyph;
  };
  const Case cases[] = {
      {0x00, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {0x20, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {0xDB, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {0x41, {0x30, 0x78, 0xCC, 0xCC, 0xFC, 0xCC, 0xCC, 0x00}},
      {0x61, {0x00, 0x00, 0x78, 0x0C, 0x7C, 0xCC, 0x76, 0x00}},
      {0x30, {0x7C, 0xC6, 0xCE, 0xDE, 0xF6, 0xE6, 0x7C, 0x00}},
      {0x8E, {0xC6, 0x38, 0x6C, 0xC6, 0xFE, 0xC6, 0xC6, 0x00}},
      {0x01, {0x7E, 0x81, 0xA5, 0x81, 0xBD, 0x99, 0x81, 0x7E}},
  };
  for (const Case& c : cases) {
    // The code is widened to int for the message because a uint8_t would be streamed as a
    // character instead of a number.
    EXPECT_EQ(glyphOf(c.code), c.glyph) << "glyph " << int{c.code};
  }
}

// The length includes the "$" and the colon, so it is also the offset of the banner text: for
// "$BIGTEXT7:Hallo" it is 10, where the "H" stands. In the last case a second prefix follows the
// first and counts as ordinary text.
TEST(BannerPrefix, RecognisesEachPrefixAtTheStart) {
  struct Case {
    const char* line;
    BannerStyle style;
    std::size_t length;
  };
  const Case cases[] = {
      {"$BIGTEXT7:Hallo", BannerStyle::Big7, 10},
      {"$MONSTERTEXT7:Hallo", BannerStyle::Monster7, 14},
      {"$BIGTEXT:Hallo", BannerStyle::Big, 9},
      {"$MONSTERTEXT:Hallo", BannerStyle::Monster, 13},
      // The 7-bit prefix is not a plain one with the text "7:..."...
      {"$BIGTEXT7:", BannerStyle::Big7, 10},
      {"$MONSTERTEXT7:", BannerStyle::Monster7, 14},
      // ... and a plain banner whose text begins with "7" stays plain.
      {"$BIGTEXT:7", BannerStyle::Big, 9},
      {"$MONSTERTEXT:7:", BannerStyle::Monster, 13},
      {"$BIGTEXT:$BIGTEXT7:", BannerStyle::Big, 9},
  };
  for (const Case& c : cases) {
    const std::optional<BannerPrefix> prefix = bannerPrefixOf(c.line);
    // ASSERT rather than EXPECT, because the next lines dereference the optional and must not run
    // when it is empty.
    ASSERT_TRUE(prefix.has_value()) << c.line;
    EXPECT_EQ(prefix->style, c.style) << c.line;
    EXPECT_EQ(prefix->length, c.length) << c.line;
  }
}

// Covers blanks, a tab or text before the prefix, other letter case, and a missing colon. Lines
// shorter than a prefix, down to the empty one, are valid input: substr(0, n) gives what there is,
// which then compares unequal.
TEST(BannerPrefix, OnlyAtTheFirstPositionAndSpelledExactly) {
  const char* const lines[] = {
      " $BIGTEXT:A",  "\t$BIGTEXT7:A", "Hallo $MONSTERTEXT:A", "x$MONSTERTEXT7:A",
      "$bigtext:A",   "$BigText7:A",   "$BIGTEXT A",           "$BIGTEXT",
      "$MONSTERTEXT", "$MONSTERTEXT7", "$BIG TEXT:A",          "",
  };
  for (const char* line : lines) {
    EXPECT_FALSE(bannerPrefixOf(line).has_value()) << line;
  }
}

// A line already in the body must stay in front of the banner. The first drawn row pairs glyph
// rows 30 and 78: column 1 has only the lower pixel, columns 2 and 3 have both, column 4 only the
// lower, which gives a lower half, two full blocks and a lower half.
TEST(BannerRender, AppendsAllRowsButTheLastAfterTheBody) {
  TextList body;
  body.push_back(TextLine{"Hallo Hans,"});
  const Text last = renderBanner("A", BannerStyle::Big, body);
  EXPECT_EQ(linesOf(body), (std::vector<std::string>{
                               "Hallo Hans,",
                               " \xDC\xDB\xDB\xDC",
                               "\xDB\xDB  \xDB\xDB",
                               "\xDB\xDB\xDF\xDF\xDB\xDB",
                           }));
  // Made from the bytes CC and 00, so there are only upper halves. This row comes back to the
  // caller and must not be in the body as well.
  EXPECT_EQ(last.str(), "\xDF\xDF  \xDF\xDF");
}

TEST(BannerRender, DrawsTheLetterAInEachStyle) {
  EXPECT_EQ(drawAll("A", BannerStyle::Big), (std::vector<std::string>{
                                                " \xDC\xDB\xDB\xDC",
                                                "\xDB\xDB  \xDB\xDB",
                                                "\xDB\xDB\xDF\xDF\xDB\xDB",
                                                "\xDF\xDF  \xDF\xDF",
                                            }));
  // In the first row the lower half at the left end becomes a full stop, the two full blocks
  // follow a block and not a blank and so become semicolons, and the closing lower half becomes a
  // comma.
  EXPECT_EQ(drawAll("A", BannerStyle::Big7), (std::vector<std::string>{
                                                 " .;;,",
                                                 ":;  :;",
                                                 ":;'';;",
                                                 "`'  `'",
                                             }));
  // 30 78 CC CC FC CC CC 00, one row per byte.
  EXPECT_EQ(drawAll("A", BannerStyle::Monster), (std::vector<std::string>{
                                                    "  \xDB\xDB",
                                                    " \xDB\xDB\xDB\xDB",
                                                    "\xDB\xDB  \xDB\xDB",
                                                    "\xDB\xDB  \xDB\xDB",
                                                    "\xDB\xDB\xDB\xDB\xDB\xDB",
                                                    "\xDB\xDB  \xDB\xDB",
                                                    "\xDB\xDB  \xDB\xDB",
                                                    "",
                                                }));
  // Same pixels as the monster rows above with "#" for each block. The bottom glyph row is 00, so
  // its blanks are trimmed away, yet the empty row still counts as the eighth.
  EXPECT_EQ(drawAll("A", BannerStyle::Monster7), (std::vector<std::string>{
                                                     "  ##",
                                                     " ####",
                                                     "##  ##",
                                                     "##  ##",
                                                     "######",
                                                     "##  ##",
                                                     "##  ##",
                                                     "",
                                                 }));
}

TEST(BannerRender, DrawsLowerCaseFromItsOwnGlyph) {
  // "a" is 00 00 78 0C 7C CC 76 00: the top text row is empty.
  EXPECT_EQ(drawAll("a", BannerStyle::Big), (std::vector<std::string>{
                                                "",
                                                " \xDF\xDF\xDF\xDB\xDC",
                                                "\xDC\xDB\xDF\xDF\xDB\xDB",
                                                " \xDF\xDF\xDF \xDF\xDF",
                                            }));
  // In the third row the full block in column 1 follows a lower half. Full blocks are replaced
  // before lower halves, but either way no blank stands before it, so it becomes a semicolon and
  // not a colon.
  EXPECT_EQ(drawAll("a", BannerStyle::Big7), (std::vector<std::string>{
                                                 "",
                                                 " `'';,",
                                                 ".;'';;",
                                                 " `'' `'",
                                             }));
}

// Where char is signed, '\x8E' is negative. The glyph is found only because bannerRow converts it
// to uint8_t first, giving code 142 and table index 1136.
TEST(BannerRender, DrawsUmlautsWithTheirOwnGlyphs) {
  // "\x8E" is C6 38 6C C6 FE C6 C6 00.
  EXPECT_EQ(drawAll("\x8E", BannerStyle::Monster), (std::vector<std::string>{
                                                       "\xDB\xDB   \xDB\xDB",
                                                       "  \xDB\xDB\xDB",
                                                       " \xDB\xDB \xDB\xDB",
                                                       "\xDB\xDB   \xDB\xDB",
                                                       "\xDB\xDB\xDB\xDB\xDB\xDB\xDB",
                                                       "\xDB\xDB   \xDB\xDB",
                                                       "\xDB\xDB   \xDB\xDB",
                                                       "",
                                                   }));
  EXPECT_EQ(drawAll("\x8E", BannerStyle::Big), (std::vector<std::string>{
                                                   "\xDF\xDF\xDC\xDC\xDC\xDF\xDF",
                                                   "\xDC\xDB\xDF \xDF\xDB\xDC",
                                                   "\xDB\xDB\xDF\xDF\xDF\xDB\xDB",
                                                   "\xDF\xDF   \xDF\xDF",
                                               }));
}

// In the top row, "A" ends with four blank columns and "0" starts with one, so five blanks
// separate them. Trimming each character instead of the finished row would shift everything after
// the first.
TEST(BannerRender, PutsCharactersSideBySideEightColumnsEach) {
  // "A" then "0" (7C C6 CE DE F6 E6 7C 00); only the end of a row is trimmed.
  EXPECT_EQ(drawAll("A0", BannerStyle::Monster7), (std::vector<std::string>{
                                                      "  ##     #####",
                                                      " ####   ##   ##",
                                                      "##  ##  ##  ###",
                                                      "##  ##  ## ####",
                                                      "######  #### ##",
                                                      "##  ##  ###  ##",
                                                      "##  ##   #####",
                                                      "",
                                                  }));
  // A blank is an empty cell of 8 columns.
  EXPECT_EQ(drawAll("A A", BannerStyle::Big7)[1], ":;  :;          :;  :;");
}

TEST(BannerRender, DrawsTheFirstTenCharactersOnly) {
  // Eleven letters: the row holds ten "A"s, 78 characters after the trim.
  const std::vector<std::string> eleven = drawAll("AAAAAAAAAAA", BannerStyle::Monster7);
  // Stops the test before eleven[2] could read past a list that is too short.
  ASSERT_EQ(eleven.size(), 8U);
  EXPECT_EQ(eleven[2],
            "##  ##  ##  ##  ##  ##  ##  ##  ##  ##  ##  ##  ##  ##  ##  ##  ##  ##  ##  ##");
  // Ten characters take 80 columns; row CC (11001100) of the last "A" ends in two blanks, and
  // trimming them leaves 78.
  EXPECT_EQ(eleven[2].size(), 78U);

  // Nine blanks and a letter: the letter is the tenth character and drawn.
  EXPECT_EQ(drawAll("         A", BannerStyle::Big7)[1], std::string(72, ' ') + ":;  :;");
  // Ten blanks and a letter: the letter is cut off, every row is empty.
  EXPECT_EQ(drawAll("          A", BannerStyle::Big7), (std::vector<std::string>{"", "", "", ""}));

  // Ten full blocks fill 80 columns; the left end of the run is a colon.
  const std::string full = std::string(80, '\xDB');
  // Twelve characters are cut to ten, and with every pixel set nothing is trimmed, so the rows
  // reach the full 80 columns.
  EXPECT_EQ(drawAll(std::string(12, '\xDB'), BannerStyle::Big),
            (std::vector<std::string>{full, full, full, full}));
  // The colon depends on the blank that toSevenBitBig puts in front of the row: without it, a run
  // starting in column 0 would not match the pattern for a left end. The blank is removed again,
  // so the length stays 80.
  const std::string sevenBit = ":" + std::string(79, ';');
  EXPECT_EQ(drawAll(std::string(12, '\xDB'), BannerStyle::Big7),
            (std::vector<std::string>{sevenBit, sevenBit, sevenBit, sevenBit}));
}

// The number of rows depends on the style alone. In the Big7 style the helper blank is added to an
// empty row and taken away again, so the row must come back empty.
TEST(BannerRender, EmptyTextGivesEmptyRows) {
  struct Case {
    BannerStyle style;
    std::size_t rows;
  };
  const Case cases[] = {
      {BannerStyle::Big7, 4},
      {BannerStyle::Monster7, 8},
      {BannerStyle::Big, 4},
      {BannerStyle::Monster, 8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(drawAll("", c.style), std::vector<std::string>(c.rows, ""))
        << static_cast<int>(c.style);
  }
}

// Each case is one text row of a single character (the two glyph rows that
// make it are checked first) whose 7-bit form turns on the rule named.
TEST(BannerSevenBit, ReplacesBlocksInTheirOrder) {
  struct Case {
    const char* rule;
    std::uint8_t code;
    std::size_t row;
    std::uint8_t upper;  // glyph row 2 * row
    std::uint8_t lower;  // glyph row 2 * row + 1
    const char* big;
    const char* sevenBit;
  };
  // A block counts as isolated only with a blank on both sides. Trailing blanks are trimmed before
  // the replacement, so a lone block at the row end is treated as the left end of a run: in the
  // row made from A5 and 81 the first full block becomes a semicolon and the last a colon.
  const Case cases[] = {
      {"isolated upper half -> apostrophe", 0x4D, 2, 0xD6, 0xC6, "\xDB\xDB \xDF \xDB\xDB",
       ":; ' :;"},
      {"upper half at a run start -> grave accent", 0x10, 3, 0x80, 0x00, "\xDF", "`"},
      {"upper half at the row end -> grave accent", 0x03, 3, 0x10, 0x00, "   \xDF", "   `"},
      {"upper half inside a run -> apostrophe", 0x27, 1, 0xC0, 0x00, "\xDF\xDF", "`'"},
      {"isolated full block -> semicolon", 0x01, 1, 0xA5, 0x81, "\xDB \xDF  \xDF \xDB", "; '  ' :"},
      {"full block at a run start -> colon", 0x06, 0, 0x10, 0x10, "   \xDB", "   :"},
      {"full block inside a run -> semicolon", 0x1C, 1, 0xC0, 0xC0, "\xDB\xDB", ":;"},
      {"isolated lower half -> comma", 0x1D, 0, 0x00, 0x24, "  \xDC  \xDC", "  ,  ."},
      {"lower half at a run start -> full stop", 0x7F, 0, 0x00, 0x10, "   \xDC", "   ."},
      {"lower half inside a run -> comma", 0x95, 0, 0x00, 0xE0, "\xDC\xDC\xDC", ".,,"},
      {"lower half after a full block -> comma", 0x10, 0, 0x80, 0xE0, "\xDB\xDC\xDC", ":,,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    // These two checks confirm the pixels the case is built on, so a wrong font byte is reported
    // as such and not as a broken rule. A failure leaves the whole test, including the cases after
    // it.
    ASSERT_EQ(BANNER_FONT[8 * c.code + 2 * c.row], c.upper);
    ASSERT_EQ(BANNER_FONT[8 * c.code + 2 * c.row + 1], c.lower);
    // Built with an explicit length and code, which works for any byte value.
    const std::string text(1, static_cast<char>(c.code));
    EXPECT_EQ(drawAll(text, BannerStyle::Big)[c.row], c.big);
    EXPECT_EQ(drawAll(text, BannerStyle::Big7)[c.row], c.sevenBit);
  }
}

TEST(BannerSevenBit, EveryCharacterIsDrawnWithPlainAsciiOnly) {
  // The counter is unsigned and not uint8_t, which would wrap from 255 to 0 and never end the
  // loop. Code 0 is drawn like the others because the string carries its length and does not stop
  // at the zero byte.
  for (unsigned code = 0; code < 256; ++code) {
    const std::string text(1, static_cast<char>(code));
    for (const std::string& row : drawAll(text, BannerStyle::Big7)) {
      // An empty row passes too, since npos means no character outside the set was found.
      EXPECT_EQ(row.find_first_not_of(" '`;:,."), std::string::npos) << code << ": " << row;
      // One character is 8 columns wide, and each replacement is as long as its pattern, so the
      // 7-bit form must not widen the row.
      EXPECT_LE(row.size(), 8U) << code;
    }
    for (const std::string& row : drawAll(text, BannerStyle::Monster7)) {
      EXPECT_EQ(row.find_first_not_of(" #"), std::string::npos) << code << ": " << row;
      EXPECT_LE(row.size(), 8U) << code;
    }
  }
}

}  // namespace
}  // namespace jubilot
