// The whole run: the configure step, the main sequence with the condition
// of each phase, and the teardown.
//
// Every early end goes through fatalError (a RunStopped that runProgram
// catches); the exit code is that of the stop, 0 for a normal end, and 101
// when standard output could not be written.
#pragma once

#include <string_view>
#include <vector>

namespace jubilot {

// Runs the program with the command line and returns its exit code.
int runProgram(int argc, char** argv);

// The configure step: fills the settings from the command line, the INI
// file and the clock, prints banner, usage and summary as asked, and starts
// the report and calendar lists.
void configure(const std::vector<std::string_view>& arguments);

// The main sequence after the configure step, up to the teardown.
void runMainSequence();

}  // namespace jubilot
