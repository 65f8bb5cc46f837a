// The command line: switches into settings, and the usage text.
//
// parseCommandLine stops the run on the first bad argument, before anything
// is printed or read:
//   14  "Fehler: ungültige Option: " + argument, or
//       "Fehler: ungültiger Schalter: /" + switch
//   15  "Fehler: /ADD: Parameterformat falsch", "Fehler: /D: ...", "/L: ...",
//       "/VCF: ..." or "/ICS: ..." (without ":" or a path)
#pragma once

#include <string_view>
#include <vector>

#include "support/text.h"

namespace jubilot {

// The GNU forms beside the DOS switches, written exactly so: "--help"
// (banner and usage text, as /H, but reading no file) and "--version" (the
// line "Jubilot v2.30"); either ends the run with exit code 0.
enum class LongRequest { None, Help, Version };

// What the command line said beyond the settings: whether /D: and /L: were
// given, so that the INI file's day counts are ignored, and a GNU request.
struct CommandLineFlags {
  bool daysGiven = false;
  bool logDaysGiven = false;
  LongRequest request = LongRequest::None;
};

// Walks the arguments (without the program name) first to last and sets the
// fields of `settings`. A "--help" or "--version" ends the walk: arguments
// after it are not looked at, those before it have been checked.
CommandLineFlags parseCommandLine(const std::vector<std::string_view>& arguments);

// Writes the usage text paged (page mode on while it is written); with
// `withMoreSwitches` (--help) the switches beyond it follow.
void printUsage(bool withMoreSwitches = false);

}  // namespace jubilot
