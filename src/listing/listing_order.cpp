#include "listing/listing_order.h"

#include <algorithm>
#include <cstddef>

namespace jubilot {

namespace {

// Counting pays while its counters take no more room than the sort's pairs
// would; a listing of few dates may still count over a year of values.
constexpr std::uint64_t COUNTING_BASE_RANGE = 65536;

// Each bucket is filled from its end, so the entry met later stands first.
std::vector<std::uint32_t> countingOrder(std::span<const std::int32_t> keys, std::int32_t lowest,
                                         std::size_t range) {
  std::vector<std::uint32_t> bucketEnd(range, 0);
  for (const std::int32_t key : keys) {
    ++bucketEnd[static_cast<std::size_t>(std::int64_t{key} - lowest)];
  }
  std::uint32_t running = 0;
  for (std::uint32_t& end : bucketEnd) {
    running += end;
    end = running;
  }
  std::vector<std::uint32_t> order(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const auto bucket = static_cast<std::size_t>(std::int64_t{keys[i]} - lowest);
    order[--bucketEnd[bucket]] = static_cast<std::uint32_t>(i);
  }
  return order;
}

// The key, shifted to an unsigned number of the same order, in the high
// half; the position counted from the end in the low half, so that a later
// entry sorts first among equal keys.
std::vector<std::uint32_t> sortedOrder(std::span<const std::int32_t> keys) {
  const std::size_t n = keys.size();
  std::vector<std::uint64_t> pairs(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t shifted = static_cast<std::uint32_t>(keys[i]) ^ 0x80000000u;
    pairs[i] = (std::uint64_t{shifted} << 32) | (n - 1 - i);
  }
  std::sort(pairs.begin(), pairs.end());
  std::vector<std::uint32_t> order(n);
  for (std::size_t j = 0; j < n; ++j) {
    order[j] = static_cast<std::uint32_t>(n - 1 - (pairs[j] & 0xFFFFFFFFu));
  }
  return order;
}

}  // namespace

std::vector<std::uint32_t> orderAsInserted(std::span<const std::int32_t> keys) {
  if (keys.empty()) {
    return {};
  }
  const auto [lowest, highest] = std::minmax_element(keys.begin(), keys.end());
  const auto range = static_cast<std::uint64_t>(std::int64_t{*highest} - *lowest) + 1;
  if (range <= COUNTING_BASE_RANGE + 2 * std::uint64_t{keys.size()}) {
    return countingOrder(keys, *lowest, static_cast<std::size_t>(range));
  }
  return sortedOrder(keys);
}

}  // namespace jubilot
