// Console and file helpers shared by every phase: the fatal stop, the J/N
// prompt, paged output, the progress character, and the file tests.
//
// All output goes to the console of the platform layer (standard output);
// texts are code page 437 bytes.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/stop.h"
#include "support/text.h"

namespace jubilot {

// Writes the message as one line and ends the run with `exitCode`
// (RunStopped, caught only by the run itself).
[[noreturn]] inline void fatalError(int exitCode, std::string_view message) {
  platform::stop(exitCode, message);
}

// Writes text as it stands, or followed by a line end.
void writeText(std::string_view text);
void writeLine(std::string_view text = {});

// Waits for one key and gives its code page 437 code without echo: 0 for a
// key without a character, 13 for Enter and at the end of the input.
int readKey();

// Writes the prompt, waits for J or N in either case (other keys are
// ignored), echoes the letter in upper case without a line end and gives
// true for J. At the end of the input the answer is N.
bool askYesNo(std::string_view prompt);

// Counts one output line; with page mode on and the output on a terminal,
// at `pageLength` lines waits for a key behind the prompt line, blanks it
// out and starts a new count. Output to a pipe or a file never waits.
void pageStep(int& lineCounter, int pageLength);
// Writes the text and a line end, then makes a pageStep with the run's
// page length.
void printPagedLine(std::string_view text, int& lineCounter);

// One step of the turning progress character: backspace, then the next of
// "-", "\", "|", "/". Writes nothing when the output is no terminal.
void showProgress();
// Puts the "!" that opened a turning progress character back in its place
// (backspace, "!"); nothing when the output is no terminal, where that "!"
// stands alone.
void endProgress();

// Text rows of the screen (25 when unknown).
int screenRows();

// True when the file is there (readable or not; not a directory) / when the
// directory can be entered; errors count as false.
bool fileExists(std::string_view path);
bool directoryExists(std::string_view path);

// Replaces one randomly chosen character of the name part of the path
// (between the last "/" and the extension's dot) by a random capital letter.
// A path with an empty name part stays unchanged.
void varyFileName(Text& path);

}  // namespace jubilot
