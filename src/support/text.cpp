#include "support/text.h"

#include <algorithm>
#include <compare>
#include <cstring>
#include <functional>

namespace jubilot {

std::string concat(std::initializer_list<std::string_view> parts) {
  std::string result;
  for (const std::string_view part : parts) {
    result += part;
  }
  return result;
}

namespace {

// The bytes a heap block of a text of n bytes holds (without the NUL):
// n rounded up so that the block is a multiple of 32 bytes, at most
// MAX_LENGTH. Texts that grow a little stay in their block.
std::size_t heapCapacity(std::size_t n) {
  const std::size_t block = (n + 1 + 31) / 32 * 32;
  return std::min(block - 1, Text::MAX_LENGTH);
}

}  // namespace

Text::Text(std::size_t count, char c) {
  small_[0] = '\0';
  setSize(std::min(count, MAX_LENGTH));
  std::memset(data(), c, size_);
}


void Text::release() noexcept {
  if (onHeap()) {
    delete[] heap();
    size_ = 0;
    small_[0] = '\0';
  }
}

void Text::setSize(std::size_t n) {
  const std::size_t old = size_;
  const bool wasOnHeap = onHeap();
  const bool toHeap = n > INLINE_LENGTH;
  if (!wasOnHeap && !toHeap) {
    size_ = static_cast<std::uint8_t>(n);
    small_[n] = '\0';
    return;
  }
  if (wasOnHeap && toHeap && heapCapacity(old) == heapCapacity(n)) {
    size_ = static_cast<std::uint8_t>(n);
    heap()[n] = '\0';
    return;
  }
  if (toHeap) {
    char* block = new char[heapCapacity(n) + 1];
    std::memcpy(block, data(), std::min(old, n));
    if (wasOnHeap) {
      delete[] heap();
    }
    std::memcpy(small_, &block, sizeof block);
    size_ = static_cast<std::uint8_t>(n);
    block[n] = '\0';
    return;
  }
  char* block = heap();
  std::memcpy(small_, block, n);
  delete[] block;
  size_ = static_cast<std::uint8_t>(n);
  small_[n] = '\0';
}

void Text::assign(const char* s, std::size_t n) {
  const std::less<const char*> before;
  const char* own = data();
  if (!before(s, own) && before(s, own + size_ + 1)) {
    // A part of this text: move it to the front, then cut.
    std::memmove(data(), s, n);
    setSize(n);
    return;
  }
  // Nothing of the old content is kept; a heap block of the size wanted
  // is kept for the new one (a reader that keeps each line it reads then
  // does not allocate per line).
  if (onHeap() && (n <= INLINE_LENGTH || heapCapacity(size_) != heapCapacity(n))) {
    release();
  }
  setSize(n);
  if (n > 0) {
    std::memcpy(data(), s, n);  // an empty view may have no bytes at all
  }
}

Text& Text::appendLong(std::string_view s) {
  const std::size_t old = size_;
  const std::size_t add = std::min(s.size(), MAX_LENGTH - old);
  if (add == 0) {
    return *this;
  }
  char copy[MAX_LENGTH];
  const char* from = s.data();
  const std::less<const char*> before;
  if (!before(from, data()) && before(from, data() + old + 1)) {
    std::memcpy(copy, from, add);
    from = copy;
  }
  setSize(old + add);
  std::memcpy(data() + old, from, add);
  return *this;
}

void Text::insert(std::size_t pos, std::string_view s) {
  char joined[MAX_LENGTH];
  const std::size_t head = std::min(pos, static_cast<std::size_t>(size_));
  std::size_t n = head;
  std::memcpy(joined, data(), head);
  const std::size_t middle = std::min(s.size(), MAX_LENGTH - n);
  if (middle > 0) {
    std::memcpy(joined + n, s.data(), middle);
    n += middle;
  }
  const std::size_t tail = std::min(size_ - head, MAX_LENGTH - n);
  std::memcpy(joined + n, data() + head, tail);
  n += tail;
  assign(joined, n);
}

void Text::erase(std::size_t pos, std::size_t count) {
  const std::size_t removed = std::min(count, size_ - pos);
  char* bytes = data();
  std::memmove(bytes + pos, bytes + pos + removed, size_ - pos - removed);
  setSize(size_ - removed);
}

void Text::resize(std::size_t n, char c) {
  n = std::min(n, MAX_LENGTH);
  const std::size_t old = size_;
  setSize(n);
  if (n > old) {
    std::memset(data() + old, c, n - old);
  }
}

std::strong_ordering operator<=>(const Text& a, const Text& b) {
  // char_traits<char>::compare compares as unsigned char, which is the code
  // page 437 order.
  const int c = a.view().compare(b.view());
  return c < 0 ? std::strong_ordering::less
               : (c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
}

Text operator+(const Text& a, std::string_view b) {
  Text r = a;
  r += b;
  return r;
}
Text operator+(const Text& a, const Text& b) {
  return a + b.view();
}
Text operator+(const Text& a, const char* b) {
  return a + std::string_view(b);
}
Text operator+(const Text& a, char c) {
  Text r = a;
  r += c;
  return r;
}
Text operator+(std::string_view a, const Text& b) {
  return Text(a) + b.view();
}
Text operator+(const char* a, const Text& b) {
  return Text(a) + b.view();
}

}  // namespace jubilot
