#include "run/run.h"

#include "platform/console.h"
#include "platform/stop.h"

namespace jubilot {

int runProgram(int /*argc*/, char** /*argv*/) {
  platform::installSignalHandlers();
  int code = 0;
  try {
    platform::writeConsole("Jubilot v2.30\n");
  } catch (const platform::RunStopped& stopped) {
    code = stopped.exitCode;
  }
  platform::restoreTerminal();
  if (!platform::finishConsole() && code == 0) {
    code = 101;
  }
  return code;
}

}  // namespace jubilot
