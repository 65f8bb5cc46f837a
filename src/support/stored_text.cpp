#include "support/stored_text.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace jubilot {

namespace {

// The chunks the texts are cut from. A chunk is twice as large as the one
// before it, from 4 KiB up to 1 MiB, so that a small table stays small and
// a large one needs few chunks. A text that does not fit into the rest of
// the newest chunk begins the next one; the rest (at most 256 bytes) stays
// unused.
struct TextStore {
  static constexpr std::size_t FIRST_CHUNK = 4096;
  static constexpr std::size_t LARGEST_CHUNK = std::size_t{1} << 20;

  std::vector<std::unique_ptr<char[]>> chunks;
  std::size_t nextChunk = FIRST_CHUNK;
  std::size_t bytes = 0;

  // The next chunk, with n bytes taken from its front.
  char* takeFromNewChunk(std::size_t n) {
    chunks.reserve(chunks.size() + 1);
    auto chunk = std::make_unique_for_overwrite<char[]>(nextChunk);
    char* cell = chunk.get();
    detail::textStoreNext = cell + n;
    detail::textStoreLeft = nextChunk - n;
    bytes += nextChunk;
    chunks.push_back(std::move(chunk));
    nextChunk = std::min(nextChunk * 2, LARGEST_CHUNK);
    return cell;
  }

  void release() noexcept {
    chunks.clear();
    chunks.shrink_to_fit();
    detail::textStoreNext = nullptr;
    detail::textStoreLeft = 0;
    nextChunk = FIRST_CHUNK;
    bytes = 0;
  }
};

// Never destroyed, so that texts in static tables can go at any time.
TextStore& textStore() {
  static TextStore* const store = new TextStore();
  return *store;
}

}  // namespace

namespace detail {

char* takeFromNewChunk(std::size_t n) {
  return textStore().takeFromNewChunk(n);
}

void releaseTextStore() noexcept {
  textStore().release();
}

}  // namespace detail

std::size_t StoredText::liveCount() {
  return detail::storedTextsAlive;
}

std::size_t StoredText::storedBytes() {
  return textStore().bytes;
}

}  // namespace jubilot
