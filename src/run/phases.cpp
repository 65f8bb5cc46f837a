/*
 * Empty bodies let the main sequence call these phases without effect.
 */
#include "run/phases.h"

namespace jubilot {

void checkHistory() {}
void giveInstallNotice() {}
void importBuffer() {}
void removeRedundancies() {}
void compactDatFile() {}
void runFtnCheck() {}

}  // namespace jubilot
