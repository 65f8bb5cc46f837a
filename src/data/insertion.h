// Insertion modes and the ordered list that carries them out.
//
// `OrderedList<Record, Order>` is the sequence behind every table that can be
// kept sorted (servers, addresses, date entries, listing entries). It behaves
// like a singly linked list that is walked from its head: the four modes put
// a record at the front, at the end, or at the place a walk from the head
// finds, and iteration gives the records in list order.
//
// The place for `Ascending` is behind the leading run of elements that are
// strictly less than the record (in front of the first one when the first
// element is not less); `Descending` is the mirror image with "greater". So
// among equal records the newest comes first. The list finds that place in
// O(log n) comparisons instead of walking:
//
//  - It counts the neighbouring pairs that rise and that fall. With no falling
//    pair the list is sorted ascending, so the leading run of smaller elements
//    ends exactly at the first element that is not smaller: a binary search
//    (first over the blocks, then within one block) finds it.
//  - Sorted the other way round, the run is either empty or the whole list,
//    which the first element tells.
//  - Only a list that is sorted neither way (AtFront/AtEnd and sorted inserts
//    mixed, which no reader does) is walked element by element, as the walk
//    itself would do.
//  Either way the result is the walk's result.
//
// Storage: each record lives in a cell of its type's pool (data/record_pool.h)
// and never moves. The list keeps pointers to the cells, with the record's key
// beside each once keys are made, in blocks of at most MAX_BLOCK. Inserting
// shifts the pointers of one block only; a full block is split in two (or,
// for a record put at either end of the list, a new block is begun there),
// which moves the block table (n / MAX_BLOCK entries) once per MAX_BLOCK / 2
// insertions. So an insertion costs about the same for 10,000 and for
// 100,000 records, where a single array would shift half the list. A list of
// one record (most addresses have one date) keeps it without any block, and
// the blocks of a longer one live on the heap, so an empty or one-record
// list is 16 bytes. A reader that fills a list in file order and wants it
// sorted can put every record at the end and sort once (`sortAsInserted`),
// which gives the list the sorted insertions would have built.
// References to a record stay valid until that record is erased or taken
// out, or the list is cleared or destroyed. Iterators: inserting (and
// sorting) invalidates all of them; erasing or taking out keeps those in
// front of the removed element valid and gives the one behind it.
//
// `Order` supplies the sort key: `using Key = ...; static Key key(const
// Record&);`, where Key is default-constructible and has a strict weak order
// through `<`. The key of each record is computed once: at its insertion,
// or, for records put at the front or the end of a list that was filled at
// its ends only (a reader in file order), all at once at the first sorted
// insertion, removal or order question, so that such a list costs no keys
// while nothing asks for its order. The fields a key is made of must not be
// changed while the record is in the list (take it out and insert it again
// instead). An Order whose key depends on a setting also gives
// `static int variant();`, a number that changes with that setting; the list
// then recomputes its keys before its next insertion or removal. A Key may
// also give `head()`: a small value, ordered by `<`, such that keys with
// different heads are ordered as their heads; sorting once then compares
// heads and looks at whole keys only where heads are equal.
//
// Failure: only memory (std::bad_alloc). An insertion or a sort that fails
// leaves the list as it was. Nothing here ends the run.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "data/insert_mode.h"
#include "data/list_blocks.h"
#include "data/list_iterator.h"
#include "data/record_pool.h"
#include "data/sorted_places.h"

namespace jubilot {

template <class Record, class Order>
class OrderedList {
  using Key = typename Order::Key;
  using Block = detail::ListBlock<Record, Key>;
  using BlockTable = detail::BlockTable<Record, Key>;

  template <bool Const>
  using Iter = detail::ListIterator<OrderedList, Record, Const>;
  template <class, class, bool>
  friend class detail::ListIterator;

  // A record just made in the pool that the list has not taken yet: given
  // back to the pool unless released.
  class NewCell {
   public:
    explicit NewCell(Record* record) : record_(record) {}
    NewCell(const NewCell&) = delete;
    NewCell& operator=(const NewCell&) = delete;
    ~NewCell() {
      if (record_ != nullptr) {
        recordPool<Record>().destroy(record_);
      }
    }
    Record* get() const { return record_; }
    Record* release() { return std::exchange(record_, nullptr); }

   private:
    Record* record_;
  };


 public:
  using value_type = Record;
  using iterator = Iter<false>;
  using const_iterator = Iter<true>;

  // Cells per block; a block that would grow beyond this is split in two.
  static constexpr std::size_t MAX_BLOCK = 128;

  OrderedList() = default;
  // A list that was moved from is empty.
  OrderedList(OrderedList&& other) noexcept
      : blocks_(std::move(other.blocks_)), single_(std::exchange(other.single_, nullptr)) {}
  OrderedList& operator=(OrderedList&& other) noexcept {
    if (this != &other) {
      clear();
      blocks_ = std::move(other.blocks_);
      single_ = std::exchange(other.single_, nullptr);
    }
    return *this;
  }
  OrderedList(const OrderedList&) = delete;
  OrderedList& operator=(const OrderedList&) = delete;
  ~OrderedList() { destroyRecords(); }

  bool empty() const { return size() == 0; }
  std::size_t size() const {
    return !blocks_.empty() ? blocks_.state().size : (single_ != nullptr ? 1 : 0);
  }

  iterator begin() { return iterator(this, 0, 0); }
  iterator end() { return iterator(this, blockCount(), 0); }
  const_iterator begin() const { return const_iterator(this, 0, 0); }
  const_iterator end() const { return const_iterator(this, blockCount(), 0); }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }

  // First and last record; the list must not be empty.
  Record& front() { return *cellAt(0, 0); }
  const Record& front() const { return *cellAt(0, 0); }
  Record& back() { return *lastCell(); }
  const Record& back() const { return *lastCell(); }

  // Puts the record where `mode` says and returns the stored record.
  Record& insert(const Record& record, InsertMode mode) { return insert(Record(record), mode); }
  Record& insert(Record&& record, InsertMode mode) {
    NewCell cell(recordPool<Record>().create(std::move(record)));
    const bool atEnds = mode == InsertMode::AtFront || mode == InsertMode::AtEnd;
    if (empty()) {
      // The one record needs no block and no key yet.
      single_ = cell.release();
      return *single_;
    }
    makeBlocks();
    if (atEnds && blocks_.state().keysPending) {
      // A list filled at its ends only needs no keys yet.
      if (mode == InsertMode::AtEnd) {
        return append(cell);
      }
      return insertAt(Position{0, 0}, cell, nullptr);
    }
    refreshKeys();
    Key key = Order::key(*cell.get());
    const Position at = findPosition(key, mode);
    return insertAt(at, cell, &key);
  }

  // Removes the record at `pos` and gives the iterator behind it.
  iterator erase(const_iterator pos) {
    recordPool<Record>().destroy(removeAt(pos.block_, pos.index_));
    return behindRemoved(pos);
  }

  // Takes the record at `pos` out of the list and gives it to the caller.
  Record take(const_iterator pos) {
    Record* removed = removeAt(pos.block_, pos.index_);
    Record record = std::move(*removed);
    recordPool<Record>().destroy(removed);
    return record;
  }

  void clear() {
    destroyRecords();
    blocks_.clear();
    single_ = nullptr;
  }

  // Puts the records in the order that inserting them one by one, in their
  // present order and with `mode`, into an empty list would have given. A
  // reader that puts every record at the end and then calls this gets the
  // list that inserting each with `mode` would have built, with one sort
  // instead of a search per record, and without keeping a key per record
  // (the keys are made again when a sorted insertion needs them). The
  // records stay in their cells. Memory: a failure (std::bad_alloc) leaves
  // the list as it was.
  void sortAsInserted(InsertMode mode) {
    const std::size_t n = size();
    if (mode == InsertMode::AtEnd || n < 2) {
      return;
    }
    std::vector<Record*> cells;
    cells.reserve(n);
    for (const Block& block : blocks_) {
      cells.insert(cells.end(), block.cells.begin(), block.cells.end());
    }
    const std::vector<std::uint32_t> order = sortedPlaces<Record, Order>(cells, mode);
    std::vector<Block> sorted((n + MAX_BLOCK - 1) / MAX_BLOCK);
    for (std::size_t b = 0; b < sorted.size(); ++b) {
      const std::size_t from = b * MAX_BLOCK;
      const std::size_t to = std::min<std::size_t>(from + MAX_BLOCK, n);
      sorted[b].cells.reserve(to - from);
      for (std::size_t i = from; i < to; ++i) {
        sorted[b].cells.push_back(cells[order[i]]);
      }
    }
    blocks_ = std::move(sorted);
    blocks_.state().keysPending = true;
  }

  // Whether the records stand in ascending (no neighbour greater than its
  // successor) or descending order under the current key; both hold for a
  // list of fewer than two records or of equal keys only.
  bool sortedAscending() {
    refreshKeys();
    return blocks_.falls() == 0;
  }
  bool sortedDescending() {
    refreshKeys();
    return blocks_.rises() == 0;
  }

 private:
  // A place between two cells: in front of cell `index` of block `block`;
  // `index` may equal the block's size (behind its last cell).
  struct Position {
    std::size_t block;
    std::size_t index;
  };

  // Without blocks the list holds at most one record, in `single_`, which
  // counts as one block of one cell.
  std::size_t blockCount() const { return blocks_.empty() ? size() : blocks_.size(); }
  std::size_t blockSize(std::size_t b) const { return blocks_.empty() ? 1 : blocks_[b].size(); }
  Record* cellAt(std::size_t b, std::size_t i) const {
    return blocks_.empty() ? single_ : blocks_[b].cells[i];
  }
  Record* lastCell() const { return blocks_.empty() ? single_ : blocks_.back().cells.back(); }

  void destroyRecords() noexcept {
    RecordPool<Record>& pool = recordPool<Record>();
    if (single_ != nullptr) {
      pool.destroy(single_);
    }
    for (Block& block : blocks_) {
      for (Record* record : block.cells) {
        pool.destroy(record);
      }
    }
  }

  // Puts the one record without a block into a block of its own, its key
  // pending.
  void makeBlocks() {
    if (!blocks_.empty()) {
      return;
    }
    auto heap = std::make_unique<typename BlockTable::Heap>();
    heap->variant = currentVariant();
    Block first;
    first.cells.push_back(single_);
    heap->list.push_back(std::move(first));
    heap->size = 1;
    blocks_.start(std::move(heap));
    single_ = nullptr;
  }

  iterator behindRemoved(const_iterator pos) {
    if (pos.block_ < blocks_.size() && pos.index_ == blocks_[pos.block_].size()) {
      return iterator(this, pos.block_ + 1, 0);
    }
    return iterator(this, pos.block_, pos.index_);
  }

  static std::int16_t currentVariant() {
    if constexpr (requires { Order::variant(); }) {
      return static_cast<std::int16_t>(Order::variant());
    } else {
      return 0;
    }
  }

  // +1 for a rising pair, -1 for a falling one, 0 for equal keys.
  static int relation(const Key& first, const Key& second) {
    if (first < second) {
      return 1;
    }
    if (second < first) {
      return -1;
    }
    return 0;
  }

  // Adds (sign +1) or removes (sign -1) one pair of the given relation.
  void countPair(int pairRelation, int sign) {
    if (pairRelation > 0) {
      std::uint32_t& rises = blocks_.state().rises;
      rises = sign > 0 ? rises + 1 : rises - 1;
    } else if (pairRelation < 0) {
      std::uint32_t& falls = blocks_.state().falls;
      falls = sign > 0 ? falls + 1 : falls - 1;
    }
  }

  int relationOf(const Key* first, const Key* second) const {
    return first != nullptr && second != nullptr ? relation(*first, *second) : 0;
  }

  // Recomputes every key and both pair counts when the setting behind the
  // keys has changed since they were made, or when records were put at the
  // ends without their keys. The new keys are all made before any is put
  // in, so that running out of memory leaves the list as it was.
  void refreshKeys() {
    if (blocks_.empty()) {
      return;  // at most one record: no keys, no pairs
    }
    const std::int16_t variant = currentVariant();
    if (variant == blocks_.state().variant && !blocks_.state().keysPending) {
      return;
    }
    std::vector<std::vector<Key>> fresh;
    fresh.reserve(blocks_.size());
    for (const Block& block : blocks_) {
      std::vector<Key>& keys = fresh.emplace_back();
      keys.reserve(block.size());
      for (const Record* record : block.cells) {
        keys.push_back(Order::key(*record));
      }
    }
    blocks_.state().rises = 0;
    blocks_.state().falls = 0;
    const Key* previous = nullptr;
    for (std::size_t b = 0; b < blocks_.size(); ++b) {
      blocks_[b].keys = std::move(fresh[b]);
      for (const Key& key : blocks_[b].keys) {
        countPair(relationOf(previous, &key), +1);
        previous = &key;
      }
    }
    blocks_.state().variant = variant;
    blocks_.state().keysPending = false;
  }

  Position endPosition() const {
    if (blocks_.empty()) {
      return {0, 0};
    }
    return {blocks_.size() - 1, blocks_.back().size()};
  }

  // The place behind the leading run of cells whose keys satisfy `inRun`.
  template <class Pred>
  Position endOfRun(const Key& key, Pred inRun, bool listSortedAlong,
                    bool listSortedAgainst) const {
    if (blocks_.empty() || !inRun(blocks_.front().keys.front(), key)) {
      return {0, 0};
    }
    if (listSortedAlong) {
      // The run ends at the first cell outside it: find the first block
      // whose first cell is outside, then the place within the block before.
      const auto firstOut = std::partition_point(
          blocks_.begin(), blocks_.end(),
          [&](const Block& block) { return inRun(block.keys.front(), key); });
      const std::size_t b = static_cast<std::size_t>(firstOut - blocks_.begin()) - 1;
      const std::vector<Key>& keys = blocks_[b].keys;
      const auto inBlock = std::partition_point(
          keys.begin() + 1, keys.end(), [&](const Key& k) { return inRun(k, key); });
      return {b, static_cast<std::size_t>(inBlock - keys.begin())};
    }
    if (listSortedAgainst) {
      // The first cell is in the run and every other one lies beyond it.
      return endPosition();
    }
    for (std::size_t b = 0; b < blocks_.size(); ++b) {
      for (std::size_t i = 0; i < blocks_[b].size(); ++i) {
        if (!inRun(blocks_[b].keys[i], key)) {
          return {b, i};
        }
      }
    }
    return endPosition();
  }

  Position findPosition(const Key& key, InsertMode mode) const {
    switch (mode) {
      case InsertMode::AtFront: return {0, 0};
      case InsertMode::AtEnd: return endPosition();
      case InsertMode::Ascending:
        return endOfRun(
            key, [](const Key& element, const Key& k) { return element < k; },
            blocks_.falls() == 0, blocks_.rises() == 0);
      case InsertMode::Descending:
        return endOfRun(
            key, [](const Key& element, const Key& k) { return k < element; },
            blocks_.rises() == 0, blocks_.falls() == 0);
    }
    return endPosition();
  }

  const Key* keyBefore(std::size_t b, std::size_t i) const {
    if (i > 0) {
      return &blocks_[b].keys[i - 1];
    }
    if (b > 0) {
      return &blocks_[b - 1].keys.back();
    }
    return nullptr;
  }

  // Key of the cell at (b, i), or of the first cell of the next block when
  // i is behind the end of block b.
  const Key* keyAt(std::size_t b, std::size_t i) const {
    if (b < blocks_.size() && i < blocks_[b].size()) {
      return &blocks_[b].keys[i];
    }
    if (b + 1 < blocks_.size()) {
      return &blocks_[b + 1].keys.front();
    }
    return nullptr;
  }

  // The room a block's cells and keys get first.
  static constexpr std::size_t FIRST_ROOM = 4;

  // Room for one more element, growing as the standard vector would (but
  // never beyond a full block). Most calls only check; the growth stands
  // apart so that the check stays small enough to be inlined.
  template <class T>
  static void makeRoomFor(std::vector<T>& v) {
    if (v.size() == v.capacity()) {
      growRoom(v);
    }
  }
  template <class T>
  static void growRoom(std::vector<T>& v) {
    v.reserve(std::min(MAX_BLOCK, std::max(FIRST_ROOM, v.capacity() * 2)));
  }

  // Puts the new record at `at` (the list has blocks). With a key, the
  // pair counts follow (the other cells then have their keys); without
  // one, keys are pending. Either the list takes the record or, when
  // memory runs out, stays as it was and the record goes back to the pool.
  Record& insertAt(Position at, NewCell& cell, Key* key) {
    static_assert(std::is_nothrow_move_constructible_v<Key>);
    const Key* before = key != nullptr ? keyBefore(at.block, at.index) : nullptr;
    const Key* after = key != nullptr ? keyAt(at.block, at.index) : nullptr;
    // The pair between the neighbours gives way to two pairs with the new
    // cell; worked out now, counted once the cell is in.
    const int separated = relationOf(before, after);
    const int withBefore = relationOf(before, key);
    const int withAfter = relationOf(key, after);
    if (blocks_[at.block].size() >= MAX_BLOCK) {
      at = makeRoom(at, key != nullptr);
    }
    Block& block = blocks_[at.block];
    makeRoomFor(block.cells);
    if (key != nullptr) {
      makeRoomFor(block.keys);
    }
    const auto offset = static_cast<std::ptrdiff_t>(at.index);
    block.cells.insert(block.cells.begin() + offset, cell.get());
    if (key != nullptr) {
      block.keys.insert(block.keys.begin() + offset, std::move(*key));
    }
    ++blocks_.state().size;
    countPair(separated, -1);
    countPair(withBefore, +1);
    countPair(withAfter, +1);
    return *cell.release();
  }

  // Puts the new record behind the last one, keys pending: what a reader
  // in file order does for every record, so it skips the general path.
  // When memory runs out the list stays as it was.
  Record& append(NewCell& cell) {
    if (blocks_.back().size() >= MAX_BLOCK) {
      blocks_.push_back(newBlock(false));
    } else {
      makeRoomFor(blocks_.back().cells);
    }
    blocks_.back().cells.push_back(cell.get());
    ++blocks_.state().size;
    return *cell.release();
  }

  // An empty block for a new end of the list that already has room for its
  // first cells (and their keys, `withKeys`): once it is in the list, putting
  // the first record into it cannot run out of memory and leave it empty.
  static Block newBlock(bool withKeys) {
    Block block;
    block.cells.reserve(FIRST_ROOM);
    if (withKeys) {
      block.keys.reserve(FIRST_ROOM);
    }
    return block;
  }

  // Room for one more cell at `at` in a full block: a new block when the
  // place is the very front or the very end of the list (a reader in file
  // order then fills whole blocks), else the block split in two. Gives the
  // place, which may now lie in the new block.
  Position makeRoom(Position at, bool withKeys) {
    if (at.block == 0 && at.index == 0) {
      blocks_.insert(blocks_.begin(), newBlock(withKeys));
      return {0, 0};
    }
    if (at.block + 1 == blocks_.size() && at.index == blocks_.back().size()) {
      blocks_.push_back(newBlock(withKeys));
      return {at.block + 1, 0};
    }
    splitBlock(at.block);
    const std::size_t half = blocks_[at.block].size();
    if (at.index > half) {
      at.block += 1;
      at.index -= half;
    }
    return at;
  }

  void splitBlock(std::size_t b) {
    const std::size_t half = blocks_[b].size() / 2;
    Block upper;
    {
      const Block& lower = blocks_[b];
      const auto from = static_cast<std::ptrdiff_t>(half);
      upper.cells.reserve(MAX_BLOCK);
      upper.cells.assign(lower.cells.begin() + from, lower.cells.end());
      if (!lower.keys.empty()) {
        upper.keys.reserve(MAX_BLOCK);
        for (auto it = lower.keys.begin() + from; it != lower.keys.end(); ++it) {
          upper.keys.push_back(*it);
        }
      }
    }
    blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(b) + 1, std::move(upper));
    Block& lower = blocks_[b];
    lower.cells.resize(half);
    if (!lower.keys.empty()) {
      lower.keys.erase(lower.keys.begin() + static_cast<std::ptrdiff_t>(half), lower.keys.end());
    }
  }

  // Takes the cell at (b, i) out of the list and gives its record, which
  // the caller gives back to the pool.
  Record* removeAt(std::size_t b, std::size_t i) {
    refreshKeys();
    if (blocks_.empty()) {
      return std::exchange(single_, nullptr);
    }
    const Key* before = keyBefore(b, i);
    const Key* after = keyAt(b, i + 1);
    countPair(relationOf(before, &blocks_[b].keys[i]), -1);
    countPair(relationOf(&blocks_[b].keys[i], after), -1);
    countPair(relationOf(before, after), +1);
    Block& block = blocks_[b];
    Record* removed = block.cells[i];
    const auto offset = static_cast<std::ptrdiff_t>(i);
    block.cells.erase(block.cells.begin() + offset);
    block.keys.erase(block.keys.begin() + offset);
    if (block.cells.empty()) {
      blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(b));
    }
    // A list whose last block went has no blocks any more.
    if (--blocks_.state().size == 0) {
      blocks_.clear();
    }
    return removed;
  }

  // Every address holds a list of its dates, so the list itself is kept
  // small: two pointers, everything else on the heap once there are blocks.
  BlockTable blocks_;         // none of them empty
  Record* single_ = nullptr;  // the one record of a list without blocks
};

}  // namespace jubilot
