#include "output/generation.h"

namespace jubilot {

void runGeneration() {}
void writeReportMail() {}
void writeCalendarMail() {}

}  // namespace jubilot
