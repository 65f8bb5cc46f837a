// Rewriting the DAT file from the tables.
#pragma once

namespace jubilot {

void compactDatFile();

}  // namespace jubilot
