// RecordPool: the storage of the records of one type (servers, addresses,
// date entries, listing entries) that the ordered lists keep.
//
// The pool cuts the cells of all records of a type out of a few large
// chunks (of growing size, so that a small table stays small), because a
// large table holds one record per line of the DAT file: creating a record
// takes a cell, destroying one runs its destructor and keeps the cell for
// the next record. When the last record of the type is gone, the chunks go
// back to the heap, so a freed table gives its memory back.
//
// `recordPool<T>()` gives the one pool of T. It is never destroyed, so that
// tables that are themselves static can give back their records at any
// time. A record keeps its cell (its address stays valid) until it is
// destroyed. Failure: `create` can only fail with std::bad_alloc (no chunk
// to be had, or the record's own constructor), and then takes no cell.
// Single-threaded, like the whole program.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace jubilot {

template <class T>
class RecordPool {
 public:
  RecordPool() = default;
  RecordPool(const RecordPool&) = delete;
  RecordPool& operator=(const RecordPool&) = delete;

  template <class... Args>
  T* create(Args&&... args) {
    void* cell = take();
    try {
      return ::new (cell) T(std::forward<Args>(args)...);
    } catch (...) {
      give(cell);
      throw;
    }
  }

  void destroy(T* record) noexcept {
    record->~T();
    give(record);
  }

  // Records alive now.
  std::size_t live() const { return live_; }

 private:
  // A cell for one T, not constructed; and giving one back, its T already
  // destroyed.
  void* take() {
    Cell* cell = free_;
    if (cell != nullptr) {
      // A cell given back: the record takes the place of the link, which
      // is read first.
      free_ = cell->next;
    } else {
      if (fresh_ == freshEnd_) {
        grow();
      }
      // Cells never used yet are cut from the newest chunk in order, so
      // that records created one after another lie one after another.
      cell = fresh_++;
    }
    ++live_;
    return cell->bytes;
  }

  void give(void* bytes) noexcept {
    Cell* cell = static_cast<Cell*>(bytes);
    cell->next = free_;
    free_ = cell;
    if (--live_ == 0) {
      chunks_.clear();
      free_ = nullptr;
      fresh_ = nullptr;
      freshEnd_ = nullptr;
      nextChunkCells_ = FIRST_CHUNK_CELLS;
    }
  }

  static constexpr std::size_t FIRST_CHUNK_CELLS = 32;
  static constexpr std::size_t LARGEST_CHUNK_CELLS = 8192;

  // A free cell holds the link to the next free one; a taken cell, the
  // record. `next` is only read while the cell is free.
  union Cell {
    Cell* next;
    alignas(T) unsigned char bytes[sizeof(T)];
  };

  // A new chunk, whose cells become the fresh ones. Only called when every
  // cell of the chunks before is taken or on the free list.
  void grow() {
    const std::size_t cells = nextChunkCells_;
    chunks_.reserve(chunks_.size() + 1);
    std::unique_ptr<Cell[]> chunk(new Cell[cells]);
    fresh_ = chunk.get();
    freshEnd_ = fresh_ + cells;
    chunks_.push_back(std::move(chunk));
    nextChunkCells_ = std::min(cells * 2, LARGEST_CHUNK_CELLS);
  }

  std::vector<std::unique_ptr<Cell[]>> chunks_;
  Cell* free_ = nullptr;      // cells given back, newest first
  Cell* fresh_ = nullptr;     // the cells of the newest chunk not used yet
  Cell* freshEnd_ = nullptr;
  std::size_t live_ = 0;
  std::size_t nextChunkCells_ = FIRST_CHUNK_CELLS;
};

template <class T>
RecordPool<T>& recordPool() {
  // Never destroyed: see above.
  static RecordPool<T>* const pool = new RecordPool<T>();
  return *pool;
}

}  // namespace jubilot
