#include "support/text.h"

#include <algorithm>
#include <compare>

namespace jubilot {

std::string concat(std::initializer_list<std::string_view> parts) {
  std::string result;
  for (const std::string_view part : parts) {
    result += part;
  }
  return result;
}

Text& Text::operator+=(std::string_view s) {
  const std::size_t room = MAX_LENGTH - bytes_.size();
  bytes_.append(s.substr(0, std::min(room, s.size())));
  return *this;
}

Text& Text::operator+=(char c) {
  if (bytes_.size() < MAX_LENGTH) {
    bytes_.push_back(c);
  }
  return *this;
}

void Text::insert(std::size_t pos, std::string_view s) {
  bytes_.insert(pos, s);
  if (bytes_.size() > MAX_LENGTH) {
    bytes_.resize(MAX_LENGTH);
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
