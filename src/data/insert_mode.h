// The four ways a record goes into a table: at the front, at the end, or
// at its place in ascending or descending order (data/insertion.h says which
// place that is). The numbers are those the settings and callers use.
#pragma once

#include <cstdint>

namespace jubilot {

enum class InsertMode : std::uint8_t { AtFront = 0, AtEnd = 1, Ascending = 2, Descending = 3 };

}  // namespace jubilot
