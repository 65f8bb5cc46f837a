#include "data/redundancy.h"

namespace jubilot {

void removeRedundancies() {}

}  // namespace jubilot
