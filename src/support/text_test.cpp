#include "support/text.h"

#include <gtest/gtest.h>

namespace jubilot {
namespace {

TEST(Text, EveryLengtheningOperationKeeps255Bytes) {
  const std::string long300(300, 'a');
  EXPECT_EQ(Text(long300).size(), 255u);
  EXPECT_EQ(Text(300, 'b').size(), 255u);
  Text t(std::string(250, 'x'));
  t += "123456789";
  EXPECT_EQ(t.size(), 255u);
  EXPECT_EQ(t.view().substr(250), "12345");
  t += 'z';
  EXPECT_EQ(t.size(), 255u);
  EXPECT_EQ(t.back(), '5');
  Text u(std::string(254, 'x'));
  u.insert(0, "ab");
  EXPECT_EQ(u.size(), 255u);
  EXPECT_EQ(u.view().substr(0, 3), "abx");
  EXPECT_EQ((Text(std::string(200, 'y')) + Text(std::string(200, 'z'))).size(), 255u);
  EXPECT_EQ(("pre" + Text(std::string(254, 'q'))).size(), 255u);
  Text r("abc");
  r.resize(400, '-');
  EXPECT_EQ(r.size(), 255u);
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
