#include "data/record_pool.h"

#include <gtest/gtest.h>

#include <iterator>
#include <list>
#include <new>
#include <string>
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

struct Entry {
  std::string text;
  int number = 0;
};

// Single cells come from the pool of the type, larger blocks from the heap.
TEST(PoolAllocatorTest, SingleCellsComeFromThePool) {
  PoolAllocator<Entry> allocator;
  ASSERT_EQ(recordPool<Entry>().live(), 0u);
  Entry* one = allocator.allocate(1);
  EXPECT_EQ(recordPool<Entry>().live(), 1u);
  Entry* three = allocator.allocate(3);
  EXPECT_EQ(recordPool<Entry>().live(), 1u);
  allocator.deallocate(three, 3);
  allocator.deallocate(one, 1);
  EXPECT_EQ(recordPool<Entry>().live(), 0u);
}

// A list on the pool behaves as a list: both ends, removal, moving.
TEST(PoolAllocatorTest, AListOnThePoolIsAList) {
  using PooledList = std::list<Entry, PoolAllocator<Entry>>;
  PooledList list;
  for (int i = 0; i < 3000; ++i) {
    if (i % 2 == 0) {
      list.push_back(Entry{std::to_string(i), i});
    } else {
      list.push_front(Entry{std::to_string(i), i});
    }
  }
  ASSERT_EQ(list.size(), 3000u);
  EXPECT_EQ(list.front().number, 2999);
  EXPECT_EQ(list.back().text, "2998");
  list.remove_if([](const Entry& e) { return e.number % 3 == 0; });
  EXPECT_EQ(list.size(), 2000u);
  PooledList moved = std::move(list);
  EXPECT_EQ(moved.size(), 2000u);
  EXPECT_EQ(moved.front().number, 2999);
  EXPECT_EQ(std::next(moved.begin())->number, 2995);  // 2997 went
  moved.clear();
  moved.push_back(Entry{"last", 7});
  EXPECT_EQ(moved.front().text, "last");
}

}  // namespace
}  // namespace jubilot
