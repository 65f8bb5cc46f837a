/*
 * Exercises the text type where its storage changes: at the 255-byte limit, at the step between
 * bytes held in the object and bytes in a heap block, and where source and target are the same
 * text. Most checks compare the content through view(); some also read c_str(), which depends on
 * the closing NUL instead of the stored size.
 */
#include "support/text.h"

#include <gtest/gtest.h>

namespace jubilot {
namespace {

TEST(Text, EveryLengtheningOperationKeeps255Bytes) {
  const std::string long300(300, 'a');
  EXPECT_EQ(Text(long300).size(), 255u);
  EXPECT_EQ(Text(300, 'b').size(), 255u);
  Text t(std::string(250, 'x'));
  // Only 5 of the 9 bytes fit after the 250, so the tail is "12345"; the 'z' added next finds no
  // room and changes nothing.
  t += "123456789";
  EXPECT_EQ(t.size(), 255u);
  EXPECT_EQ(t.view().substr(250), "12345");
  t += 'z';
  EXPECT_EQ(t.size(), 255u);
  EXPECT_EQ(t.back(), '5');
  Text u(std::string(254, 'x'));
  // 2 + 254 bytes make 256, so the insertion stays whole and the last 'x' drops off the end.
  u.insert(0, "ab");
  EXPECT_EQ(u.size(), 255u);
  EXPECT_EQ(u.view().substr(0, 3), "abx");
  EXPECT_EQ((Text(std::string(200, 'y')) + Text(std::string(200, 'z'))).size(), 255u);
  EXPECT_EQ(("pre" + Text(std::string(254, 'q'))).size(), 255u);
  Text r("abc");
  r.resize(400, '-');
  EXPECT_EQ(r.size(), 255u);
}

TEST(Text, GrowsAndShrinksAcrossTheInlineLength) {
  // 30 bytes stay in the object, 31 and more go to the heap and back.
  Text t(std::string(30, 'a'));
  t += 'b';
  EXPECT_EQ(t.view(), std::string(30, 'a') + "b");
  // 31 + 40 = 71 bytes outgrow the first block, which holds 31, so the content moves to one that
  // holds 95.
  t += Text(std::string(40, 'c'));
  EXPECT_EQ(t.size(), 71u);
  EXPECT_EQ(t.view().substr(69), "cc");
  // 71 - 60 = 11 bytes remain: the first two and the nine from position 62 on. That fits the
  // object again, so the block is freed.
  t.erase(2, 60);
  EXPECT_EQ(t.view(),
            "aacccccccc"
            "c");
  t.resize(40, '-');
  EXPECT_EQ(t.view(), "aaccccccccc" + std::string(29, '-'));
  t.resize(3);
  EXPECT_EQ(t.view(), "aac");
  EXPECT_STREQ(t.c_str(), "aac");
  t.popBack();
  EXPECT_EQ(t.view(), "aa");
  t.clear();
  EXPECT_TRUE(t.empty());
  EXPECT_STREQ(t.c_str(), "");
}

TEST(Text, AssigningGivesExactlyTheNewBytesWhateverTheOldLength) {
  // Over every pair of lengths around the inline length and the heap
  // block sizes, the old text leaves nothing behind.
  const std::size_t lengths[] = {0, 1, 29, 30, 31, 32, 33, 63, 64, 65, 95, 96, 97, 200, 255};
  for (const std::size_t from : lengths) {
    for (const std::size_t to : lengths) {
      Text t(std::string(from, 'o'));
      // The two halves differ, so bytes that land in the wrong place show up as well as missing
      // ones.
      const std::string wanted = std::string(to, 'n').substr(0, to / 2) + std::string(to - to / 2, 'm');
      t = std::string_view(wanted);
      EXPECT_EQ(t.view(), wanted) << from << " -> " << to;
      // Reads up to the NUL, so a terminator left at the old length fails here even when the size
      // is right.
      EXPECT_EQ(std::string(t.c_str()), wanted) << from << " -> " << to;
      t = std::string_view(std::string(from, 'x'));
      EXPECT_EQ(t.view(), std::string(from, 'x')) << to << " -> " << from;
      t = std::string_view();  // no bytes at all, not even a place
      EXPECT_TRUE(t.empty());
      EXPECT_STREQ(t.c_str(), "");
    }
  }
}

TEST(Text, CopiesAndMovesKeepTheBytes) {
  const Text longText(std::string(100, 'L'));
  const Text shortText("kurz");
  Text a = longText;
  Text b = shortText;
  EXPECT_EQ(a, longText);
  EXPECT_EQ(b, shortText);
  Text c = std::move(a);
  EXPECT_EQ(c, longText);
  EXPECT_TRUE(a.empty());  // NOLINT: a moved-from text is empty
  // A moved-from text has given its block away but is a valid empty text, so it can be assigned
  // again.
  a = c;
  b = std::move(c);
  EXPECT_EQ(a, longText);
  EXPECT_EQ(b, longText);
  b = shortText;
  EXPECT_EQ(b, shortText);
  const Text& same = a;
  // Both sides are on the heap, so this reaches the branch that compares addresses and leaves the
  // text alone.
  a = same;
  EXPECT_EQ(a, longText);
}

TEST(Text, PartsOfItselfCanBeAddedAndInserted) {
  Text t("xxxxxxxxxxxxxxxxxxxx0123456789");  // 30 bytes: the last text held inline
  // The 60-byte result needs a heap block, whose address overwrites the inline bytes being
  // appended; they have to be copied aside first.
  t += t.view();
  EXPECT_EQ(t.view(), std::string(20, 'x') + "0123456789" + std::string(20, 'x') + "0123456789");
  Text u("abc");
  u.insert(1, u.view());
  EXPECT_EQ(u.view(), "aabcbc");
  u.insert(2, std::string_view());
  EXPECT_EQ(u.view(), "aabcbc");
  Text v(std::string(40, 'v') + "end");
  // The temporary copies "end" out of the block before the assignment frees it.
  v = Text(v.view().substr(40));
  EXPECT_EQ(v.view(), "end");
}

TEST(Text, OrdersByUnsignedBytes) {
  EXPECT_LT(Text("Z"), Text("\x81"));  // 5Ah before 81h, though char may be signed
  EXPECT_LT(Text("ab"), Text("abc"));
  EXPECT_EQ(Text("abc"), Text("abc"));
  EXPECT_GT(Text("b"), Text("abc"));
  EXPECT_EQ(Text("\x94").byte(0), 0x94);
}

TEST(Text, SearchAndEnds) {
  const Text t("$$JAHR(1,2)");
  EXPECT_TRUE(t.startsWith("$$"));
  EXPECT_TRUE(t.endsWith(")"));
  EXPECT_FALSE(t.endsWith("(1,2))"));
  EXPECT_EQ(t.find('('), 6u);
  EXPECT_EQ(t.substr(2, 4), "JAHR");
}

}  // namespace
}  // namespace jubilot
