/*
 * Both failure helpers go through stop, which writes and flushes the message before it throws, so
 * the text is out before the stack unwinds.
 */
#include "platform/stop.h"

#include <string>

#include "platform/console.h"

namespace jubilot::platform {

void stop(int exitCode, std::string_view message) {
  std::string line(message);
  line += '\n';
  writeConsole(line);
  flushConsole();
  throw RunStopped{exitCode};
}

void readFailure(std::string_view path) {
  stop(100, std::string("Fehler: Lesefehler bei ") + std::string(path));
}

void writeFailure(std::string_view path) {
  stop(101, std::string("Fehler: Schreibfehler bei ") + std::string(path));
}

}  // namespace jubilot::platform
