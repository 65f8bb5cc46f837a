// The last line a file reader took, as its error and warning blocks show it.
//
// A reader takes hundreds of thousands of lines and shows one of them at
// most, so a line taken is only referred to (refer): the reader's source
// holds its bytes until it takes the next line or goes. Before that place
// goes the source calls keep(), which copies the line (at most 255 bytes)
// into room of its own; keep() never allocates. Assigning a text sets a
// kept line at once. Reading gives the line in either state.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "support/text.h"

namespace jubilot {

class LastLine {
 public:
  LastLine() = default;
  LastLine(const LastLine& other) { *this = other.view(); }
  LastLine& operator=(const LastLine& other) {
    if (this != &other) {
      *this = other.view();
    }
    return *this;
  }
  LastLine& operator=(std::string_view line) {
    const std::string_view kept = Text::keptPart(line);
    if (!kept.empty()) {
      std::memmove(own_, kept.data(), kept.size());
    }
    size_ = kept.size();
    referred_ = {};
    owned_ = true;
    return *this;
  }

  // The line is `line`, whose bytes stay where they are until keep().
  void refer(std::string_view line) {
    referred_ = line;
    owned_ = false;
  }
  // Copies a referred line into the room of its own.
  void keep() {
    if (!owned_) {
      *this = referred_;
    }
  }

  std::string_view view() const { return owned_ ? std::string_view(own_, size_) : referred_; }
  operator std::string_view() const { return view(); }  // NOLINT: reads as the line
  std::string str() const { return std::string(view()); }
  friend bool operator==(const LastLine& a, std::string_view b) { return a.view() == b; }

 private:
  char own_[Text::MAX_LENGTH] = {};
  std::size_t size_ = 0;
  std::string_view referred_;
  bool owned_ = true;
};

}  // namespace jubilot
