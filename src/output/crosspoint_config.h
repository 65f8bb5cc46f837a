// CrossPoint's own configuration file XPOINT2.CFG, read for its two default
// boxes.
//
// Every line is trimmed of blanks and tabs and upper-cased (a-z and the
// umlauts) before it is looked at. "DEFAULTBOX=" names the default box,
// "DEFAULTFIDOBOX=" the default FidoNet box; the name is the rest of the
// line as it stands after that (a blank right after "=" stays part of it).
// Every other line is ignored; when a key occurs twice, the last line wins.
// The file is only read, never written. Nothing here ends the run except a
// read error of the platform layer (exit code 100).
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "support/text.h"

namespace jubilot {

// The default box names as the file gives them (upper-case); none when
// the key does not occur.
struct CrossPointDefaults {
  std::optional<Text> defaultBox;
  std::optional<Text> defaultFidoBox;
};

// Takes the default box names from the lines of the file.
CrossPointDefaults parseCrossPointConfig(const std::vector<Text>& lines);

// Reads the file at `path`; none when it does not exist (or cannot be
// opened). A read error after opening stops the run with exit code 100.
std::optional<CrossPointDefaults> readCrossPointConfig(std::string_view path);

}  // namespace jubilot
