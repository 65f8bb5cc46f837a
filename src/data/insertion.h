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
// Storage: each record lives in its own heap cell (std::unique_ptr); the
// cells, with the record's key beside each, stand in blocks of at most
// MAX_BLOCK. Inserting shifts the cells of one block only; a full block is
// split in two, which moves the block table (n / MAX_BLOCK entries) once per
// MAX_BLOCK / 2 insertions. So an insertion costs about the same for 10,000
// and for 100,000 records, where a single array would shift half the list.
// References to a record stay valid until that record is erased or taken
// out, or the list is cleared or destroyed. Iterators: inserting invalidates all of them; erasing
// or taking out keeps those in front of the removed element valid and gives the one behind it.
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
// then recomputes its keys before its next insertion or removal.
//
// Failure: only memory (std::bad_alloc). An insertion that fails leaves the
// list as it was. Nothing here ends the run.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace jubilot {

enum class InsertMode : std::uint8_t { AtFront = 0, AtEnd = 1, Ascending = 2, Descending = 3 };

template <class Record, class Order>
class OrderedList {
  using Key = typename Order::Key;
  struct Slot {
    std::unique_ptr<Record> record;
    Key key;
  };
  using Block = std::vector<Slot>;

  template <bool Const>
  class Iter {
    using ListPtr = std::conditional_t<Const, const OrderedList*, OrderedList*>;

   public:
    using iterator_category = std::bidirectional_iterator_tag;
    using iterator_concept = std::bidirectional_iterator_tag;
    using value_type = Record;
    using difference_type = std::ptrdiff_t;
    using pointer = std::conditional_t<Const, const Record*, Record*>;
    using reference = std::conditional_t<Const, const Record&, Record&>;

    Iter() = default;
    // An iterator converts to a const_iterator (a template, so that it is
    // never the copy constructor).
    template <bool C = Const, class = std::enable_if_t<C>>
    Iter(const Iter<false>& other)  // NOLINT: implicit on purpose
        : list_(other.list_), block_(other.block_), index_(other.index_) {}

    reference operator*() const { return *list_->blocks_[block_][index_].record; }
    pointer operator->() const { return list_->blocks_[block_][index_].record.get(); }
    Iter& operator++() {
      if (++index_ == list_->blocks_[block_].size()) {
        ++block_;
        index_ = 0;
      }
      return *this;
    }
    Iter operator++(int) {
      Iter old = *this;
      ++*this;
      return old;
    }
    Iter& operator--() {
      if (index_ == 0) {
        --block_;
        index_ = list_->blocks_[block_].size() - 1;
      } else {
        --index_;
      }
      return *this;
    }
    Iter operator--(int) {
      Iter old = *this;
      --*this;
      return old;
    }
    friend bool operator==(const Iter& a, const Iter& b) {
      return a.block_ == b.block_ && a.index_ == b.index_;
    }

   private:
    friend class OrderedList;
    friend class Iter<!Const>;
    Iter(ListPtr list, std::size_t block, std::size_t index)
        : list_(list), block_(block), index_(index) {}
    ListPtr list_ = nullptr;
    std::size_t block_ = 0;
    std::size_t index_ = 0;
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
      : blocks_(std::move(other.blocks_)),
        size_(std::exchange(other.size_, 0)),
        rises_(std::exchange(other.rises_, 0)),
        falls_(std::exchange(other.falls_, 0)),
        variant_(other.variant_),
        keysPending_(std::exchange(other.keysPending_, false)) {
    other.blocks_.clear();
  }
  OrderedList& operator=(OrderedList&& other) noexcept {
    if (this != &other) {
      blocks_ = std::move(other.blocks_);
      other.blocks_.clear();
      size_ = std::exchange(other.size_, 0);
      rises_ = std::exchange(other.rises_, 0);
      falls_ = std::exchange(other.falls_, 0);
      variant_ = other.variant_;
      keysPending_ = std::exchange(other.keysPending_, false);
    }
    return *this;
  }
  OrderedList(const OrderedList&) = delete;
  OrderedList& operator=(const OrderedList&) = delete;
  ~OrderedList() = default;

  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }

  iterator begin() { return iterator(this, 0, 0); }
  iterator end() { return iterator(this, blocks_.size(), 0); }
  const_iterator begin() const { return const_iterator(this, 0, 0); }
  const_iterator end() const { return const_iterator(this, blocks_.size(), 0); }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }

  // First and last record; the list must not be empty.
  Record& front() { return *blocks_.front().front().record; }
  const Record& front() const { return *blocks_.front().front().record; }
  Record& back() { return *blocks_.back().back().record; }
  const Record& back() const { return *blocks_.back().back().record; }

  // Puts the record where `mode` says and returns the stored record.
  Record& insert(Record record, InsertMode mode) {
    if ((mode == InsertMode::AtFront || mode == InsertMode::AtEnd) &&
        (size_ == 0 || keysPending_)) {
      // A list filled at its ends only needs no keys yet.
      Slot slot{std::make_unique<Record>(std::move(record)), Key{}};
      const Position at = mode == InsertMode::AtFront ? Position{0, 0} : endPosition();
      Record& stored = insertAt(at, std::move(slot), false);
      keysPending_ = true;
      return stored;
    }
    refreshKeys();
    Key key = Order::key(record);
    Slot slot{std::make_unique<Record>(std::move(record)), std::move(key)};
    const Position at = findPosition(slot.key, mode);
    return insertAt(at, std::move(slot), true);
  }

  // Removes the record at `pos` and gives the iterator behind it.
  iterator erase(const_iterator pos) {
    const std::unique_ptr<Record> removed = removeAt(pos.block_, pos.index_);
    if (pos.block_ < blocks_.size() && pos.index_ == blocks_[pos.block_].size()) {
      return iterator(this, pos.block_ + 1, 0);
    }
    return iterator(this, pos.block_, pos.index_);
  }

  // Takes the record at `pos` out of the list and gives it to the caller.
  Record take(const_iterator pos) {
    std::unique_ptr<Record> removed = removeAt(pos.block_, pos.index_);
    return std::move(*removed);
  }

  void clear() {
    blocks_.clear();
    size_ = 0;
    rises_ = 0;
    falls_ = 0;
    keysPending_ = false;
  }

  // Whether the records stand in ascending (no neighbour greater than its
  // successor) or descending order under the current key; both hold for a
  // list of fewer than two records or of equal keys only.
  bool sortedAscending() {
    refreshKeys();
    return falls_ == 0;
  }
  bool sortedDescending() {
    refreshKeys();
    return rises_ == 0;
  }

 private:
  // A place between two cells: in front of cell `index` of block `block`;
  // `index` may equal the block's size (behind its last cell).
  struct Position {
    std::size_t block;
    std::size_t index;
  };

  static int currentVariant() {
    if constexpr (requires { Order::variant(); }) {
      return Order::variant();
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
      rises_ = sign > 0 ? rises_ + 1 : rises_ - 1;
    } else if (pairRelation < 0) {
      falls_ = sign > 0 ? falls_ + 1 : falls_ - 1;
    }
  }

  int relationOf(const Key* first, const Key* second) const {
    return first != nullptr && second != nullptr ? relation(*first, *second) : 0;
  }

  // Recomputes every key and both pair counts when the setting behind the
  // keys has changed since they were made, or when records were put at the
  // ends without their keys.
  void refreshKeys() {
    const int variant = currentVariant();
    if (variant == variant_ && !keysPending_) {
      return;
    }
    for (Block& block : blocks_) {
      for (Slot& slot : block) {
        slot.key = Order::key(*slot.record);
      }
    }
    rises_ = 0;
    falls_ = 0;
    const Key* previous = nullptr;
    for (const Block& block : blocks_) {
      for (const Slot& slot : block) {
        countPair(relationOf(previous, &slot.key), +1);
        previous = &slot.key;
      }
    }
    variant_ = variant;
    keysPending_ = false;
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
    if (blocks_.empty() || !inRun(blocks_.front().front().key, key)) {
      return {0, 0};
    }
    if (listSortedAlong) {
      // The run ends at the first cell outside it: find the first block
      // whose first cell is outside, then the place within the block before.
      const auto firstOut =
          std::partition_point(blocks_.begin(), blocks_.end(),
                               [&](const Block& block) { return inRun(block.front().key, key); });
      const std::size_t b = static_cast<std::size_t>(firstOut - blocks_.begin()) - 1;
      const Block& block = blocks_[b];
      const auto inBlock = std::partition_point(
          block.begin() + 1, block.end(), [&](const Slot& slot) { return inRun(slot.key, key); });
      return {b, static_cast<std::size_t>(inBlock - block.begin())};
    }
    if (listSortedAgainst) {
      // The first cell is in the run and every other one lies beyond it.
      return endPosition();
    }
    for (std::size_t b = 0; b < blocks_.size(); ++b) {
      for (std::size_t i = 0; i < blocks_[b].size(); ++i) {
        if (!inRun(blocks_[b][i].key, key)) {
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
            key, [](const Key& element, const Key& k) { return element < k; }, falls_ == 0,
            rises_ == 0);
      case InsertMode::Descending:
        return endOfRun(
            key, [](const Key& element, const Key& k) { return k < element; }, rises_ == 0,
            falls_ == 0);
    }
    return endPosition();
  }

  const Key* keyBefore(std::size_t b, std::size_t i) const {
    if (i > 0) {
      return &blocks_[b][i - 1].key;
    }
    if (b > 0) {
      return &blocks_[b - 1].back().key;
    }
    return nullptr;
  }

  // Key of the cell at (b, i), or of the first cell of the next block when
  // i is behind the end of block b.
  const Key* keyAt(std::size_t b, std::size_t i) const {
    if (b < blocks_.size() && i < blocks_[b].size()) {
      return &blocks_[b][i].key;
    }
    if (b + 1 < blocks_.size()) {
      return &blocks_[b + 1].front().key;
    }
    return nullptr;
  }

  // Puts the cell at `at`; with `counted`, the pair counts follow (the
  // cell then has its key, and so have the others).
  Record& insertAt(Position at, Slot slot, bool counted) {
    // Moving cells must not throw, so that a growing block either takes the
    // new cell or stays as it was.
    static_assert(std::is_nothrow_move_constructible_v<Slot>);
    if (blocks_.empty()) {
      Block first;
      first.push_back(std::move(slot));
      blocks_.push_back(std::move(first));
      size_ = 1;
      return *blocks_.front().front().record;
    }
    const Key* before = counted ? keyBefore(at.block, at.index) : nullptr;
    const Key* after = counted ? keyAt(at.block, at.index) : nullptr;
    // The pair between the neighbours gives way to two pairs with the new
    // cell; worked out now, counted once the cell is in.
    const int separated = relationOf(before, after);
    const int withBefore = relationOf(before, &slot.key);
    const int withAfter = relationOf(&slot.key, after);
    if (blocks_[at.block].size() >= MAX_BLOCK) {
      splitBlock(at.block);
      const std::size_t half = blocks_[at.block].size();
      if (at.index > half) {
        at.block += 1;
        at.index -= half;
      }
    }
    Block& block = blocks_[at.block];
    block.insert(block.begin() + static_cast<std::ptrdiff_t>(at.index), std::move(slot));
    ++size_;
    countPair(separated, -1);
    countPair(withBefore, +1);
    countPair(withAfter, +1);
    return *block[at.index].record;
  }

  void splitBlock(std::size_t b) {
    Block upper;
    upper.reserve(MAX_BLOCK);
    blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(b) + 1, std::move(upper));
    Block& lower = blocks_[b];
    Block& moved = blocks_[b + 1];
    const std::size_t half = lower.size() / 2;
    for (std::size_t i = half; i < lower.size(); ++i) {
      moved.push_back(std::move(lower[i]));
    }
    lower.erase(lower.begin() + static_cast<std::ptrdiff_t>(half), lower.end());
  }

  std::unique_ptr<Record> removeAt(std::size_t b, std::size_t i) {
    refreshKeys();
    const Key* before = keyBefore(b, i);
    const Key* after = keyAt(b, i + 1);
    countPair(relationOf(before, &blocks_[b][i].key), -1);
    countPair(relationOf(&blocks_[b][i].key, after), -1);
    countPair(relationOf(before, after), +1);
    std::unique_ptr<Record> removed = std::move(blocks_[b][i].record);
    Block& block = blocks_[b];
    block.erase(block.begin() + static_cast<std::ptrdiff_t>(i));
    if (block.empty()) {
      blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(b));
    }
    --size_;
    return removed;
  }

  std::vector<Block> blocks_;  // none of them empty
  std::size_t size_ = 0;
  std::size_t rises_ = 0;  // neighbouring pairs whose second key is greater
  std::size_t falls_ = 0;  // neighbouring pairs whose second key is smaller
  int variant_ = currentVariant();
  // Records were put at the ends without their keys; refreshKeys makes them.
  bool keysPending_ = false;
};

}  // namespace jubilot
