// The order of the compact list, worked out from the sort keys of its lines.
//
// The compact list shows its lines in the order that putting each date, in
// the order the walk over the tables meets them, into an ordered list with
// InsertMode::Ascending would give (data/insertion.h): by key, and among
// equal keys the date met later first. orderAsInserted gives exactly that
// order without building such a list, as positions into the keys in walk
// order.
//
// Cost: the keys of a listing lie close together (days ahead, or ages in
// days), so they are usually ordered by counting them, in O(n + range) time
// with one counter per key value; when the keys spread over far more values
// than there are entries, by one sort of (key, position) pairs in
// O(n log n). Both give the same order. Memory shortage leaves as
// std::bad_alloc; nothing here ends the run.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace jubilot {

// The positions 0 .. keys.size()-1 in list order: ascending by key, and
// among equal keys the higher position first. At most 2^32 - 1 keys.
std::vector<std::uint32_t> orderAsInserted(std::span<const std::int32_t> keys);

}  // namespace jubilot
