#include "support/hashing.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace jubilot {
namespace {

// Every byte and the length count: texts that differ in one byte at any
// place, or only in trailing NULs, hash apart, and so do the same two
// texts chained the other way round.
TEST(MixBytes, EveryByteAndTheLengthCount) {
  std::set<std::uint64_t> seen;
  std::size_t texts = 0;
  for (std::size_t length = 0; length <= 24; ++length) {
    const std::string base(length, '\0');
    seen.insert(mixBytes(base));
    ++texts;
    for (std::size_t at = 0; at < length; ++at) {
      std::string changed = base;
      changed[at] = 'x';
      seen.insert(mixBytes(changed));
      ++texts;
    }
  }
  EXPECT_EQ(seen.size(), texts);
  EXPECT_NE(mixBytes("b", mixBytes("a")), mixBytes("a", mixBytes("b")));
  EXPECT_NE(mixBytes("", mixBytes("ab")), mixBytes("b", mixBytes("a")));
}

}  // namespace
}  // namespace jubilot
