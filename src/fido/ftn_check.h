// Checking FidoNet addresses against CrossPoint's nodelist.
#pragma once

namespace jubilot {

void runFtnCheck();

}  // namespace jubilot
