/*
 * Both functions walk one constant table, so a line added to it reaches the lists and the console
 * alike.
 */
#include "compose/banner_lines.h"

#include <string_view>

#include "data/tables.h"
#include "state/identity.h"
#include "support/console.h"

namespace jubilot {
namespace {

constexpr std::string_view BANNER_LINES[] = {BANNER_LINE_1, BANNER_LINE_2, ""};

}  // namespace

void appendBannerLines(TextList& list) {
  for (const std::string_view line : BANNER_LINES) {
    appendLineOrStop(list, line);
  }
}

void printBannerLines() {
  // The console alone gets this leading empty line.
  writeLine();
  for (const std::string_view line : BANNER_LINES) {
    writeLine(line);
  }
}

}  // namespace jubilot
