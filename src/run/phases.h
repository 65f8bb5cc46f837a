// The phases of the main sequence that are not built yet. Each is an empty
// function with the name of the phase; the run calls them under their
// conditions so that the sequence is complete. As the phases are built,
// they move into their own modules and leave this file.
#pragma once

namespace jubilot {

void checkHistory();
void giveInstallNotice();
void importBuffer();
void removeRedundancies();
void compactDatFile();
void runFtnCheck();

}  // namespace jubilot
