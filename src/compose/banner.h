// Banner text: a short text drawn in large letters for a mail body.
//
// A template line that begins with one of the four banner prefixes is drawn
// with the PC's 8x8 screen font into 4 rows (the big styles, two pixel rows
// to one text row with the half-block characters) or 8 rows (the monster
// styles, one full block per pixel). The 7-bit styles use only plain ASCII
// characters for systems that carry no code page 437 graphics. Only the
// first 10 characters after the prefix are drawn, each 8 columns wide.
// Nothing here fails except for memory (exit code 6 through
// appendLineOrStop).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "data/records.h"
#include "support/text.h"

namespace jubilot {

// The 8x8 glyphs of the 256 code page 437 characters: byte r of glyph c, at
// 8 * c + r, is pixel row r from the top; bit 7 is the leftmost pixel.
extern const std::array<std::uint8_t, 2048> BANNER_FONT;

// Big7 and Big draw 4 rows, Monster7 and Monster 8. The 7-bit styles write
// the half blocks of a big row as ' ` ; : , . and the full blocks of a
// monster row as "#".
enum class BannerStyle : std::uint8_t { Big7, Monster7, Big, Monster };

struct BannerPrefix {
  BannerStyle style;
  std::size_t length;  // bytes of the prefix; the banner text follows them
};

// The banner prefix at the very start of the line, tried in the order
// "$BIGTEXT7:", "$MONSTERTEXT7:", "$BIGTEXT:", "$MONSTERTEXT:"; none when
// the line does not begin with one.
std::optional<BannerPrefix> bannerPrefixOf(std::string_view line);

// Draws the first 10 characters of `text` (the line without its prefix;
// blanks are empty cells, an empty text gives empty rows): appends every row
// but the last to `body` (3 rows, or 7 in the monster styles) and gives the
// last row, which takes the place of the template line. Rows lose their
// trailing blanks and are at most 80 characters long. Ends the run with exit
// code 6 when memory runs out.
Text renderBanner(std::string_view text, BannerStyle style, TextList& body);

}  // namespace jubilot
