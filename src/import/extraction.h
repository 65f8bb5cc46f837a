// Importing birthdays and name days from a received mail buffer.
#pragma once

namespace jubilot {

void importBuffer();

}  // namespace jubilot
