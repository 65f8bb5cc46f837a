#include "import/extraction.h"

namespace jubilot {

void importBuffer() {}

}  // namespace jubilot
