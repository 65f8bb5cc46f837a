/*
 * Builds the console helpers on the platform layer: plain writes pass straight through, while the
 * prompt, the paging and the progress character add flushes and terminal checks. printPagedLine
 * writes and then calls pageStep, which counts in the caller's variable, so separate listings can
 * keep separate counts. The place in the progress cycle is shared by the whole run.
 */
#include "support/console.h"

#include "platform/console.h"
#include "platform/paths.h"
#include "platform/system.h"
#include "state/settings.h"
#include "support/strings.h"

namespace jubilot {
namespace {

// The literal is split after \x81 because a hex escape takes in the hex digits that follow it, and
// the "c" would be one.
constexpr std::string_view PAGE_PROMPT = "--- Weiter --- Bitte die Any-Key-Taste dr\x81" "cken ... :-)";
constexpr std::string_view PROGRESS_CHARS = "-\\|/";
unsigned progressCounter = 0;

}  // namespace

void writeText(std::string_view text) { platform::writeConsole(text); }

void writeLine(std::string_view text) {
  platform::writeConsole(text);
  platform::writeConsole("\n");
}

int readKey() { return platform::readConsoleKey(); }

bool askYesNo(std::string_view prompt) {
  platform::writeConsole(prompt);
  platform::flushConsole();
  char answer = 'N';
  for (;;) {
    // Asked before each read: at the end of the input readKey gives 13, which is no answer, so the
    // loop would not end.
    if (platform::consoleInputEnded()) {
      break;
    }
    const char key = upperChar(static_cast<char>(readKey()));
    if (key == 'J' || key == 'N') {
      answer = key;
      break;
    }
  }
  platform::writeConsole(std::string_view(&answer, 1));
  platform::flushConsole();
  return answer == 'J';
}

void pageStep(int& lineCounter, int pageLength) {
  ++lineCounter;
  if (settings.pageMode && lineCounter >= pageLength && platform::consoleIsTerminal()) {
    platform::writeConsole(PAGE_PROMPT);
    platform::flushConsole();
    readKey();
    platform::writeConsole("\r");
    // One blank for each byte of the prompt, so nothing of it stays visible.
    platform::writeConsole(std::string(PAGE_PROMPT.size(), ' '));
    platform::writeConsole("\r");
    lineCounter = 0;
  }
}

void printPagedLine(std::string_view text, int& lineCounter) {
  writeLine(text);
  pageStep(lineCounter, settings.pageLength);
}

void showProgress() {
  if (!platform::consoleIsTerminal()) {
    return;
  }
  const char step[2] = {'\b', PROGRESS_CHARS[progressCounter]};
  platform::writeConsole(std::string_view(step, 2));
  platform::flushConsole();
  progressCounter = (progressCounter + 1) % 4;
}

void endProgress() {
  if (platform::consoleIsTerminal()) {
    platform::writeConsole("\b!");
  }
}

int screenRows() { return platform::consoleRows(); }

bool fileExists(std::string_view path) { return platform::fileExists(path); }
bool directoryExists(std::string_view path) { return platform::directoryExists(path); }

void varyFileName(Text& path) {
  const auto [nameStart, dot] = splitFileName(path.view());
  // For "/xp/.msg" both are 4: there is no character to replace, and randomBelow would get a range
  // of 0.
  if (dot == nameStart) {
    return;
  }
  const std::size_t pos = nameStart + platform::randomBelow(static_cast<unsigned>(dot - nameStart));
  path[pos] = static_cast<char>('A' + platform::randomBelow(26));
}

}  // namespace jubilot
