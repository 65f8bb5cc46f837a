// The history file and the notice of a new installation.
#pragma once

namespace jubilot {

void checkHistory();
void giveInstallNotice();

}  // namespace jubilot
