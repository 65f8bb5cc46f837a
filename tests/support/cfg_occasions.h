// The occasions table as a CFG file with one block for each name leaves it:
// the name upper-cased, a description, an empty template. For tests of the
// DAT reader, which warns of every date whose occasion is not there.
#pragma once

#include <initializer_list>
#include <string_view>
#include <vector>

#include "data/records.h"
#include "data/tables.h"
#include "support/strings.h"

namespace jubilot::testing {

inline void setOccasions(const std::vector<std::string_view>& names) {
  freeOccasions();
  for (std::string_view name : names) {
    occasions.push_front(newOccasion(upperCopy(name), "Betreff"));
  }
}

inline void setOccasions(std::initializer_list<std::string_view> names) {
  setOccasions(std::vector<std::string_view>(names));
}

}  // namespace jubilot::testing
