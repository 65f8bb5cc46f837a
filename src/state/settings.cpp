/*
 * Defines the two shared globals; assigning fresh objects restores their defaults.
 */
#include "state/settings.h"

namespace jubilot {

Settings settings;
RunState runState;

void resetSettings() {
  settings = Settings{};
  runState = RunState{};
}

}  // namespace jubilot
