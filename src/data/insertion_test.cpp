#include "data/insertion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <new>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

namespace jubilot {
namespace {

// A record with a sort key and an identity that the order does not see.
struct Item {
  int key = 0;
  int id = 0;
};

long comparisons = 0;
int keyVariant = 0;    // added to every key; changing it re-sorts nothing
bool failKey = false;  // the next key computation runs out of memory

struct CountedKey {
  int value;
  friend bool operator<(const CountedKey& a, const CountedKey& b) {
    ++comparisons;
    return a.value < b.value;
  }
};

struct ItemOrder {
  using Key = CountedKey;
  static Key key(const Item& item) {
    if (failKey) {
      failKey = false;
      throw std::bad_alloc();
    }
    return Key{keyVariant == 0 ? item.key : -item.key};
  }
  static int variant() { return keyVariant; }
};

using ItemList = OrderedList<Item, ItemOrder>;
static_assert(std::bidirectional_iterator<ItemList::iterator>);
static_assert(std::bidirectional_iterator<ItemList::const_iterator>);
static_assert(std::is_convertible_v<ItemList::iterator, ItemList::const_iterator>);

// The walk from the head over a plain sequence, step by step as the tables
// are meant to behave.
void walkInsert(std::vector<Item>& list, Item item, InsertMode mode) {
  auto less = [](const Item& a, const Item& b) {
    return ItemOrder::key(a).value < ItemOrder::key(b).value;
  };
  auto before = [&](const Item& element) {
    return mode == InsertMode::Ascending ? less(element, item) : less(item, element);
  };
  if (mode == InsertMode::AtFront || list.empty()) {
    list.insert(list.begin(), item);
    return;
  }
  if (mode == InsertMode::AtEnd) {
    list.push_back(item);
    return;
  }
  if (!before(list.front())) {
    list.insert(list.begin(), item);
    return;
  }
  std::size_t reached = 0;
  while (reached + 1 < list.size() && before(list[reached + 1])) {
    ++reached;
  }
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(reached) + 1, item);
}

template <class Order>
std::vector<int> idsOf(const OrderedList<Item, Order>& list) {
  std::vector<int> ids;
  for (const Item& item : list) {
    ids.push_back(item.id);
  }
  return ids;
}

std::vector<int> idsOf(const std::vector<Item>& list) {
  std::vector<int> ids;
  for (const Item& item : list) {
    ids.push_back(item.id);
  }
  return ids;
}

class OrderedListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    comparisons = 0;
    keyVariant = 0;
    failKey = false;
  }
  void TearDown() override { keyVariant = 0; }
};

TEST_F(OrderedListTest, ModesPlaceRecordsAsTheWalkDoes) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, InsertMode>> inserts;  // key, mode; the id is the index
    std::vector<int> expectedIds;
  };
  const InsertMode F = InsertMode::AtFront, E = InsertMode::AtEnd, A = InsertMode::Ascending,
                   D = InsertMode::Descending;
  const std::vector<Case> cases = {
      {"front and end", {{5, F}, {1, F}, {9, E}, {3, F}}, {3, 1, 0, 2}},
      {"ascending", {{5, A}, {1, A}, {9, A}, {3, A}}, {1, 3, 0, 2}},
      {"ascending equal keys newest first", {{2, A}, {1, A}, {2, A}, {2, A}}, {1, 3, 2, 0}},
      {"descending", {{5, D}, {1, D}, {9, D}, {3, D}}, {2, 0, 3, 1}},
      {"descending equal keys newest first", {{2, D}, {3, D}, {2, D}, {2, D}}, {1, 3, 2, 0}},
      // In an unsorted list the walk stops at the first element that is not smaller.
      {"ascending into unsorted", {{1, E}, {8, E}, {2, E}, {5, A}}, {0, 3, 1, 2}},
      {"ascending into unsorted, first not smaller", {{7, E}, {1, E}, {5, A}}, {2, 0, 1}},
      // Into a list sorted the other way the record goes first or last.
      {"ascending into descending, smaller", {{9, D}, {4, D}, {1, D}, {3, A}}, {3, 0, 1, 2}},
      {"ascending into descending, larger", {{9, D}, {4, D}, {1, D}, {10, A}}, {0, 1, 2, 3}},
      {"descending into ascending, smaller", {{1, A}, {4, A}, {9, A}, {0, D}}, {0, 1, 2, 3}},
      {"descending into ascending, larger", {{1, A}, {4, A}, {9, A}, {5, D}}, {3, 0, 1, 2}},
  };
  for (const Case& c : cases) {
    ItemList list;
    int id = 0;
    for (const auto& [key, mode] : c.inserts) {
      list.insert(Item{key, id++}, mode);
    }
    EXPECT_EQ(idsOf(list), c.expectedIds) << c.name;
    EXPECT_EQ(list.size(), c.expectedIds.size()) << c.name;
  }
}

// Random insert sequences, removals and changes of the key, compared with
// the plain walk after every step.
TEST_F(OrderedListTest, RandomSequencesMatchTheWalk) {
  struct Mix {
    const char* name;
    std::vector<InsertMode> modes;  // drawn uniformly
    int keyRange;
    int removePercent;
    int length;
  };
  const InsertMode F = InsertMode::AtFront, E = InsertMode::AtEnd, A = InsertMode::Ascending,
                   D = InsertMode::Descending;
  const std::vector<Mix> mixes = {
      {"ascending, many equal keys", {A}, 5, 0, 1500},
      {"descending, wide keys", {D}, 100000, 0, 1500},
      {"all modes", {F, E, A, D}, 20, 0, 700},
      {"sorted both ways", {A, D}, 10, 0, 700},
      {"ascending with some front and end", {A, A, A, A, A, A, A, F, E}, 50, 0, 1200},
      {"ascending with removals", {A}, 30, 25, 1500},
      {"all modes with removals", {F, E, A, D}, 8, 20, 900},
      {"descending with removals", {D}, 30, 25, 1500},
      {"descending with removals and end", {D, D, D, E}, 40, 30, 1200},
      // Short lists that lose their blocks and get new ones again and again.
      {"short lists emptied and filled again", {F, E, A, D}, 6, 55, 900},
  };
  std::mt19937 random(20240611);
  for (const Mix& mix : mixes) {
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(std::string(mix.name) + ", round " + std::to_string(round));
      ItemList fast;
      std::vector<Item> walked;
      keyVariant = 0;
      for (int step = 0; step < mix.length; ++step) {
        const int draw = static_cast<int>(random() % 100);
        if (!walked.empty() && draw < mix.removePercent) {
          const std::size_t at = random() % walked.size();
          auto it = fast.begin();
          std::advance(it, static_cast<std::ptrdiff_t>(at));
          if (draw % 2 == 0) {
            const Item taken = fast.take(it);
            ASSERT_EQ(taken.id, walked[at].id);
          } else {
            auto behind = fast.erase(it);
            if (at + 1 < walked.size()) {
              ASSERT_EQ(behind->id, walked[at + 1].id);
            } else {
              ASSERT_TRUE(behind == fast.end());
            }
          }
          walked.erase(walked.begin() + static_cast<std::ptrdiff_t>(at));
        } else if (draw == 99) {
          keyVariant = 1 - keyVariant;  // every key turns round
        } else {
          const Item item{static_cast<int>(random() % static_cast<unsigned>(mix.keyRange)), step};
          const InsertMode mode = mix.modes[random() % mix.modes.size()];
          const Item& stored = fast.insert(item, mode);
          ASSERT_EQ(stored.id, step);
          walkInsert(walked, item, mode);
        }
        ASSERT_EQ(idsOf(fast), idsOf(walked)) << "after step " << step;
        bool ascending = true;
        bool descending = true;
        for (std::size_t i = 1; i < walked.size(); ++i) {
          const int a = ItemOrder::key(walked[i - 1]).value;
          const int b = ItemOrder::key(walked[i]).value;
          ascending = ascending && !(b < a);
          descending = descending && !(a < b);
        }
        ASSERT_EQ(fast.sortedAscending(), ascending) << "after step " << step;
        ASSERT_EQ(fast.sortedDescending(), descending) << "after step " << step;
      }
    }
  }
}

TEST_F(OrderedListTest, SortedInsertionNeedsLogarithmicComparisons) {
  for (const InsertMode mode : {InsertMode::Ascending, InsertMode::Descending}) {
    ItemList list;
    std::mt19937 random(7);
    long worst = 0;
    const int count = 20000;
    for (int i = 0; i < count; ++i) {
      comparisons = 0;
      list.insert(Item{static_cast<int>(random() % 1000000), i}, mode);
      worst = std::max(worst, comparisons);
    }
    // log2(20000) is about 14.3; the search needs about that many, the
    // pair counts at most six more.
    EXPECT_LE(worst, 2 * 15 + 6) << static_cast<int>(mode);
    EXPECT_EQ(list.size(), static_cast<std::size_t>(count));
    EXPECT_TRUE(mode == InsertMode::Ascending ? list.sortedAscending() : list.sortedDescending());
  }
}

TEST_F(OrderedListTest, RecordsStayInPlaceWhileTheListGrows) {
  ItemList list;
  const Item& first = list.insert(Item{500, 0}, InsertMode::Ascending);
  const Item* firstAddress = &first;
  // Enough records in front of and behind it to split many blocks.
  for (int i = 1; i <= 3000; ++i) {
    list.insert(Item{i % 1000, i}, InsertMode::Ascending);
  }
  EXPECT_EQ(firstAddress->id, 0);
  EXPECT_EQ(firstAddress->key, 500);
  int previous = -1;
  std::size_t counted = 0;
  for (const Item& item : list) {
    EXPECT_LE(previous, item.key);
    previous = item.key;
    ++counted;
  }
  EXPECT_EQ(counted, list.size());
  // Backwards gives the same records in reverse.
  std::vector<int> forward = idsOf(list);
  std::vector<int> backward;
  for (auto it = list.end(); it != list.begin();) {
    --it;
    backward.push_back(it->id);
  }
  std::reverse(backward.begin(), backward.end());
  EXPECT_EQ(backward, forward);
}

TEST_F(OrderedListTest, RemovingKeepsEarlierIteratorsAndGivesTheNextOne) {
  ItemList list;
  for (int i = 0; i < 600; ++i) {
    list.insert(Item{i, i}, InsertMode::AtEnd);
  }
  // Remove every successor of the records with an even id, walking as the
  // removal of duplicates does: the current iterator stays valid.
  for (auto current = list.begin(); current != list.end(); ++current) {
    auto successor = std::next(current);
    if (successor != list.end() && current->id % 2 == 0) {
      const Item taken = list.take(successor);
      EXPECT_EQ(taken.id, current->id + 1);
    }
  }
  EXPECT_EQ(list.size(), 300u);
  int expected = 0;
  for (const Item& item : list) {
    EXPECT_EQ(item.id, expected);
    expected += 2;
  }
  // Erasing everything from the front leaves an empty, usable list.
  auto it = list.begin();
  while (it != list.end()) {
    it = list.erase(it);
  }
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(list.begin() == list.end());
  list.insert(Item{1, 1}, InsertMode::Descending);
  EXPECT_EQ(list.front().id, 1);
  EXPECT_EQ(list.back().id, 1);
}

TEST_F(OrderedListTest, FailedInsertionLeavesTheListAsItWas) {
  ItemList list;
  list.insert(Item{1, 1}, InsertMode::Ascending);
  list.insert(Item{3, 3}, InsertMode::Ascending);
  failKey = true;
  EXPECT_THROW(list.insert(Item{2, 2}, InsertMode::Ascending), std::bad_alloc);
  EXPECT_EQ(idsOf(list), (std::vector<int>{1, 3}));
  list.insert(Item{2, 2}, InsertMode::Ascending);
  EXPECT_EQ(idsOf(list), (std::vector<int>{1, 2, 3}));
}

// A list filled at its end and then sorted once is the list that inserting
// each record with the mode builds, ties included, across many blocks; and
// it goes on as that list does under later insertions of any mode.
TEST_F(OrderedListTest, SortingOnceGivesTheListOfTheInsertions) {
  const InsertMode modes[] = {InsertMode::Ascending, InsertMode::Descending, InsertMode::AtFront,
                              InsertMode::AtEnd};
  std::mt19937 random(1224);
  for (const InsertMode mode : modes) {
    for (const int count : {0, 1, 2, 3, 127, 128, 129, 1000}) {
      for (const std::uint32_t spread : {3u, 100000u}) {
        ItemList list;
        std::vector<Item> expected;
        for (int id = 0; id < count; ++id) {
          const Item item{static_cast<int>(random() % spread), id};
          list.insert(item, InsertMode::AtEnd);
          walkInsert(expected, item, mode);
        }
        list.sortAsInserted(mode);
        const std::string what = "mode " + std::to_string(static_cast<int>(mode)) + ", " +
                                 std::to_string(count) + " records, keys below " +
                                 std::to_string(spread);
        EXPECT_EQ(idsOf(list), idsOf(expected)) << what;
        for (int id = count; id < count + 40; ++id) {
          const Item item{static_cast<int>(random() % spread), id};
          const InsertMode next = id % 5 == 0 ? modes[random() % 4] : mode;
          list.insert(item, next);
          walkInsert(expected, item, next);
        }
        EXPECT_EQ(idsOf(list), idsOf(expected)) << what << ", then 40 more";
      }
    }
  }
}

// A key with a head that decides most comparisons: sorting by heads first
// and by whole keys among equal heads gives the order of the insertions.
struct HeadedKey {
  int high;
  int low;
  int head() const { return high; }
  friend bool operator<(const HeadedKey& a, const HeadedKey& b) {
    return a.high != b.high ? a.high < b.high : a.low < b.low;
  }
};
struct HeadedOrder {
  using Key = HeadedKey;
  static Key key(const Item& item) { return Key{item.key / 10, item.key % 10}; }
};

TEST_F(OrderedListTest, SortingOnceByHeadsGivesTheListOfTheInsertions) {
  using HeadedList = OrderedList<Item, HeadedOrder>;
  std::mt19937 random(2412);
  for (const InsertMode mode : {InsertMode::Ascending, InsertMode::Descending}) {
    for (const std::uint32_t spread : {5u, 60u, 100000u}) {
      HeadedList list;
      std::vector<std::pair<int, int>> expected;  // key, id in the order of the insertions
      for (int id = 0; id < 2000; ++id) {
        const int key = static_cast<int>(random() % spread);
        list.insert(Item{key, id}, InsertMode::AtEnd);
        // The sorted insertion: in front of the first element that is not
        // before the new one in the mode's direction.
        auto at = std::find_if(expected.begin(), expected.end(), [&](const auto& e) {
          return mode == InsertMode::Ascending ? !(e.first < key) : !(key < e.first);
        });
        expected.insert(at, {key, id});
      }
      list.sortAsInserted(mode);
      std::vector<int> expectedIds;
      for (const auto& e : expected) {
        expectedIds.push_back(e.second);
      }
      EXPECT_EQ(idsOf(list), expectedIds)
          << "mode " << static_cast<int>(mode) << ", keys below " << spread;
    }
  }
}

TEST_F(OrderedListTest, SortingOnceLeavesTheListAsItWasWhenMemoryRunsOut) {
  ItemList list;
  for (int id = 0; id < 300; ++id) {
    list.insert(Item{300 - id, id}, InsertMode::AtEnd);
  }
  const std::vector<int> before = idsOf(list);
  failKey = true;
  EXPECT_THROW(list.sortAsInserted(InsertMode::Ascending), std::bad_alloc);
  EXPECT_EQ(idsOf(list), before);
  list.sortAsInserted(InsertMode::Ascending);
  std::vector<int> reversed(before.rbegin(), before.rend());
  EXPECT_EQ(idsOf(list), reversed);
  EXPECT_TRUE(list.sortedAscending());
}

TEST_F(OrderedListTest, AListFilledAtItsEndsMakesItsKeysWhenItsOrderIsNeeded) {
  ItemList list;
  list.insert(Item{5, 0}, InsertMode::AtEnd);
  list.insert(Item{9, 1}, InsertMode::AtEnd);
  list.insert(Item{1, 2}, InsertMode::AtFront);
  // No key is made while the list is only filled at its ends.
  failKey = true;
  list.insert(Item{7, 3}, InsertMode::AtEnd);
  EXPECT_EQ(idsOf(list), (std::vector<int>{2, 0, 1, 3}));
  // The first sorted insertion makes them; when that runs out of memory the
  // list stays as it was and the next one makes them all.
  EXPECT_THROW(list.insert(Item{6, 4}, InsertMode::Ascending), std::bad_alloc);
  EXPECT_EQ(idsOf(list), (std::vector<int>{2, 0, 1, 3}));
  EXPECT_FALSE(list.sortedAscending());
  list.insert(Item{6, 4}, InsertMode::Ascending);
  EXPECT_EQ(idsOf(list), (std::vector<int>{2, 0, 4, 1, 3}));
  list.erase(std::next(list.begin(), 3));
  EXPECT_TRUE(list.sortedAscending());
  list.insert(Item{2, 5}, InsertMode::AtEnd);
  EXPECT_FALSE(list.sortedAscending());
  EXPECT_FALSE(list.sortedDescending());
}

TEST_F(OrderedListTest, MovedFromAndClearedListsAreEmpty) {
  ItemList list;
  for (int i = 0; i < 300; ++i) {
    list.insert(Item{i, i}, InsertMode::AtFront);
  }
  ItemList moved(std::move(list));
  EXPECT_EQ(moved.size(), 300u);
  EXPECT_EQ(moved.front().id, 299);
  EXPECT_TRUE(list.empty());  // NOLINT: a moved-from list is specified as empty
  EXPECT_TRUE(list.begin() == list.end());
  ItemList assigned;
  assigned.insert(Item{5, 5}, InsertMode::AtEnd);
  assigned = std::move(moved);
  EXPECT_EQ(assigned.size(), 300u);
  EXPECT_EQ(assigned.back().id, 0);
  assigned.clear();
  EXPECT_TRUE(assigned.empty());
  EXPECT_TRUE(assigned.sortedAscending());
  EXPECT_TRUE(assigned.sortedDescending());
  assigned.clear();
  EXPECT_TRUE(assigned.empty());
}

TEST_F(OrderedListTest, EveryRecordGoesBackToThePoolWhenItLeavesTheList) {
  const std::size_t before = recordPool<Item>().live();
  {
    ItemList a;
    ItemList b;
    std::mt19937 random(11);
    auto alive = [&] { return recordPool<Item>().live() - before; };
    for (int step = 0; step < 3000; ++step) {
      ItemList& list = random() % 2 == 0 ? a : b;
      const auto mode = static_cast<InsertMode>(random() % 4);
      switch (random() % 6) {
        case 0:
          if (!list.empty()) {
            list.erase(std::next(list.begin(), static_cast<std::ptrdiff_t>(random() % list.size())));
          }
          break;
        case 1:
          if (!list.empty()) {
            list.take(std::next(list.begin(), static_cast<std::ptrdiff_t>(random() % list.size())));
          }
          break;
        case 2:
          // A sorted insertion that runs out of memory keeps nothing.
          failKey = mode == InsertMode::Ascending || mode == InsertMode::Descending;
          try {
            list.insert(Item{static_cast<int>(random() % 50), step}, mode);
          } catch (const std::bad_alloc&) {
          }
          failKey = false;
          break;
        default: list.insert(Item{static_cast<int>(random() % 50), step}, mode);
      }
      ASSERT_EQ(alive(), a.size() + b.size()) << "after step " << step;
      if (step % 1000 == 999) {
        b = std::move(a);
        ASSERT_EQ(alive(), b.size());
      }
    }
    a.clear();
    EXPECT_EQ(alive(), b.size());
  }
  EXPECT_EQ(recordPool<Item>().live(), before);
}

}  // namespace
}  // namespace jubilot
