// The rest of the host: program directory, environment, system name and the
// pseudo-random generator.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace jubilot::platform {

// The program directory, ending in "/": the one that the variable
// JUBILOT_DIR names when it is set and not empty ("/" appended when
// missing); otherwise the directory of the running executable, unless that
// holds no file `iniName` (found without regard to case) and
// userConfigDir() does, which makes an installed program find a user's
// files without settings. When neither holds one, the executable's.
std::string programDir(std::string_view iniName);

// Where a user keeps the program's files: $XDG_CONFIG_HOME/jubilot/, or
// $HOME/.config/jubilot/ when XDG_CONFIG_HOME is unset or empty; empty
// when HOME is not known either.
std::string userConfigDir();

// The value of an environment variable, or nullopt when it is not set.
std::optional<std::string> environmentVariable(const char* name);

// The kernel's name and release as "Linux v6.1": the release is cut before
// its second ".".
std::string hostSystemName();

// Seeds the generator from the time of day; called once at start.
void seedRandom();
// A number drawn uniformly from 0..n-1 (n at least 1).
unsigned randomBelow(unsigned n);

}  // namespace jubilot::platform
