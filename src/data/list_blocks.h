// The storage of an OrderedList (data/insertion.h): its blocks of record
// pointers and keys, and the counts the list keeps about them.
//
// A block holds the pointers to the records of one stretch of the list, in
// list order, with their keys beside them (as many keys as records, or none
// while the list's keys are pending). The block table is what a list with
// more than one record owns: the blocks and the counts, on the heap, so that
// an empty or one-record list stays two pointers. Only OrderedList uses
// these; they check nothing and fail only with std::bad_alloc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace jubilot::detail {

// The records of one block in list order, and their keys: as many as
// records, or none while the list's keys are pending.
template <class Record, class Key>
struct ListBlock {
  std::vector<Record*> cells;
  std::vector<Key> keys;
  std::size_t size() const { return cells.size(); }
};

// The blocks of a list and its counts, kept on the heap only while the
// list has blocks: a list of at most one record (most date lists) is then
// no larger than two pointers. Reads as the vector of blocks, empty
// without the heap (the heap is never left with no block); `start` makes
// it with the first block, every other change needs blocks. A list
// without blocks has no keys and no pairs.
template <class Record, class Key>
class BlockTable {
  using Block = ListBlock<Record, Key>;

 public:
  struct Heap {
    std::vector<Block> list;  // never empty
    std::uint32_t size = 0;   // records in all blocks
    std::uint32_t rises = 0;  // neighbouring pairs whose second key is greater
    std::uint32_t falls = 0;  // neighbouring pairs whose second key is smaller
    std::int16_t variant = 0;  // of the Order when the keys were made
    // Records were put at the ends without their keys; refreshKeys makes them.
    bool keysPending = true;
  };

  using iterator = typename std::vector<Block>::iterator;
  using const_iterator = typename std::vector<Block>::const_iterator;

  bool empty() const { return heap_ == nullptr; }
  std::size_t size() const { return heap_ == nullptr ? 0 : heap_->list.size(); }
  iterator begin() { return list().begin(); }
  iterator end() { return list().end(); }
  const_iterator begin() const { return list().begin(); }
  const_iterator end() const { return list().end(); }
  Block& front() { return heap_->list.front(); }
  const Block& front() const { return heap_->list.front(); }
  Block& back() { return heap_->list.back(); }
  const Block& back() const { return heap_->list.back(); }
  Block& operator[](std::size_t b) { return heap_->list[b]; }
  const Block& operator[](std::size_t b) const { return heap_->list[b]; }
  void insert(const_iterator at, Block block) { heap_->list.insert(at, std::move(block)); }
  void erase(const_iterator at) { heap_->list.erase(at); }
  void push_back(Block block) { heap_->list.push_back(std::move(block)); }
  // Replaces the blocks (there must be some) with others, not empty.
  BlockTable& operator=(std::vector<Block>&& blocks) noexcept {
    heap_->list = std::move(blocks);
    return *this;
  }
  void clear() { heap_.reset(); }

  Heap& state() { return *heap_; }
  const Heap& state() const { return *heap_; }
  // Takes blocks made whole elsewhere (the first one of a list).
  void start(std::unique_ptr<Heap> heap) noexcept { heap_ = std::move(heap); }

  std::uint32_t rises() const { return heap_ == nullptr ? 0 : heap_->rises; }
  std::uint32_t falls() const { return heap_ == nullptr ? 0 : heap_->falls; }

 private:
  std::vector<Block>& list() { return heap_ == nullptr ? none() : heap_->list; }
  const std::vector<Block>& list() const { return heap_ == nullptr ? none() : heap_->list; }
  // The blocks of every list without blocks: always empty.
  static std::vector<Block>& none() {
    static std::vector<Block> empty;
    return empty;
  }

  std::unique_ptr<Heap> heap_;
};

}  // namespace jubilot::detail
