// The iterator of an OrderedList (data/insertion.h): a place in the list as
// (block, index within the block), stepping forwards and backwards in list
// order. It stays valid as OrderedList says: inserting or sorting
// invalidates every iterator; erasing or taking out keeps those in front of
// the removed record. An iterator converts to a const_iterator.
#pragma once

#include <cstddef>
#include <iterator>
#include <type_traits>

namespace jubilot::detail {

template <class List, class Record, bool Const>
class ListIterator {
  using ListPtr = std::conditional_t<Const, const List*, List*>;

 public:
  using iterator_category = std::bidirectional_iterator_tag;
  using iterator_concept = std::bidirectional_iterator_tag;
  using value_type = Record;
  using difference_type = std::ptrdiff_t;
  using pointer = std::conditional_t<Const, const Record*, Record*>;
  using reference = std::conditional_t<Const, const Record&, Record&>;

  ListIterator() = default;
  // An iterator converts to a const_iterator (a template, so that it is
  // never the copy constructor).
  template <bool C = Const, class = std::enable_if_t<C>>
  ListIterator(const ListIterator<List, Record, false>& other)  // NOLINT: implicit on purpose
      : list_(other.list_), block_(other.block_), index_(other.index_) {}

  reference operator*() const { return *list_->cellAt(block_, index_); }
  pointer operator->() const { return list_->cellAt(block_, index_); }
  ListIterator& operator++() {
    if (++index_ == list_->blockSize(block_)) {
      ++block_;
      index_ = 0;
    }
    return *this;
  }
  ListIterator operator++(int) {
    ListIterator old = *this;
    ++*this;
    return old;
  }
  ListIterator& operator--() {
    if (index_ == 0) {
      --block_;
      index_ = list_->blockSize(block_) - 1;
    } else {
      --index_;
    }
    return *this;
  }
  ListIterator operator--(int) {
    ListIterator old = *this;
    --*this;
    return old;
  }
  friend bool operator==(const ListIterator& a, const ListIterator& b) {
    return a.block_ == b.block_ && a.index_ == b.index_;
  }

 private:
  friend List;
  friend class ListIterator<List, Record, !Const>;
  ListIterator(ListPtr list, std::size_t block, std::size_t index)
      : list_(list), block_(block), index_(index) {}
  ListPtr list_ = nullptr;
  std::size_t block_ = 0;
  std::size_t index_ = 0;
};

}  // namespace jubilot::detail
