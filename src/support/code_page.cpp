/*
 * Converts text between code page 437, Unicode characters and the other character sets, with
 * constant tables and no state, so calls need no order. toCp437 first decodes the bytes into one
 * character per vector element, then joins combining marks with the letters before them, and last
 * writes each character as its code or as a short text from the tables. The joining must come
 * before the writing, because a joined letter such as é may have a code that its two parts do not
 * show. cp437ToUtf8 goes the other way through the same table of high codes.
 */
#include "support/code_page.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace jubilot {
namespace {

// The characters of the codes 80h..FFh.
constexpr std::array<char16_t, 128> CP437_HIGH = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Kept apart from the empty text, which is a valid table entry and means that the character is
// left out, as for U+200B.
constexpr std::string_view NO_TRANSLITERATION = "?";

// Latin Extended-A (U+0100..U+017F), the letters of most European
// languages beyond ISO-8859-1: the letter without its mark, or the umlaut of
// code page 437 for the Hungarian double acute.
constexpr std::array<std::string_view, 128> LATIN_EXTENDED_A = {
    "A",    "a",    "A",  "a",  "A", "a", "C", "c", "C", "c",  "C", "c", "C", "c", "D", "d",
    "D",    "d",    "E",  "e",  "E", "e", "E", "e", "E", "e",  "E", "e", "G", "g", "G", "g",
    "G",    "g",    "G",  "g",  "H", "h", "H", "h", "I", "i",  "I", "i", "I", "i", "I", "i",
    "I",    "i",    "IJ", "ij", "J", "j", "K", "k", "k", "L",  "l", "L", "l", "L", "l", "L",
    "l",    "L",    "l",  "N",  "n", "N", "n", "N", "n", "'n", "N", "n", "O", "o", "O", "o",
    "\x99", "\x94", "OE", "oe", "R", "r", "R", "r", "R", "r",  "S", "s", "S", "s", "S", "s",
    "S",    "s",    "T",  "t",  "T", "t", "T", "t", "U", "u",  "U", "u", "U", "u", "U", "u",
    "\x9A", "\x81", "U",  "u",  "W", "w", "Y", "y", "Y", "Z",  "z", "Z", "z", "Z", "z", "s",
};

// Greek capitals U+0391..U+03A9 (U+03A2 is no letter; its place serves the
// final sigma of the small letters, U+03C2). A Greek name is written in
// Latin letters throughout, also where code page 437 has the letter as a
// symbol (α, Σ, π), so that it does not come out half in each.
constexpr std::array<std::string_view, 25> GREEK = {
    "A", "B", "G", "D", "E", "Z", "I", "Th", "I", "K",  "L",  "M", "N",
    "X", "O", "P", "R", "S", "S", "T", "Y",  "F", "Ch", "Ps", "O",
};

// Cyrillic capitals U+0410..U+042F, as German texts write Russian names.
constexpr std::array<std::string_view, 32> CYRILLIC = {
    "A", "B", "W", "G", "D", "E",  "Sch", "S",    "I",   "I",       "K", "L", "M", "N", "O",  "P",
    "R", "S", "T", "U", "F", "Ch", "Z",   "Tsch", "Sch", "Schtsch", "'", "Y", "'", "E", "Ju", "Ja",
};

// One row of the sorted table below. transliteration finds rows by binary search, so a new row
// must go in at its place by character; one out of order may not be found and would come out as
// "?".
struct Transliteration {
  char32_t c;
  std::string_view text;
};

// Everything else that has a transliteration, ordered by character.
constexpr Transliteration OTHERS[] = {
    {0x00A4, "?"},    {0x00A6, "|"},   {0x00A7, "S"},   {0x00A8, "\""},  {0x00A9, "(C)"},
    {0x00AD, ""},     {0x00AE, "(R)"}, {0x00AF, "-"},   {0x00B3, "3"},   {0x00B4, "'"},
    {0x00B6, "P"},    {0x00B8, ","},   {0x00B9, "1"},   {0x00BE, "3/4"}, {0x00C0, "A"},
    {0x00C1, "A"},    {0x00C2, "A"},   {0x00C3, "A"},   {0x00C8, "E"},   {0x00CA, "E"},
    {0x00CB, "E"},    {0x00CC, "I"},   {0x00CD, "I"},   {0x00CE, "I"},   {0x00CF, "I"},
    {0x00D0, "D"},    {0x00D2, "O"},   {0x00D3, "O"},   {0x00D4, "O"},   {0x00D5, "O"},
    {0x00D7, "x"},    {0x00D8, "O"},   {0x00D9, "U"},   {0x00DA, "U"},   {0x00DB, "U"},
    {0x00DD, "Y"},    {0x00DE, "Th"},  {0x00E3, "a"},   {0x00F0, "d"},   {0x00F5, "o"},
    {0x00F8, "o"},    {0x00FD, "y"},   {0x00FE, "th"},  {0x0218, "S"},   {0x0219, "s"},
    {0x021A, "T"},    {0x021B, "t"},   {0x02B9, "'"},   {0x02BB, "'"},   {0x02BC, "'"},
    {0x02C6, "^"},    {0x02DC, "~"},   {0x0386, "A"},   {0x0388, "E"},   {0x0389, "I"},
    {0x038A, "I"},    {0x038C, "O"},   {0x038E, "Y"},   {0x038F, "O"},   {0x0390, "i"},
    {0x03AA, "I"},    {0x03AB, "Y"},   {0x03AC, "a"},   {0x03AD, "e"},   {0x03AE, "i"},
    {0x03AF, "i"},    {0x03B0, "y"},   {0x03CA, "i"},   {0x03CB, "y"},   {0x03CC, "o"},
    {0x03CD, "y"},    {0x03CE, "o"},   {0x0401, "Jo"},  {0x0404, "Je"},  {0x0406, "I"},
    {0x0407, "Ji"},   {0x0451, "jo"},  {0x0454, "je"},  {0x0456, "i"},   {0x0457, "ji"},
    {0x0490, "G"},    {0x0491, "g"},   {0x1E9E, "SS"},  {0x2000, " "},   {0x2001, " "},
    {0x2002, " "},    {0x2003, " "},   {0x2004, " "},   {0x2005, " "},   {0x2006, " "},
    {0x2007, " "},    {0x2008, " "},   {0x2009, " "},   {0x200A, " "},   {0x200B, ""},
    {0x200C, ""},     {0x200D, ""},    {0x200E, ""},    {0x200F, ""},    {0x2010, "-"},
    {0x2011, "-"},    {0x2012, "-"},   {0x2013, "-"},   {0x2014, "-"},   {0x2015, "-"},
    {0x2018, "'"},    {0x2019, "'"},   {0x201A, ","},   {0x201B, "'"},   {0x201C, "\""},
    {0x201D, "\""},   {0x201E, "\""},  {0x201F, "\""},  {0x2020, "+"},   {0x2021, "+"},
    {0x2022, "*"},    {0x2026, "..."}, {0x2028, " "},   {0x2029, " "},   {0x202F, " "},
    {0x2030, "o/oo"}, {0x2032, "'"},   {0x2033, "\""},  {0x2039, "<"},   {0x203A, ">"},
    {0x2044, "/"},    {0x2060, ""},    {0x20AC, "EUR"}, {0x2116, "No."}, {0x2122, "(TM)"},
    {0x2212, "-"},    {0xFEFF, ""},
};

// A letter and a combining mark that a character of its own writes.
struct Composition {
  // An ASCII letter. compose turns away letters from 80h up before it searches, so a row with
  // another base would never match.
  char base;
  char32_t mark;
  // May itself be lacking in code page 437; toCp437 then transliterates it. So z with U+0301
  // becomes U+017A here and "z" in the result.
  char32_t composed;
};
// Searched from the start to the first match, so the order of the rows is free. Each pair of base
// and mark stands here once, capitals and small letters in rows of their own.
constexpr Composition COMPOSITIONS[] = {
    {'A', 0x0300, 0x00C0}, {'A', 0x0301, 0x00C1}, {'A', 0x0302, 0x00C2}, {'A', 0x0303, 0x00C3},
    {'A', 0x0304, 0x0100}, {'A', 0x0306, 0x0102}, {'A', 0x0308, 0x00C4}, {'A', 0x030A, 0x00C5},
    {'A', 0x0328, 0x0104}, {'C', 0x0301, 0x0106}, {'C', 0x0302, 0x0108}, {'C', 0x0307, 0x010A},
    {'C', 0x030C, 0x010C}, {'C', 0x0327, 0x00C7}, {'D', 0x030C, 0x010E}, {'E', 0x0300, 0x00C8},
    {'E', 0x0301, 0x00C9}, {'E', 0x0302, 0x00CA}, {'E', 0x0304, 0x0112}, {'E', 0x0306, 0x0114},
    {'E', 0x0307, 0x0116}, {'E', 0x0308, 0x00CB}, {'E', 0x030C, 0x011A}, {'E', 0x0328, 0x0118},
    {'G', 0x0302, 0x011C}, {'G', 0x0306, 0x011E}, {'G', 0x0307, 0x0120}, {'G', 0x0327, 0x0122},
    {'H', 0x0302, 0x0124}, {'I', 0x0300, 0x00CC}, {'I', 0x0301, 0x00CD}, {'I', 0x0302, 0x00CE},
    {'I', 0x0303, 0x0128}, {'I', 0x0304, 0x012A}, {'I', 0x0306, 0x012C}, {'I', 0x0307, 0x0130},
    {'I', 0x0308, 0x00CF}, {'I', 0x0328, 0x012E}, {'J', 0x0302, 0x0134}, {'K', 0x0327, 0x0136},
    {'L', 0x0301, 0x0139}, {'L', 0x030C, 0x013D}, {'L', 0x0327, 0x013B}, {'N', 0x0301, 0x0143},
    {'N', 0x0303, 0x00D1}, {'N', 0x030C, 0x0147}, {'N', 0x0327, 0x0145}, {'O', 0x0300, 0x00D2},
    {'O', 0x0301, 0x00D3}, {'O', 0x0302, 0x00D4}, {'O', 0x0303, 0x00D5}, {'O', 0x0304, 0x014C},
    {'O', 0x0306, 0x014E}, {'O', 0x0308, 0x00D6}, {'O', 0x030B, 0x0150}, {'R', 0x0301, 0x0154},
    {'R', 0x030C, 0x0158}, {'R', 0x0327, 0x0156}, {'S', 0x0301, 0x015A}, {'S', 0x0302, 0x015C},
    {'S', 0x030C, 0x0160}, {'S', 0x0327, 0x015E}, {'T', 0x030C, 0x0164}, {'T', 0x0327, 0x0162},
    {'U', 0x0300, 0x00D9}, {'U', 0x0301, 0x00DA}, {'U', 0x0302, 0x00DB}, {'U', 0x0303, 0x0168},
    {'U', 0x0304, 0x016A}, {'U', 0x0306, 0x016C}, {'U', 0x0308, 0x00DC}, {'U', 0x030A, 0x016E},
    {'U', 0x030B, 0x0170}, {'U', 0x0328, 0x0172}, {'W', 0x0302, 0x0174}, {'Y', 0x0301, 0x00DD},
    {'Y', 0x0302, 0x0176}, {'Y', 0x0308, 0x0178}, {'Z', 0x0301, 0x0179}, {'Z', 0x0307, 0x017B},
    {'Z', 0x030C, 0x017D}, {'a', 0x0300, 0x00E0}, {'a', 0x0301, 0x00E1}, {'a', 0x0302, 0x00E2},
    {'a', 0x0303, 0x00E3}, {'a', 0x0304, 0x0101}, {'a', 0x0306, 0x0103}, {'a', 0x0308, 0x00E4},
    {'a', 0x030A, 0x00E5}, {'a', 0x0328, 0x0105}, {'c', 0x0301, 0x0107}, {'c', 0x0302, 0x0109},
    {'c', 0x0307, 0x010B}, {'c', 0x030C, 0x010D}, {'c', 0x0327, 0x00E7}, {'d', 0x030C, 0x010F},
    {'e', 0x0300, 0x00E8}, {'e', 0x0301, 0x00E9}, {'e', 0x0302, 0x00EA}, {'e', 0x0304, 0x0113},
    {'e', 0x0306, 0x0115}, {'e', 0x0307, 0x0117}, {'e', 0x0308, 0x00EB}, {'e', 0x030C, 0x011B},
    {'e', 0x0328, 0x0119}, {'g', 0x0302, 0x011D}, {'g', 0x0306, 0x011F}, {'g', 0x0307, 0x0121},
    {'g', 0x0327, 0x0123}, {'h', 0x0302, 0x0125}, {'i', 0x0300, 0x00EC}, {'i', 0x0301, 0x00ED},
    {'i', 0x0302, 0x00EE}, {'i', 0x0303, 0x0129}, {'i', 0x0304, 0x012B}, {'i', 0x0306, 0x012D},
    {'i', 0x0308, 0x00EF}, {'i', 0x0328, 0x012F}, {'j', 0x0302, 0x0135}, {'k', 0x0327, 0x0137},
    {'l', 0x0301, 0x013A}, {'l', 0x030C, 0x013E}, {'l', 0x0327, 0x013C}, {'n', 0x0301, 0x0144},
    {'n', 0x0303, 0x00F1}, {'n', 0x030C, 0x0148}, {'n', 0x0327, 0x0146}, {'o', 0x0300, 0x00F2},
    {'o', 0x0301, 0x00F3}, {'o', 0x0302, 0x00F4}, {'o', 0x0303, 0x00F5}, {'o', 0x0304, 0x014D},
    {'o', 0x0306, 0x014F}, {'o', 0x0308, 0x00F6}, {'o', 0x030B, 0x0151}, {'r', 0x0301, 0x0155},
    {'r', 0x030C, 0x0159}, {'r', 0x0327, 0x0157}, {'s', 0x0301, 0x015B}, {'s', 0x0302, 0x015D},
    {'s', 0x030C, 0x0161}, {'s', 0x0327, 0x015F}, {'t', 0x030C, 0x0165}, {'t', 0x0327, 0x0163},
    {'u', 0x0300, 0x00F9}, {'u', 0x0301, 0x00FA}, {'u', 0x0302, 0x00FB}, {'u', 0x0303, 0x0169},
    {'u', 0x0304, 0x016B}, {'u', 0x0306, 0x016D}, {'u', 0x0308, 0x00FC}, {'u', 0x030A, 0x016F},
    {'u', 0x030B, 0x0171}, {'u', 0x0328, 0x0173}, {'w', 0x0302, 0x0175}, {'y', 0x0301, 0x00FD},
    {'y', 0x0302, 0x0177}, {'y', 0x0308, 0x00FF}, {'z', 0x0301, 0x017A}, {'z', 0x0307, 0x017C},
    {'z', 0x030C, 0x017E},
};

// Windows-1252 at 80h..9Fh, where ISO-8859-1 has control characters; 0 for
// the five codes it leaves free.
constexpr std::array<char16_t, 32> WINDOWS_1252_CONTROLS = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Ties a spelling of a character set's name to its decoder; several spellings may lead to the same
// one.
struct CharsetName {
  std::string_view name;
  Charset charset;
};
// The names must be in capitals, because charsetNamed raises the name it is asked for and not the
// entry. US-ASCII shares the ISO-8859-1 decoder, which agrees with it below 80h and still gives a
// character for a stray byte above.
constexpr CharsetName CHARSET_NAMES[] = {
    {"UTF-8", Charset::Utf8},
    {"UTF8", Charset::Utf8},
    {"US-ASCII", Charset::Latin1},
    {"ASCII", Charset::Latin1},
    {"ISO-8859-1", Charset::Latin1},
    {"ISO8859-1", Charset::Latin1},
    {"LATIN1", Charset::Latin1},
    {"ISO-8859-15", Charset::Latin9},
    {"ISO8859-15", Charset::Latin9},
    {"LATIN-9", Charset::Latin9},
    {"WINDOWS-1252", Charset::Windows1252},
    {"CP1252", Charset::Windows1252},
    {"IBM437", Charset::Cp437},
    {"CP437", Charset::Cp437},
};

// Covers the Unicode blocks set aside for combining marks, not just the marks listed in
// COMPOSITIONS. A mark without a composition must be recognised too, or toCp437 would write "?"
// after the letter instead of leaving the mark out.
bool isCombiningMark(char32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
         (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) ||
         (c >= 0xFE20 && c <= 0xFE2F);
}

// Includes 7Fh and the range 80h..9Fh, where bytes that an 8-bit set leaves unassigned end up.
// Byte 81h of a Windows-1252 text, for example, stays U+0081 and so becomes a blank.
bool isControl(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Changes A to Z alone and does not depend on the locale. That is enough for the Greek and
// Cyrillic tables, whose texts are ASCII: "Tsch" becomes "tsch".
char asciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The bytes of a UTF-8 text as characters; a byte that does not begin a
// well-formed sequence stands for its ISO-8859-1 character.
std::vector<char32_t> decodeUtf8(std::string_view bytes) {
  // There are never more characters than bytes, so the space reserved below suffices without
  // growing.
  std::vector<char32_t> out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    // Stays 0 for a byte that cannot begin a longer sequence. ASCII takes that way too and is
    // pushed as it is, in the same branch as malformed bytes.
    std::size_t length = 0;
    char32_t c = 0;
    char32_t least = 0;
    // C0h and C1h are missing because they could begin nothing but overlong forms of ASCII, and
    // bytes from F5h up because they would lead past U+10FFFF.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      length = 2;
      c = b0 & 0x1Fu;
      least = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      length = 3;
      c = b0 & 0x0Fu;
      // The smallest character that needs this many bytes. The check after the loop uses it to
      // refuse overlong forms: E0 80 80 would give 0, which is below 800h.
      least = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      length = 4;
      c = b0 & 0x07u;
      least = 0x10000;
    }
    // Must come before the loop, which reads up to length - 1 bytes ahead. A sequence cut off by
    // the end of the text is malformed and is not read past the end.
    bool wellFormed = length > 0 && i + length <= bytes.size();
    for (std::size_t k = 1; wellFormed && k < length; ++k) {
      const auto b = static_cast<unsigned char>(bytes[i + k]);
      wellFormed = (b & 0xC0u) == 0x80u;
      // Each following byte adds six bits. For E2 82 AC, c goes from 2h to 82h to 20ACh, the euro
      // sign. After a bad byte the value is useless, but it is then not pushed.
      c = (c << 6) | (b & 0x3Fu);
    }
    // Bytes of the right form can still give an overlong value, a surrogate or a number beyond
    // Unicode; these count as malformed too.
    wellFormed = wellFormed && c >= least && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
    if (wellFormed) {
      out.push_back(c);
      i += length;
    } else {
      // Moves on by one byte alone, so that the bytes behind a bad start get their own chance. E2
      // 41 gives U+00E2 and then "A"; skipping the whole sequence would lose letters.
      out.push_back(b0);
      ++i;
    }
  }
  return out;
}

// For the 8-bit sets each byte gives exactly one character. A byte that no branch below changes
// keeps its number, which is its ISO-8859-1 character; Latin1 therefore needs no branch.
std::vector<char32_t> decode(std::string_view bytes, Charset charset) {
  if (charset == Charset::Utf8) {
    return decodeUtf8(bytes);
  }
  std::vector<char32_t> out;
  out.reserve(bytes.size());
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    char32_t c = b;
    if (charset == Charset::Cp437) {
      // Codes below 80h keep their number, so 01h is still a control character for toCp437 and
      // becomes a blank, not the symbol that a DOS screen shows for it.
      c = b < 0x20 || b == 0x7F ? char32_t{b} : cp437Char(b);
    } else if (charset == Charset::Windows1252 && b >= 0x80 && b <= 0x9F) {
      // A free code keeps its byte value, which lies in the control range and later turns into a
      // blank. Passing on the 0 of the table would give a blank as well but lose which byte it
      // was.
      c = WINDOWS_1252_CONTROLS[b - 0x80u] != 0 ? WINDOWS_1252_CONTROLS[b - 0x80u] : char32_t{b};
    } else if (charset == Charset::Latin9) {
      // The eight places where ISO-8859-15 differs from ISO-8859-1.
      switch (b) {
        case 0xA4: c = 0x20AC; break;
        case 0xA6: c = 0x0160; break;
        case 0xA8: c = 0x0161; break;
        case 0xB4: c = 0x017D; break;
        case 0xB8: c = 0x017E; break;
        case 0xBC: c = 0x0152; break;
        case 0xBD: c = 0x0153; break;
        case 0xBE: c = 0x0178; break;
        default: break;
      }
    }
    out.push_back(c);
  }
  return out;
}

// Puts a combining mark onto the letter before it where one character
// writes both; gives false when none does.
bool compose(char32_t& previous, char32_t mark) {
  // A letter that already took a mark is above 7Fh, so a second mark finds nothing and the first
  // stays: a with U+0302 and then U+0301 remains U+00E2.
  if (previous >= 0x80) {
    return false;
  }
  for (const Composition& composition : COMPOSITIONS) {
    if (static_cast<char32_t>(composition.base) == previous && composition.mark == mark) {
      // Replaces the letter in the caller's vector; on failure it is left untouched.
      previous = composition.composed;
      return true;
    }
  }
  return false;
}

}  // namespace

// Codes below 80h come back as themselves, including 0..31, which are treated as control
// characters and not as the symbols of the code page.
char32_t cp437Char(unsigned char code) {
  return code < 0x80 ? char32_t{code} : char32_t{CP437_HIGH[code - 0x80u]};
}

// Searches the table of high codes, whose index is the code less 80h. The result for a character
// below 20h is that control code, so a caller that wants printable codes must test for at least
// 20h, which refuses -1 as well.
int cp437Code(char32_t c) {
  if (c < 0x80) {
    return static_cast<int>(c);
  }
  for (std::size_t i = 0; i < CP437_HIGH.size(); ++i) {
    if (CP437_HIGH[i] == c) {
      return static_cast<int>(0x80 + i);
    }
  }
  return -1;
}

// Compares the whole name with letter case levelled for ASCII. It does not trim blanks or quotes,
// so a caller must pass the bare name.
std::optional<Charset> charsetNamed(std::string_view name) {
  for (const CharsetName& entry : CHARSET_NAMES) {
    // The lengths must agree first: std::equal gets no end for the entry and would otherwise read
    // past it, and a mere beginning such as "UTF" must not match.
    if (entry.name.size() == name.size() &&
        std::equal(name.begin(), name.end(), entry.name.begin(), [](char a, char b) {
          return (a >= 'a' && a <= 'z' ? static_cast<char>(a - 'a' + 'A') : a) == b;
        })) {
      return entry.charset;
    }
  }
  return std::nullopt;
}

// Tries the three unbroken ranges by index, then the sorted table. U+0141 has index 41h in the
// Latin table and gives "L". The plain small letters of Greek and Cyrillic have no range here,
// since toCp437 maps them onto the capitals itself.
std::string_view transliteration(char32_t c) {
  if (c >= 0x0100 && c <= 0x017F) {
    return LATIN_EXTENDED_A[c - 0x0100];
  }
  if (c >= 0x0391 && c <= 0x03A9) {
    return GREEK[c - 0x0391];
  }
  if (c >= 0x0410 && c <= 0x042F) {
    return CYRILLIC[c - 0x0410];
  }
  const auto* const end = std::end(OTHERS);
  const auto* const found = std::lower_bound(
      std::begin(OTHERS), end, c, [](const Transliteration& t, char32_t key) { return t.c < key; });
  // The search gives the first row not below c, which may be a later character or the end of the
  // table. U+5F20, for example, lands on the row of U+FEFF and must give "?", not its empty text.
  return found != end && found->c == c ? found->text : NO_TRANSLITERATION;
}

// Unlike toCp437, leaves control characters as they are, so line ends survive.
std::string cp437ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x80) {
      out += ch;
      continue;
    }
    const char32_t cp = cp437Char(b);
    // Two bytes reach up to U+07FF: 81h is U+00FC and becomes C3 BC. Three bytes are enough for
    // the rest, as the table ends at U+25A0; C9h is U+2554 and becomes E2 95 94.
    if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

std::string toCp437(std::string_view bytes, Charset charset) {
  // A copy of its own, which the next loop shrinks in place.
  std::vector<char32_t> chars = decode(bytes, charset);
  // A mark belongs to the letter before it.
  std::size_t kept = 0;
  // kept counts the characters retained so far and never overtakes the one being read, so writing
  // to the front of the vector cannot destroy a character still to come.
  for (const char32_t c : chars) {
    if (isCombiningMark(c)) {
      // One that no character writes with its letter is left out; the
      // letter stays.
      if (kept > 0) {
        // Works on the last retained character, not on the last one read, so several marks in a
        // row all meet the same letter. A mark at the very start has none and is dropped.
        compose(chars[kept - 1], c);
      }
      continue;
    }
    chars[kept++] = c;
  }
  // Cuts off the old characters behind the retained ones, which would otherwise be written a
  // second time.
  chars.resize(kept);
  std::string out;
  out.reserve(chars.size());
  for (const char32_t c : chars) {
    // Comes before the code page lookup, which would hand control characters back as their own
    // codes. Each one gives its own blank, so CR LF becomes two.
    if (isControl(c)) {
      out += ' ';
      continue;
    }
    // The small letters of Greek and Cyrillic are written as the capitals,
    // in small letters.
    std::string_view text;
    bool small = false;
    // Both Greek ranges must be tested before cp437Code, which knows some of these letters as
    // symbols and would mix them into a name.
    if (c >= 0x0391 && c <= 0x03A9) {
      text = GREEK[c - 0x0391];
    } else if (c >= 0x03B1 && c <= 0x03C9) {
      // The small letters lie in the same order as the capitals. The final sigma U+03C2 has index
      // 17, the place without a capital, and gives "s".
      text = GREEK[c - 0x03B1];
      small = true;
    } else if (const int code = cp437Code(c); code >= 0x20) {
      // A code of at least 20h means the code page has the character. The micro sign U+00B5 comes
      // this way and keeps E6h, as it lies outside the Greek range.
      out += static_cast<char>(code);
      continue;
    } else if (c >= 0x0430 && c <= 0x044F) {
      text = CYRILLIC[c - 0x0430];
      small = true;
    } else {
      // The text may be empty, and then nothing is written for the character. It may also be
      // longer than one byte, so the result can outgrow the space reserved.
      text = transliteration(c);
    }
    for (const char t : text) {
      // Lowers just the texts borrowed from the capitals' tables; the others already have the
      // right case, and "EUR" must stay as it is.
      out += small ? asciiLower(t) : t;
    }
  }
  return out;
}

}  // namespace jubilot
