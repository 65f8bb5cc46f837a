// Reading XPOINT2.CFG.
#include "output/crosspoint_config.h"

#include "platform/paths.h"
#include "platform/reading.h"
#include "support/strings.h"

namespace jubilot {

// A key with nothing behind it sets an empty name, which differs from the unset value of a key
// that never occurs.
CrossPointDefaults parseCrossPointConfig(const std::vector<Text>& lines) {
  static constexpr std::string_view BOX_KEY = "DEFAULTBOX=";
  static constexpr std::string_view FIDO_BOX_KEY = "DEFAULTFIDOBOX=";
  CrossPointDefaults defaults;
  for (const Text& line : lines) {
    Text upper = line;
    trimBlanks(upper);
    upperCase(upper);
    // Neither key is a prefix of the other, so the order of the two tests does not matter.
    if (upper.startsWith(BOX_KEY)) {
      defaults.defaultBox = upper.substr(BOX_KEY.size());
    } else if (upper.startsWith(FIDO_BOX_KEY)) {
      defaults.defaultFidoBox = upper.substr(FIDO_BOX_KEY.size());
    }
  }
  return defaults;
}

std::optional<CrossPointDefaults> readCrossPointConfig(std::string_view path) {
  std::vector<Text> lines;
  // A missing file ends the test here, before any read is tried.
  if (!platform::fileExists(path) ||
      platform::readTextLines(path, lines) != platform::ReadStatus::Ok) {
    return std::nullopt;
  }
  return parseCrossPointConfig(lines);
}

}  // namespace jubilot
