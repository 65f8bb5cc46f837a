// StoredText: the text of a record in a large table, one pointer wide.
//
// Its bytes (a length byte, the bytes, a closing NUL) are cut out of the
// large chunks of one shared text store, and copying it shares those bytes
// instead of copying them, since they never change. The reason: the large
// tables hold one address, alias, occasion or log name per record, most of
// them short and the occasions the same few words again and again, where a
// `Text` value takes 32 bytes even when it is empty.
// Giving a StoredText other bytes stores them anew; the old ones stay in the
// store. When the last StoredText of the run is gone, the store gives all
// its chunks back to the heap, so a freed table gives back its texts too.
//
// Like Text, a StoredText keeps only the first 255 bytes of what it is given
// and orders byte by byte by code page 437 codes. `view()` and `c_str()`
// stay valid as long as the StoredText (or a copy of it) lives. Storing can
// only fail with std::bad_alloc, and then leaves the StoredText as it was.
// Single-threaded, like the whole program.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "support/text.h"

namespace jubilot {

namespace detail {
// The StoredTexts alive that hold bytes; kept here so that copying and
// destroying a text, which happen for every record, are inline.
inline constinit std::size_t storedTextsAlive = 0;
// Gives the store's chunks back; called when the last such text goes.
void releaseTextStore() noexcept;
// The free rest of the store's newest chunk, from which texts are cut; kept
// here so that storing a text that fits is inline too.
inline constinit char* textStoreNext = nullptr;
inline constinit std::size_t textStoreLeft = 0;
// Begins the next chunk with n bytes taken; std::bad_alloc when there is
// none to be had, the store then as it was.
char* takeFromNewChunk(std::size_t n);
inline char* takeTextBytes(std::size_t n) {
  if (n > textStoreLeft) {
    return takeFromNewChunk(n);
  }
  char* cell = textStoreNext;
  textStoreNext += n;
  textStoreLeft -= n;
  return cell;
}
}  // namespace detail

class StoredText {
 public:
  StoredText() = default;
  explicit StoredText(std::string_view s) : bytes_(store(s)) {}
  explicit StoredText(const Text& t) : StoredText(t.view()) {}
  explicit StoredText(const char* s) : StoredText(std::string_view(s)) {}
  explicit StoredText(const std::string& s) : StoredText(std::string_view(s)) {}
  StoredText(const StoredText& other) noexcept : bytes_(other.bytes_) { share(); }
  StoredText(StoredText&& other) noexcept : bytes_(other.bytes_) { other.bytes_ = nullptr; }
  StoredText& operator=(const StoredText& other) noexcept {
    if (bytes_ != other.bytes_) {
      drop();
      bytes_ = other.bytes_;
      share();
    }
    return *this;
  }
  StoredText& operator=(StoredText&& other) noexcept {
    if (this != &other) {
      drop();
      bytes_ = other.bytes_;
      other.bytes_ = nullptr;
    }
    return *this;
  }
  StoredText& operator=(std::string_view s) {
    const char* bytes = store(s);
    drop();
    bytes_ = bytes;
    return *this;
  }
  StoredText& operator=(const Text& t) { return *this = t.view(); }
  StoredText& operator=(const char* s) { return *this = std::string_view(s); }
  StoredText& operator=(const std::string& s) { return *this = std::string_view(s); }
  ~StoredText() { drop(); }

  std::size_t size() const { return bytes_ == nullptr ? 0 : static_cast<std::uint8_t>(*bytes_); }
  bool empty() const { return bytes_ == nullptr; }
  const char* c_str() const { return bytes_ == nullptr ? "" : bytes_ + 1; }
  std::string_view view() const { return std::string_view(c_str(), size()); }
  operator std::string_view() const { return view(); }  // NOLINT: implicit on purpose
  Text text() const { return Text(view()); }
  std::string str() const { return std::string(view()); }
  char operator[](std::size_t i) const { return c_str()[i]; }
  // The code page 437 code of byte i.
  std::uint8_t byte(std::size_t i) const { return static_cast<std::uint8_t>(c_str()[i]); }
  char front() const { return c_str()[0]; }
  char back() const { return c_str()[size() - 1]; }
  std::size_t find(std::string_view s, std::size_t pos = 0) const { return view().find(s, pos); }
  std::size_t find(char c, std::size_t pos = 0) const { return view().find(c, pos); }
  bool startsWith(std::string_view s) const { return view().substr(0, s.size()) == s; }
  Text substr(std::size_t pos, std::size_t count = Text::npos) const {
    return Text(view().substr(pos, count));
  }
  // True when both share the same stored bytes (then they are also equal).
  bool sharesBytesWith(const StoredText& other) const { return bytes_ == other.bytes_; }

  friend bool operator==(const StoredText& a, const StoredText& b) {
    return a.bytes_ == b.bytes_ || a.view() == b.view();
  }
  friend bool operator==(const StoredText& a, const Text& b) { return a.view() == b.view(); }
  friend bool operator==(const StoredText& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const StoredText& a, const char* b) { return a.view() == b; }
  friend std::strong_ordering operator<=>(const StoredText& a, const StoredText& b) {
    return a.view() <=> b.view();
  }
  friend std::strong_ordering operator<=>(const StoredText& a, const Text& b) {
    return a.view() <=> b.view();
  }

  // The StoredTexts alive and the bytes the store holds, for tests.
  static std::size_t liveCount();
  static std::size_t storedBytes();

 private:
  // The bytes of s (its first 255) in the store, after a length byte and
  // before a NUL, counted as one more live text; null for an empty s, which
  // needs no bytes.
  static const char* store(std::string_view s) {
    if (s.empty()) {
      return nullptr;
    }
    const std::size_t n = Text::keptPart(s).size();
    char* cell = detail::takeTextBytes(n + 2);
    cell[0] = static_cast<char>(static_cast<std::uint8_t>(n));
    std::memcpy(cell + 1, s.data(), n);
    cell[n + 1] = '\0';
    ++detail::storedTextsAlive;
    return cell;
  }
  void share() noexcept {
    if (bytes_ != nullptr) {
      ++detail::storedTextsAlive;
    }
  }
  void drop() noexcept {
    if (bytes_ != nullptr) {
      bytes_ = nullptr;
      if (--detail::storedTextsAlive == 0) {
        detail::releaseTextStore();
      }
    }
  }

  const char* bytes_ = nullptr;  // the length byte; null for the empty text
};

// A StoredText or none, in the room of one pointer, for a text that is
// never empty when it is there (a date macro always begins with "&"): none
// is the text without bytes, so an empty text given to it reads as none.
// Reads like std::optional; orders as std::optional does (none first).
class OptionalStoredText {
 public:
  OptionalStoredText() = default;
  OptionalStoredText& operator=(StoredText text) noexcept {
    text_ = std::move(text);
    return *this;
  }
  OptionalStoredText& operator=(const Text& text) { return *this = StoredText(text); }

  bool has_value() const { return !text_.empty(); }
  explicit operator bool() const { return has_value(); }
  // Only when there is a text.
  const StoredText& operator*() const { return text_; }
  const StoredText* operator->() const { return &text_; }

  friend bool operator==(const OptionalStoredText& a, const OptionalStoredText& b) {
    return a.text_ == b.text_;
  }
  // None (no bytes) comes before every text, as the empty text does.
  friend std::strong_ordering operator<=>(const OptionalStoredText& a,
                                          const OptionalStoredText& b) {
    return a.text_ <=> b.text_;
  }

 private:
  StoredText text_;
};

// The texts of a reader that mostly repeats the text before it (the
// occasion of one date after another): `of` gives the bytes of the last
// text it gave when they are the same, else stores the new ones. `changes`
// counts the new ones, so that what the reader works out from a text is
// worked out again only when it changed.
class RepeatedText {
 public:
  const StoredText& of(std::string_view s) {
    if (!(last_ == s)) {
      last_ = s;
      ++changes_;
    }
    return last_;
  }
  std::uint64_t changes() const { return changes_; }

 private:
  StoredText last_;
  std::uint64_t changes_ = 0;
};

// Appending to a Text, as appending its view.
inline Text& operator+=(Text& text, const StoredText& s) {
  return text += s.view();
}

}  // namespace jubilot
