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
  char* next = nullptr;
  std::size_t left = 0;
  std::size_t nextChunk = FIRST_CHUNK;
  std::size_t bytes = 0;

  char* take(std::size_t n) {
    if (n > left) {
      chunks.reserve(chunks.size() + 1);
      auto chunk = std::make_unique_for_overwrite<char[]>(nextChunk);
      next = chunk.get();
      left = nextChunk;
      bytes += nextChunk;
      chunks.push_back(std::move(chunk));
      nextChunk = std::min(nextChunk * 2, LARGEST_CHUNK);
    }
    char* cell = next;
    next += n;
    left -= n;
    return cell;
  }

  void release() noexcept {
    chunks.clear();
    chunks.shrink_to_fit();
    next = nullptr;
    left = 0;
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

const char* StoredText::store(std::string_view s) {
  if (s.empty()) {
    return nullptr;
  }
  const std::size_t n = Text::keptPart(s).size();
  TextStore& store = textStore();
  char* cell = store.take(n + 2);
  cell[0] = static_cast<char>(static_cast<std::uint8_t>(n));
  std::memcpy(cell + 1, s.data(), n);
  cell[n + 1] = '\0';
  ++detail::storedTextsAlive;
  return cell;
}

namespace detail {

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
