// The console line editor of the interactive import.
//
// editField shows a value, lets the user change it with the keys of the
// console (readKey: raw and unechoed on a terminal, byte by byte from a
// pipe, where the end of the input is Enter) and ends at Enter. It echoes
// what it accepts itself and writes no line end. It never fails.
#pragma once

#include <cstddef>
#include <string_view>

#include "support/text.h"

namespace jubilot {

// The characters a field accepts from the keyboard.
enum class FieldChars {
  Printable,  // codes 32..255
  Digits,     // 0..9
  DateChars,  // 0..9 and "."
};

// True when a field of this kind takes the key code as a character.
bool fieldAccepts(FieldChars allowed, int key);

// True when the field takes every byte of `text` (as its code 0..255);
// true for an empty text.
bool fieldAcceptsAll(FieldChars allowed, std::string_view text);

// Writes `text`, then reads keys until Enter (13): a character the field
// accepts is appended and echoed while the text is shorter than
// `maxLength`; backspace (8) removes the last character and writes
// backspace, blank, backspace; every other key, and a key without a
// character (0), is ignored. A start value longer than `maxLength` stays
// as it is until it is shortened.
void editField(Text& text, FieldChars allowed, std::size_t maxLength);

}  // namespace jubilot
