#include "run/phases.h"

namespace jubilot {

void checkHistory() {}
bool readLog(bool /*atFront*/) { return false; }
void giveInstallNotice() {}
void importBuffer() {}
void removeRedundancies() {}
void compactDatFile() {}
void runGeneration() {}
void cutLog() {}
void writeReportMail() {}
void writeCalendarMail() {}
void runFtnCheck() {}

}  // namespace jubilot
