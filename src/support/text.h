// Text: the one string type of Jubilot.
//
// Every text the program handles is a byte string in code page 437 of at most
// 255 bytes. `Text` keeps that rule itself: every operation that builds or
// lengthens a text keeps only its first 255 bytes, so no caller has to cut.
// Bytes are never converted; `byte(i)` gives the unsigned value for
// comparisons with code page 437 codes above 7Fh.
//
// Records store their texts as `Text` values; a `Text` owns its bytes and is
// exactly as long as its content.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace jubilot {

class Text {
 public:
  static constexpr std::size_t MAX_LENGTH = 255;
  static constexpr std::size_t npos = std::string::npos;

  Text() = default;
  Text(const char* s) : Text(std::string_view(s)) {}             // NOLINT: implicit on purpose
  Text(std::string_view s) : bytes_(s.substr(0, MAX_LENGTH)) {}  // NOLINT
  Text(const std::string& s) : Text(std::string_view(s)) {}      // NOLINT
  Text(std::size_t count, char c) : bytes_(count < MAX_LENGTH ? count : MAX_LENGTH, c) {}

  std::size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  char operator[](std::size_t i) const { return bytes_[i]; }
  char& operator[](std::size_t i) { return bytes_[i]; }
  // The code page 437 code of byte i.
  std::uint8_t byte(std::size_t i) const { return static_cast<std::uint8_t>(bytes_[i]); }
  char front() const { return bytes_.front(); }
  char back() const { return bytes_.back(); }

  std::string_view view() const { return bytes_; }
  const std::string& str() const { return bytes_; }
  const char* c_str() const { return bytes_.c_str(); }
  operator std::string_view() const { return bytes_; }  // NOLINT

  // Appending keeps the first 255 bytes of the result.
  Text& operator+=(std::string_view s);
  Text& operator+=(char c);
  Text& operator+=(const Text& t) { return *this += t.view(); }
  Text& operator+=(const char* s) { return *this += std::string_view(s); }

  // Inserts at `pos` (at most size()); the result keeps its first 255 bytes.
  void insert(std::size_t pos, std::string_view s);
  void erase(std::size_t pos, std::size_t count = npos) { bytes_.erase(pos, count); }
  void clear() { bytes_.clear(); }
  void popBack() { bytes_.pop_back(); }
  void resize(std::size_t n, char c = ' ') { bytes_.resize(n < MAX_LENGTH ? n : MAX_LENGTH, c); }

  Text substr(std::size_t pos, std::size_t count = npos) const {
    return Text(view().substr(pos, count));
  }
  std::size_t find(std::string_view s, std::size_t pos = 0) const { return bytes_.find(s, pos); }
  std::size_t find(char c, std::size_t pos = 0) const { return bytes_.find(c, pos); }
  std::size_t rfind(char c, std::size_t pos = npos) const { return bytes_.rfind(c, pos); }
  bool startsWith(std::string_view s) const { return view().substr(0, s.size()) == s; }
  bool endsWith(std::string_view s) const {
    return s.size() <= size() && view().substr(size() - s.size()) == s;
  }

  // Byte-wise order by code page 437 codes; a prefix is less than the longer text.
  friend bool operator==(const Text& a, const Text& b) { return a.bytes_ == b.bytes_; }
  friend std::strong_ordering operator<=>(const Text& a, const Text& b);
  friend bool operator==(const Text& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const Text& a, const char* b) { return a.view() == b; }

 private:
  std::string bytes_;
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
