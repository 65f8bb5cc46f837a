// Removing redundant servers, addresses and date entries from the tables.
#pragma once

namespace jubilot {

void removeRedundancies();

}  // namespace jubilot
