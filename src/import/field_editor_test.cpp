/*
 * Feeds scripted keys to editField and compares the resulting text and the exact console output,
 * since a wrong echo would leave the screen out of step with the text. The character filters are
 * then tested directly, without a console, first key by key and then on whole texts.
 */
#include "import/field_editor.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/scripted_console.h"

namespace jubilot {
namespace {

using testing::ScriptedConsole;

TEST(EditField, KeysChangeTheTextAndAreEchoed) {
  struct Case {
    const char* name;
    std::string start;
    FieldChars allowed;
    std::size_t maxLength;
    std::string keys;
    std::string text;
    std::string output;
  };
  // With the start "12", limit 3 and keys 3, 4, backspace, 5, the 3 fits, the 4 is neither stored
  // nor echoed, the backspace takes the 3 away and the 5 fills the gap: "125". The control key row
  // passes its length, 9, because its keys contain a zero byte that would otherwise end the string
  // early.
  const Case cases[] = {
      {"enter keeps the start value", "BOX1", FieldChars::Printable, 20, "\r", "BOX1", "BOX1"},
      {"the end of the input is enter", "BOX1", FieldChars::Printable, 20, "", "BOX1", "BOX1"},
      {"characters are appended", "BOX", FieldChars::Printable, 20, "1 2\r", "BOX1 2", "BOX1 2"},
      {"backspace removes the last character", "BOX1", FieldChars::Printable, 20, "\b\bX\r", "BOX",
       "BOX1\b \b\b \bX"},
      {"backspace on an empty text does nothing", "", FieldChars::Digits, 3, "\b\b5\r", "5", "5"},
      {"a fourth digit is ignored", "2", FieldChars::Digits, 3, "3456\r", "234", "234"},
      {"after a backspace there is room again", "12", FieldChars::Digits, 3, "34\b5\r", "125",
       "123\b \b5"},
      {"digits only", "", FieldChars::Digits, 3, "a1.-2\r", "12", "12"},
      {"date characters", "", FieldChars::DateChars, 10, "1.2/3-a.\r", "1.23.", "1.23."},
      {"control keys are no characters", "x", FieldChars::Printable, 20,
       std::string("\x1B\t\x01\x1A\x7Fy\x00z\r", 9), "x\x7Fyz", "x\x7Fyz"},
      {"code page 437 letters and the top byte", "", FieldChars::Printable, 20,
       "M\x81ller\xFF\xE1\r", "M\x81ller\xFF\xE1", "M\x81ller\xFF\xE1"},
      {"a start value over the limit stays until shortened", "123456", FieldChars::Digits, 3,
       "7\b\b\b\b8\r", "128", "123456\b \b\b \b\b \b\b \b8"},
  };
  for (const Case& c : cases) {
    // A fresh console for each case keeps the output of one row out of the next; it must exist
    // before editField reads a key.
    ScriptedConsole console(c.keys);
    Text text = c.start;
    editField(text, c.allowed, c.maxLength);
    EXPECT_EQ(text.str(), c.text) << c.name;
    EXPECT_EQ(console.output(), c.output) << c.name;
  }
}

TEST(EditField, KeysAfterEnterStayForTheNextRead) {
  ScriptedConsole console("1\r2\r");
  Text first;
  Text second;
  editField(first, FieldChars::Digits, 3);
  editField(second, FieldChars::Digits, 3);
  EXPECT_EQ(first, "1");
  EXPECT_EQ(second, "2");
  // Two characters and two Enters: the first call must stop at its own Enter and leave the "2"
  // unread.
  EXPECT_EQ(console.keysRead(), 4u);
}

TEST(FieldAccepts, TheThreeSets) {
  for (int key = 0; key <= 255; ++key) {
    const bool digit = key >= '0' && key <= '9';
    EXPECT_EQ(fieldAccepts(FieldChars::Printable, key), key >= 32) << key;
    EXPECT_EQ(fieldAccepts(FieldChars::Digits, key), digit) << key;
    EXPECT_EQ(fieldAccepts(FieldChars::DateChars, key), digit || key == '.') << key;
  }
  EXPECT_FALSE(fieldAccepts(FieldChars::Printable, 256));
  // Cut down to a byte, -1 would become 255 and pass as printable, so the range test has to see
  // the full int.
  EXPECT_FALSE(fieldAccepts(FieldChars::Printable, -1));
}

TEST(FieldAcceptsAll, EveryByteMustBeTaken) {
  struct Case {
    std::string text;
    FieldChars allowed;
    bool taken;
  };
  // The explicit length 3 keeps the zero byte inside the text; without it the row would test just
  // "a", which is accepted.
  const Case cases[] = {
      {"", FieldChars::Digits, true},
      {"0123456789", FieldChars::Digits, true},
      {"12a", FieldChars::Digits, false},
      {"1.2", FieldChars::Digits, false},
      {"24.12.1960", FieldChars::DateChars, true},
      {"24-12", FieldChars::DateChars, false},
      // Bytes above 7Fh are codes 128..255, not negative keys.
      {"J\x94rg M\x81ller\xFF", FieldChars::Printable, true},
      {"a@b\nS: X", FieldChars::Printable, false},
      {std::string("a\0b", 3), FieldChars::Printable, false},
      {"\x1A", FieldChars::Printable, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fieldAcceptsAll(c.allowed, c.text), c.taken) << c.text;
  }
}

}  // namespace
}  // namespace jubilot
