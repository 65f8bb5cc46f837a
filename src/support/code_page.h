// Code page 437 and the conversion of texts of other character sets into it.
//
// Every text of the program is code page 437 (support/text.h). Texts that
// come from other programs (an address book's export) arrive as UTF-8 or in
// one of the 8-bit sets of their time; toCp437 turns them into code page
// 437 without ever dropping a letter: a character the code page has keeps
// its code (é stays é), one it lacks is transliterated (ł -> l, € -> EUR,
// Ж -> Sch), a letter with a combining mark becomes the letter that carries
// it, and a character with no transliteration becomes "?". Control
// characters (a line end inside a value) become blanks, so that the result
// holds only the codes 32..255; invisible format characters (a byte order
// mark, a zero-width space, a soft hyphen) are left out. Bytes that are no
// UTF-8 in a UTF-8 text are read as ISO-8859-1. Pure functions; nothing
// fails.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace jubilot {

// The Unicode character of a code page 437 code (0..255; codes below 80h
// are ASCII).
char32_t cp437Char(unsigned char code);

// The code page 437 code of a Unicode character, or -1 when the code page
// lacks it. Characters below 80h are their own code.
int cp437Code(char32_t c);

// Code page 437 bytes in UTF-8 (bytes below 80h stay as they are).
std::string cp437ToUtf8(std::string_view bytes);

enum class Charset {
  Utf8,
  Latin1,       // ISO-8859-1, also US-ASCII
  Latin9,       // ISO-8859-15
  Windows1252,  // Windows-1252
  Cp437,        // IBM437: the bytes as they are
};

// The character set of a CHARSET name as address books write it ("UTF-8",
// "ISO-8859-1", "windows-1252", ...), letter case ignored; nothing for a
// name it does not know.
std::optional<Charset> charsetNamed(std::string_view name);

// The text in code page 437 (see above). The result may be longer than the
// input (EUR for €) and is not cut to a Text's 255 bytes.
std::string toCp437(std::string_view bytes, Charset charset);

// How a character the code page lacks is written in it: its transliteration
// (codes 32..255, possibly empty for a format character), or "?" when there
// is none. Also for characters the code page has at a code below 32.
std::string_view transliteration(char32_t c);

}  // namespace jubilot
