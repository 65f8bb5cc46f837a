#include "data/compaction.h"

namespace jubilot {

void compactDatFile() {}

}  // namespace jubilot
