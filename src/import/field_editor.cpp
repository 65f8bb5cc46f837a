/*
 * Runs a read, filter and echo loop for one input field. The same fieldAccepts test judges typed
 * keys and whole texts, so a text checked by fieldAcceptsAll holds just what could have been
 * typed.
 */
#include "import/field_editor.h"

#include "support/console.h"

namespace jubilot {
namespace {

constexpr int ENTER = 13;
constexpr int BACKSPACE = 8;
constexpr std::string_view RUB_OUT = "\b \b";

bool isDigitKey(int key) {
  return key >= '0' && key <= '9';
}

}  // namespace

bool fieldAccepts(FieldChars allowed, int key) {
  switch (allowed) {
    case FieldChars::Printable: return key >= 32 && key <= 255;
    case FieldChars::Digits: return isDigitKey(key);
    case FieldChars::DateChars: return isDigitKey(key) || key == '.';
  }
  return false;
}

bool fieldAcceptsAll(FieldChars allowed, std::string_view text) {
  for (const char c : text) {
    // Where char is signed, byte 0x81 would arrive as -127 and be refused; the cast makes it 129.
    if (!fieldAccepts(allowed, static_cast<unsigned char>(c))) {
      return false;
    }
  }
  return true;
}

void editField(Text& text, FieldChars allowed, std::size_t maxLength) {
  writeText(text);
  for (;;) {
    const int key = readKey();
    if (key == ENTER) {
      return;
    }
    if (key == BACKSPACE) {
      // On an empty text RUB_OUT would erase whatever stands before the field.
      if (!text.empty()) {
        text.popBack();
        writeText(RUB_OUT);
      }
      continue;
    }
    if (fieldAccepts(allowed, key) && text.size() < maxLength) {
      const char c = static_cast<char>(key);
      text += c;
      writeText(std::string_view(&c, 1));
    }
  }
}

}  // namespace jubilot
