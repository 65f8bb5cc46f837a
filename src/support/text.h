// Text: the one string type of Jubilot.
//
// Every text the program handles is a byte string in code page 437 of at most
// 255 bytes. `Text` keeps that rule itself: every operation that builds or
// lengthens a text keeps only its first 255 bytes, so no caller has to cut.
// Bytes are never converted; `byte(i)` gives the unsigned value for
// comparisons with code page 437 codes above 7Fh.
//
// Records store their texts as `Text` values; a `Text` owns its bytes and is
// exactly as long as its content. A text of up to INLINE_LENGTH bytes (most
// names, occasions, keys and lines) lives inside the 32-byte object itself,
// so building, copying and freeing it never touches the heap; a longer one
// keeps its bytes in one heap block of a capacity rounded up to 32 bytes.
// `view()` and `c_str()` stay valid until the text is changed or destroyed.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

namespace jubilot {

class Text {
 public:
  static constexpr std::size_t MAX_LENGTH = 255;
  static constexpr std::size_t INLINE_LENGTH = 30;
  static constexpr std::size_t npos = std::string::npos;
  // The part of the bytes that a Text of them keeps: the first 255.
  static std::string_view keptPart(std::string_view s) { return s.substr(0, MAX_LENGTH); }

  Text() { small_[0] = '\0'; }
  Text(const char* s) : Text(std::string_view(s)) {}  // NOLINT: implicit on purpose
  Text(std::string_view s) {                          // NOLINT
    if (s.size() <= INLINE_LENGTH) {
      if (!s.empty()) {
        std::memcpy(small_, s.data(), s.size());
      }
      small_[s.size()] = '\0';
      size_ = static_cast<std::uint8_t>(s.size());
      return;
    }
    small_[0] = '\0';
    assign(s.data(), keptPart(s).size());
  }
  Text(const std::string& s) : Text(std::string_view(s)) {}  // NOLINT
  Text(std::size_t count, char c);
  Text(const Text& other) {
    if (!other.onHeap()) {
      std::memcpy(small_, other.small_, sizeof small_);
      size_ = other.size_;
      return;
    }
    small_[0] = '\0';
    assign(other.data(), other.size_);
  }
  Text(Text&& other) noexcept {
    std::memcpy(small_, other.small_, sizeof small_);
    size_ = other.size_;
    other.size_ = 0;
    other.small_[0] = '\0';
  }
  Text& operator=(const Text& other) {
    if (!onHeap() && !other.onHeap()) {
      std::memcpy(small_, other.small_, sizeof small_);
      size_ = other.size_;
    } else if (this != &other) {
      assign(other.data(), other.size_);
    }
    return *this;
  }
  // Assigning bytes keeps a heap block that fits them, so that a text that
  // is given one line after another allocates once.
  Text& operator=(std::string_view s) {
    assign(s.data(), keptPart(s).size());
    return *this;
  }
  Text& operator=(const char* s) { return *this = std::string_view(s); }
  Text& operator=(const std::string& s) { return *this = std::string_view(s); }
  Text& operator=(Text&& other) noexcept {
    if (this != &other) {
      if (onHeap()) {
        release();
      }
      std::memcpy(small_, other.small_, sizeof small_);
      size_ = other.size_;
      other.size_ = 0;
      other.small_[0] = '\0';
    }
    return *this;
  }
  ~Text() {
    if (onHeap()) {
      release();
    }
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  char operator[](std::size_t i) const { return data()[i]; }
  char& operator[](std::size_t i) { return data()[i]; }
  // The code page 437 code of byte i.
  std::uint8_t byte(std::size_t i) const { return static_cast<std::uint8_t>(data()[i]); }
  char front() const { return data()[0]; }
  char back() const { return data()[size_ - 1]; }

  std::string_view view() const { return std::string_view(data(), size_); }
  std::string str() const { return std::string(view()); }
  const char* c_str() const { return data(); }
  operator std::string_view() const { return view(); }  // NOLINT

  // Appending keeps the first 255 bytes of the result.
  Text& operator+=(std::string_view s) {
    if (s.empty()) {
      return *this;
    }
    if (size_ + s.size() <= INLINE_LENGTH) {
      // Stays inside the object; memmove, since s may be a part of it.
      std::memmove(small_ + size_, s.data(), s.size());
      size_ = static_cast<std::uint8_t>(size_ + s.size());
      small_[size_] = '\0';
      return *this;
    }
    return appendLong(s);
  }
  Text& operator+=(char c) {
    if (size_ < INLINE_LENGTH) {
      small_[size_] = c;
      ++size_;
      small_[size_] = '\0';
      return *this;
    }
    return appendLong(std::string_view(&c, 1));
  }
  Text& operator+=(const Text& t) { return *this += t.view(); }
  Text& operator+=(const char* s) { return *this += std::string_view(s); }

  // Inserts at `pos` (at most size()); the result keeps its first 255 bytes.
  void insert(std::size_t pos, std::string_view s);
  void erase(std::size_t pos, std::size_t count = npos);
  void clear() {
    if (onHeap()) {
      setSize(0);
    } else {
      size_ = 0;
      small_[0] = '\0';
    }
  }
  void popBack() { setSize(size_ - 1u); }
  void resize(std::size_t n, char c = ' ');

  Text substr(std::size_t pos, std::size_t count = npos) const {
    return Text(view().substr(pos, count));
  }
  std::size_t find(std::string_view s, std::size_t pos = 0) const { return view().find(s, pos); }
  std::size_t find(char c, std::size_t pos = 0) const { return view().find(c, pos); }
  std::size_t rfind(char c, std::size_t pos = npos) const { return view().rfind(c, pos); }
  bool startsWith(std::string_view s) const { return view().substr(0, s.size()) == s; }
  bool endsWith(std::string_view s) const {
    return s.size() <= size() && view().substr(size() - s.size()) == s;
  }

  // Byte-wise order by code page 437 codes; a prefix is less than the longer text.
  friend bool operator==(const Text& a, const Text& b) { return a.view() == b.view(); }
  friend std::strong_ordering operator<=>(const Text& a, const Text& b);
  friend bool operator==(const Text& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const Text& a, const char* b) { return a.view() == b; }

 private:
  bool onHeap() const { return size_ > INLINE_LENGTH; }
  char* heap() const {
    char* block = nullptr;
    std::memcpy(&block, small_, sizeof block);
    return block;
  }
  char* data() { return onHeap() ? heap() : small_; }
  const char* data() const { return onHeap() ? heap() : small_; }
  // Frees the heap block, if any; the object is then unusable until
  // assign or setSize give it a size again.
  void release() noexcept;
  // Makes the text `n` bytes long (n at most MAX_LENGTH): the first
  // min(size(), n) bytes stay, the rest is undefined until written.
  void setSize(std::size_t n);
  // operator+= for a result beyond INLINE_LENGTH.
  Text& appendLong(std::string_view s);
  // Replaces the content with the n bytes at s (n at most MAX_LENGTH); s may
  // point into this text.
  void assign(const char* s, std::size_t n);

  // The bytes and a closing NUL, or on the heap the block's address.
  alignas(char*) char small_[INLINE_LENGTH + 1];
  std::uint8_t size_ = 0;
};

// Paths of this machine (up to 4095 bytes) and the messages that name them
// are no texts of the program's files: they are kept whole as std::string.
// `concat` joins such pieces.
std::string concat(std::initializer_list<std::string_view> parts);

// Concatenation; the result keeps its first 255 bytes.
Text operator+(const Text& a, std::string_view b);
Text operator+(const Text& a, const Text& b);
Text operator+(const Text& a, const char* b);
Text operator+(const Text& a, char c);
Text operator+(std::string_view a, const Text& b);
Text operator+(const char* a, const Text& b);

}  // namespace jubilot
