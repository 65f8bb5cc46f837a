// The whole run: configuration, main sequence and teardown.
#pragma once

namespace jubilot {

// Runs the program with the command line and returns its exit code: 0 for
// a normal end, otherwise the code of the stop that ended it.
int runProgram(int argc, char** argv);

}  // namespace jubilot
