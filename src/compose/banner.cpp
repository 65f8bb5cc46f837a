#include "compose/banner.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "data/tables.h"
#include "support/strings.h"

namespace jubilot {

namespace {

constexpr std::size_t MAX_BANNER_CHARACTERS = 10;
constexpr std::size_t GLYPH_ROWS = 8;
constexpr std::size_t GLYPH_COLUMNS = 8;

constexpr char FULL_BLOCK = '\xDB';
constexpr char UPPER_HALF = '\xDF';
constexpr char LOWER_HALF = '\xDC';

struct PrefixEntry {
  std::string_view prefix;
  BannerStyle style;
};

// The 7-bit variants first, in the order the template language tries them.
constexpr std::array<PrefixEntry, 4> BANNER_PREFIXES = {{
    {"$BIGTEXT7:", BannerStyle::Big7},
    {"$MONSTERTEXT7:", BannerStyle::Monster7},
    {"$BIGTEXT:", BannerStyle::Big},
    {"$MONSTERTEXT:", BannerStyle::Monster},
}};

struct Replacement {
  std::string_view pattern;
  std::string_view replacement;
};

// How the half and full blocks of a big row become plain ASCII, applied in
// this order to the row with a space in front: an isolated block, then the
// left end of a run, then every other block of its kind.
constexpr std::array<Replacement, 9> SEVEN_BIT_REPLACEMENTS = {{
    {" \xDF ", " ' "},
    {" \xDF", " `"},
    {"\xDF", "'"},
    {" \xDB ", " ; "},
    {" \xDB", " :"},
    {"\xDB", ";"},
    {" \xDC ", " , "},
    {" \xDC", " ."},
    {"\xDC", ","},
}};

bool isMonster(BannerStyle style) {
  return style == BannerStyle::Monster || style == BannerStyle::Monster7;
}

bool pixelSet(std::uint8_t character, std::size_t row, std::size_t column) {
  const std::uint8_t bits = BANNER_FONT[GLYPH_ROWS * character + row];
  return ((bits >> (GLYPH_COLUMNS - 1 - column)) & 1U) != 0;
}

// One cell of text row `row` for column `column` of the character: a full
// block per pixel in the monster styles, the upper and lower pixel of two
// glyph rows in one half or full block in the big styles.
char cellOf(std::uint8_t character, std::size_t row, std::size_t column, bool monster) {
  if (monster) {
    return pixelSet(character, row, column) ? FULL_BLOCK : ' ';
  }
  const bool upper = pixelSet(character, 2 * row, column);
  const bool lower = pixelSet(character, 2 * row + 1, column);
  if (upper && lower) {
    return FULL_BLOCK;
  }
  if (upper) {
    return UPPER_HALF;
  }
  return lower ? LOWER_HALF : ' ';
}

// Replaces the first occurrence of `pattern` until there is none left.
void replaceEvery(Text& row, std::string_view pattern, std::string_view replacement) {
  for (std::size_t at = row.find(pattern); at != Text::npos; at = row.find(pattern)) {
    row.erase(at, pattern.size());
    row.insert(at, replacement);
  }
}

void toSevenBitBig(Text& row) {
  row.insert(0, " ");
  for (const Replacement& step : SEVEN_BIT_REPLACEMENTS) {
    replaceEvery(row, step.pattern, step.replacement);
  }
  row.erase(0, 1);
}

void toSevenBitMonster(Text& row) {
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (row[i] == FULL_BLOCK) {
      row[i] = '#';
    }
  }
}

Text bannerRow(std::string_view text, BannerStyle style, std::size_t row) {
  const bool monster = isMonster(style);
  Text line;
  for (const char c : text) {
    const auto character = static_cast<std::uint8_t>(c);
    for (std::size_t column = 0; column < GLYPH_COLUMNS; ++column) {
      line += cellOf(character, row, column, monster);
    }
  }
  trimRightBlanks(line);
  switch (style) {
    case BannerStyle::Big7: toSevenBitBig(line); break;
    case BannerStyle::Monster7: toSevenBitMonster(line); break;
    case BannerStyle::Big:
    case BannerStyle::Monster: break;
  }
  return line;
}

}  // namespace

std::optional<BannerPrefix> bannerPrefixOf(std::string_view line) {
  for (const PrefixEntry& entry : BANNER_PREFIXES) {
    if (line.substr(0, entry.prefix.size()) == entry.prefix) {
      return BannerPrefix{entry.style, entry.prefix.size()};
    }
  }
  return std::nullopt;
}

Text renderBanner(std::string_view text, BannerStyle style, TextList& body) {
  const std::string_view drawn = text.substr(0, MAX_BANNER_CHARACTERS);
  const std::size_t rows = isMonster(style) ? GLYPH_ROWS : GLYPH_ROWS / 2;
  for (std::size_t row = 0; row + 1 < rows; ++row) {
    appendLineOrStop(body, bannerRow(drawn, style, row));
  }
  return bannerRow(drawn, style, rows - 1);
}

}  // namespace jubilot
