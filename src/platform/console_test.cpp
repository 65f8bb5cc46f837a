#include "platform/console.h"

#include <gtest/gtest.h>

namespace jubilot::platform {
namespace {

TEST(Cp437ToUtf8, ConvertsHighBytesAndKeepsAscii) {
  struct Case {
    std::string cp437;
    std::string utf8;
  };
  const Case cases[] = {
      {"hinzuf\x81gen", "hinzuf\xC3\xBCgen"},  // ü
      {"\xAF", "\xC2\xBB"},                    // »
      {"\xC9\xCD\xBB", "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"},  // ╔═╗
      {"\xDB", "\xE2\x96\x88"},                // █
      {"\xE1", "\xC3\x9F"},                    // ß
      {"\x8E\x99\x9A", "\xC3\x84\xC3\x96\xC3\x9C"},  // ÄÖÜ
      {"\xFF", "\xC2\xA0"},
      {"plain\r\n\b", "plain\r\n\b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cp437ToUtf8(c.cp437), c.utf8);
  }
}

TEST(UnicodeToCp437, IsTheReverseOfTheTable) {
  for (int b = 0x80; b <= 0xFF; ++b) {
    const std::string utf8 = cp437ToUtf8(std::string(1, static_cast<char>(b)));
    // Decode the UTF-8 form by hand.
    char32_t cp = 0;
    const auto u0 = static_cast<unsigned char>(utf8[0]);
    if (utf8.size() == 2) {
      cp = static_cast<char32_t>(((u0 & 0x1F) << 6) | (static_cast<unsigned char>(utf8[1]) & 0x3F));
    } else {
      ASSERT_EQ(utf8.size(), 3u);
      cp = static_cast<char32_t>(((u0 & 0x0F) << 12) |
                                 ((static_cast<unsigned char>(utf8[1]) & 0x3F) << 6) |
                                 (static_cast<unsigned char>(utf8[2]) & 0x3F));
    }
    EXPECT_EQ(unicodeToCp437(cp), b);
  }
  EXPECT_EQ(unicodeToCp437(U'A'), 'A');
  EXPECT_EQ(unicodeToCp437(U'\u20AC'), -1);  // the euro sign is not in the code page
}

}  // namespace
}  // namespace jubilot::platform
