#include "output/history.h"

namespace jubilot {

void checkHistory() {}
void giveInstallNotice() {}

}  // namespace jubilot
