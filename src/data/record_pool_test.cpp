#include "data/record_pool.h"

#include <gtest/gtest.h>

#include <new>
#include <set>
#include <vector>

namespace jubilot {
namespace {

int constructed = 0;
int destroyed = 0;

// A record that counts its lives and can refuse to be made.
struct Counted {
  explicit Counted(int v, bool fail = false) : value(v) {
    if (fail) {
      throw std::bad_alloc();
    }
    ++constructed;
  }
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;
  ~Counted() { ++destroyed; }
  int value;
  char padding[40] = {};
};

TEST(RecordPoolTest, CellsAreReusedAndEveryRecordIsDestroyedOnce) {
  RecordPool<Counted> pool;
  constructed = 0;
  destroyed = 0;
  std::vector<Counted*> records;
  for (int i = 0; i < 1000; ++i) {
    records.push_back(pool.create(i));
  }
  EXPECT_EQ(pool.live(), 1000u);
  // Every record has its own cell and keeps its value.
  EXPECT_EQ(std::set<Counted*>(records.begin(), records.end()).size(), records.size());
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(records[static_cast<std::size_t>(i)]->value, i);
  }
  Counted* freed = records[500];
  pool.destroy(freed);
  EXPECT_EQ(destroyed, 1);
  Counted* again = pool.create(7);
  EXPECT_EQ(again, freed);
  EXPECT_EQ(again->value, 7);
  records[500] = again;
  for (Counted* record : records) {
    pool.destroy(record);
  }
  EXPECT_EQ(pool.live(), 0u);
  EXPECT_EQ(constructed, 1001);
  EXPECT_EQ(destroyed, 1001);
  // An emptied pool gives out cells again.
  Counted* next = pool.create(3);
  EXPECT_EQ(next->value, 3);
  pool.destroy(next);
}

TEST(RecordPoolTest, ARecordThatCannotBeMadeTakesNoCell) {
  RecordPool<Counted> pool;
  Counted* first = pool.create(1);
  Counted* second = pool.create(2);
  pool.destroy(second);
  EXPECT_THROW(pool.create(3, true), std::bad_alloc);
  EXPECT_EQ(pool.live(), 1u);
  // The cell the failed record would have taken is the next one given.
  Counted* third = pool.create(4);
  EXPECT_EQ(third, second);
  EXPECT_EQ(first->value, 1);
  pool.destroy(first);
  pool.destroy(third);
  EXPECT_EQ(pool.live(), 0u);
}

}  // namespace
}  // namespace jubilot
