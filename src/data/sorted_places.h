// Sorting a list once: the order that inserting its records one by one
// would have given (OrderedList::sortAsInserted, data/insertion.h).
//
// A reader that puts every record at the end of a list and sorts it once
// gets the list that a sorted insertion of each would have built, with one
// sort instead of a search per record. Only memory can fail
// (std::bad_alloc), before anything is given back.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "data/insert_mode.h"

namespace jubilot {

// The places of `cells` (the records in their present order) in the order
// that inserting them one by one with `mode` gives. A sorted insertion
// puts a record in front of the equal ones before it, so equal keys stand
// newest first: the places are taken from the last to the first and
// sorted stably. Keys with a head (a small part that decides most
// comparisons, see TextKey) are sorted by their heads, and only the runs
// of equal heads by their whole keys; no whole key is kept beyond its run.
template <class Record, class Order>
std::vector<std::uint32_t> sortedPlaces(const std::vector<Record*>& cells, InsertMode mode) {
  using Key = typename Order::Key;
  const auto n = static_cast<std::uint32_t>(cells.size());
  std::vector<std::uint32_t> order(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    order[i] = n - 1 - i;
  }
  if (mode == InsertMode::AtFront) {
    return order;
  }
  const bool ascending = mode == InsertMode::Ascending;
  const auto before = [ascending](const auto& a, const auto& b) {
    return ascending ? a < b : b < a;
  };
  if constexpr (requires(const Key& k) { k.head(); }) {
    using Head = decltype(std::declval<const Key&>().head());
    struct Item {
      Head head;
      std::uint32_t place;
    };
    std::vector<Item> items;
    items.reserve(n);
    for (const std::uint32_t place : order) {
      items.push_back(Item{Order::key(*cells[place]).head(), place});
    }
    std::stable_sort(items.begin(), items.end(),
                     [&](const Item& a, const Item& b) { return before(a.head, b.head); });
    std::vector<Key> runKeys;
    std::vector<std::uint32_t> run;
    for (std::uint32_t from = 0, to = 0; from < n; from = to) {
      to = from + 1;
      while (to < n && !(items[from].head < items[to].head) &&
             !(items[to].head < items[from].head)) {
        ++to;
      }
      if (to - from == 1) {
        order[from] = items[from].place;
        continue;
      }
      runKeys.clear();
      run.clear();
      for (std::uint32_t i = from; i < to; ++i) {
        runKeys.push_back(Order::key(*cells[items[i].place]));
        run.push_back(i - from);
      }
      std::stable_sort(run.begin(), run.end(), [&](std::uint32_t a, std::uint32_t b) {
        return before(runKeys[a], runKeys[b]);
      });
      for (std::uint32_t i = from; i < to; ++i) {
        order[i] = items[from + run[i - from]].place;
      }
    }
  } else {
    std::vector<Key> keys;
    keys.reserve(n);
    for (const Record* record : cells) {
      keys.push_back(Order::key(*record));
    }
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
      return before(keys[a], keys[b]);
    });
  }
  return order;
}

}  // namespace jubilot
