// The banner lines: the program's name, version and maintainer
// (BANNER_LINE_1), the freeware and contact line (BANNER_LINE_2) and the
// empty line after them (state/identity.h holds the texts).
//
// They are built here alone, so that every place that shows them shows the
// same bytes: the console at the start of a run (after an empty line), and
// the head of the report, the calendar and both installation mails.
#pragma once

#include "data/records.h"

namespace jubilot {

// Appends the two banner lines and an empty line to `list`. Ends the run
// with exit code 6 when memory runs out (appendLineOrStop).
void appendBannerLines(TextList& list);

// Writes an empty line, the two banner lines and an empty line to the
// console.
void printBannerLines();

}  // namespace jubilot
