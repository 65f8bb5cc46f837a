// The texts of a text list, for comparing it with the lines a test expects.
#pragma once

#include <string>
#include <vector>

#include "data/records.h"

namespace jubilot::testing {

inline std::vector<std::string> linesOf(const TextList& list) {
  std::vector<std::string> lines;
  for (const TextLine& line : list) {
    lines.push_back(line.text.str());
  }
  return lines;
}

}  // namespace jubilot::testing
