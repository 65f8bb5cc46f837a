// The phases of the main sequence that are not built yet. Each is an empty
// function with the name of the phase; the run calls them under their
// conditions so that the sequence is complete. As the phases are built,
// they move into their own modules and leave this file.
#pragma once

namespace jubilot {

void checkHistory();
// Reads the log; `atFront` puts each entry at the front of the table (the
// first reading), otherwise entries stay in file order. True when the log
// file was there.
bool readLog(bool atFront);
void giveInstallNotice();
void importBuffer();
void removeRedundancies();
void compactDatFile();
void runGeneration();
void cutLog();
void writeReportMail();
void writeCalendarMail();
void runFtnCheck();

}  // namespace jubilot
