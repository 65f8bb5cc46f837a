// Lines of the birthday lists the import reads (import/list_entry.h),
// built column by column as the lists' senders write them.
#pragma once

#include <cstddef>
#include <string>

namespace jubilot::testing {

inline std::string pad(const std::string& text, std::size_t width, char fill = ' ') {
  std::string out = text;
  out.resize(width > text.size() ? width : text.size(), fill);
  return out;
}

// A K.A.L.I. line: the marks, the name in a column of 28, then age, date
// and address, filled to 76 characters, and ")" as the 77th.
inline std::string kaliDotted(const std::string& front, const std::string& rest,
                              const std::string& close = ")") {
  return pad(pad(front, 28) + rest, 76) + close;
}

// A Kali line: the name in a column of 38, the address in one of 20, the
// age, two blanks and the date.
inline std::string kaliDash(const std::string& name, const std::string& address,
                            const std::string& age, const std::string& date) {
  return pad(name, 38) + pad(address, 20) + age + "  " + date;
}

// A Flirty line: the name in a column of `nameWidth`, a rule, the address
// in a column of 18, a rule and a blank, the date.
inline std::string flirty(const std::string& name, const std::string& address,
                          const std::string& date, std::size_t nameWidth = 36) {
  return pad(name, nameWidth) + "\xB3" + pad(address, 18) + "\xB3 " + date;
}

}  // namespace jubilot::testing
