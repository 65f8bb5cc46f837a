/*
 * Tests the stored text, its optional form and the reuse of a repeated text, both for the values
 * they give back and for which texts share bytes. The live count and the chunks are shared by the
 * whole run: the store test needs a count of 0 at its start, so no test here may leave a filled
 * StoredText in a static or global.
 */
#include "support/stored_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace jubilot {
namespace {

TEST(StoredTextTest, KeepsTheBytesOfWhatItIsGivenUpTo255) {
  // The length 4 keeps the NUL inside; a StoredText keeps it too, since its size comes from the
  // length byte and not from the closing NUL.
  const std::string binary("a\0b\xe1", 4);
  const struct {
    std::string given;
    std::string kept;
  } cases[] = {
      {"", ""},
      {"x", "x"},
      {binary, binary},
      {std::string(255, 'y'), std::string(255, 'y')},
      {std::string(300, 'z'), std::string(255, 'z')},
  };
  for (const auto& c : cases) {
    const StoredText t(c.given);
    EXPECT_EQ(t.view(), c.kept);
    EXPECT_EQ(t.size(), c.kept.size());
    EXPECT_EQ(t.empty(), c.kept.empty());
    EXPECT_EQ(t.c_str()[t.size()], '\0');
    EXPECT_EQ(t.text().view(), c.kept);
  }
}

TEST(StoredTextTest, OrdersAndComparesAsText) {
  // Bytes from 80h up must order after ASCII, and a text after its own prefix, as "AB" before
  // "AB\x01".
  const std::vector<std::string> texts = {"", "A", "AB", "B", "a", "\x81", "\xe1z", "AB\x01"};
  for (const auto& a : texts) {
    for (const auto& b : texts) {
      const StoredText sa(a);
      const StoredText sb(b);
      EXPECT_EQ(sa <=> sb, Text(a) <=> Text(b)) << a << " / " << b;
      EXPECT_EQ(sa <=> Text(b), Text(a) <=> Text(b)) << a << " / " << b;
      // sa and sb are stored apart, so equal texts that are not empty have different pointers and
      // the bytes decide.
      EXPECT_EQ(sa == sb, a == b);
      EXPECT_EQ(sa == Text(b), a == b);
      EXPECT_EQ(sa == std::string_view(b), a == b);
    }
  }
}

TEST(StoredTextTest, CopiesShareTheBytesAndNewBytesLeaveTheCopiesAlone) {
  StoredText a("Hans Meier@BOX");
  const StoredText b = a;
  EXPECT_TRUE(b.sharesBytesWith(a));
  a = "Erika";
  EXPECT_EQ(a.view(), "Erika");
  EXPECT_EQ(b.view(), "Hans Meier@BOX");
  // Given part of its own bytes, a text keeps them.
  a = a.view().substr(1, 3);
  // Bytes 1 to 3 of "Erika". The new bytes are stored before the old ones are dropped; the other
  // order could release the chunk the given view points into, were this the last live text.
  EXPECT_EQ(a.view(), "rik");
  StoredText moved = std::move(a);
  EXPECT_EQ(moved.view(), "rik");
  EXPECT_TRUE(a.empty());  // NOLINT: a moved-from text is empty
  // Assigning a text to itself, or a copy that shares its bytes, keeps it.
  StoredText& self = moved;
  // The pointers are equal, so the assignment does nothing; dropping first would null the pointer
  // it is about to copy.
  moved = self;
  EXPECT_EQ(moved.view(), "rik");
  const StoredText copy = moved;
  moved = copy;
  EXPECT_TRUE(moved.sharesBytesWith(copy));
  EXPECT_EQ(moved.view(), "rik");
}

TEST(StoredTextTest, TheStoreGivesBackItsChunksWhenTheLastTextGoes) {
  const std::size_t before = StoredText::liveCount();
  ASSERT_EQ(before, 0u) << "another test left stored texts alive";
  {
    std::vector<StoredText> table;
    for (int i = 0; i < 20000; ++i) {
      table.emplace_back("Person " + std::to_string(i) + "@BOX");
    }
    std::vector<StoredText> copies(table.begin(), table.begin() + 10);
    EXPECT_EQ(StoredText::liveCount(), 20010u);
    // Each text takes 11 fixed bytes, its digits, a length byte and a NUL: 348,890 bytes in all,
    // above the 320,000 asked for.
    EXPECT_GE(StoredText::storedBytes(), 20000u * 16);
    table.clear();
    // The copies still hold their bytes, so the store keeps its chunks.
    EXPECT_EQ(StoredText::liveCount(), 10u);
    EXPECT_GT(StoredText::storedBytes(), 0u);
    EXPECT_EQ(copies[7].view(), "Person 7@BOX");
  }
  EXPECT_EQ(StoredText::liveCount(), 0u);
  EXPECT_EQ(StoredText::storedBytes(), 0u);
  // Empty texts take no bytes and keep nothing alive.
  const StoredText empty("");
  const StoredText copy = empty;
  EXPECT_EQ(StoredText::liveCount(), 0u);
  EXPECT_EQ(copy.c_str(), std::string_view(""));
}

TEST(OptionalStoredTextTest, ReadsAndOrdersAsAnOptionalText) {
  OptionalStoredText none;
  OptionalStoredText easter;
  easter = Text("&OSTERN");
  OptionalStoredText other;
  other = StoredText("&TERMIN(10.03.2027)");
  EXPECT_FALSE(none.has_value());
  EXPECT_FALSE(static_cast<bool>(none));
  ASSERT_TRUE(easter.has_value());
  EXPECT_EQ(*easter, "&OSTERN");
  EXPECT_EQ(easter->size(), 7u);
  // None first, then the texts by their bytes, as std::optional orders.
  EXPECT_TRUE(none < easter);
  EXPECT_TRUE(none < other);
  EXPECT_TRUE(easter < other);
  EXPECT_FALSE(easter < easter);
  EXPECT_EQ(none, OptionalStoredText());
  EXPECT_NE(easter, other);
  // An empty text reads as none.
  other = Text("");
  EXPECT_FALSE(other.has_value());
}

TEST(RepeatedTextTest, ARepeatedTextSharesTheBytesOfTheOneBefore) {
  RepeatedText occasions;
  // of() returns a reference to its one kept text, which the next different text replaces, so each
  // result is copied.
  const StoredText first = occasions.of("GEBURTSTAG");
  const StoredText again = occasions.of("GEBURTSTAG");
  const StoredText other = occasions.of("geburtstag");
  const StoredText back = occasions.of("GEBURTSTAG");
  EXPECT_TRUE(again.sharesBytesWith(first));
  EXPECT_FALSE(other.sharesBytesWith(first));
  EXPECT_EQ(other.view(), "geburtstag");
  EXPECT_FALSE(back.sharesBytesWith(first));  // only the one just before is shared
  EXPECT_EQ(back.view(), "GEBURTSTAG");
  EXPECT_TRUE(occasions.of("").empty());
}

}  // namespace
}  // namespace jubilot
