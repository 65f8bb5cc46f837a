// The one way the program ends early.
//
// `stop` writes its message as one line to the console and throws
// RunStopped, which only main catches; on the way out destructors restore
// the terminal and close files. Exit codes are those of the run's table
// (0-18) and 100 (read error) and 101 (write error) of the platform layer.
#pragma once

#include <string_view>

namespace jubilot::platform {

struct RunStopped {
  int exitCode;
};

// Writes `message` and a line end to the console, flushes, and throws
// RunStopped{exitCode}. An empty message still writes its line end.
[[noreturn]] void stop(int exitCode, std::string_view message);

// Stops with exit code 100 and "Fehler: Lesefehler bei " + path.
[[noreturn]] void readFailure(std::string_view path);

// Stops with exit code 101 and "Fehler: Schreibfehler bei " + path.
[[noreturn]] void writeFailure(std::string_view path);

}  // namespace jubilot::platform
