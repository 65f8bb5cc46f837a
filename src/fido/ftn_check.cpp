#include "fido/ftn_check.h"

namespace jubilot {

void runFtnCheck() {}

}  // namespace jubilot
