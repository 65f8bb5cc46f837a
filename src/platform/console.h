// The console: standard output for every message, standard input for keys.
//
// All program text is code page 437. The default console converts bytes
// 80h-FFh to UTF-8 when the locale's character set is UTF-8 and decodes
// UTF-8 keys back; otherwise bytes pass unchanged. A line end is LF.
//
// The console is one replaceable set of hooks, so that tests can script the
// keys and capture the output without touching the terminal. Everything
// outside this folder reaches the console only through the functions below.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace jubilot::platform {

struct ConsoleHooks {
  // Writes code page 437 bytes (may buffer).
  std::function<void(std::string_view)> write;
  // Pushes buffered output out.
  std::function<void()> flush;
  // One key without echo: its code page 437 code, 0 for a key without a
  // character, 13 for Enter and at the end of the input.
  std::function<int()> readKey;
  // True when the end of the key input has been reached.
  std::function<bool()> inputEnded;
  // Text rows of the screen; 25 when unknown.
  std::function<int()> screenRows;
  // True when a person watches the output: standard output is a terminal.
  // Paging and the progress indicator are for that person only.
  std::function<bool()> outputIsTerminal;
};

// The hooks of the real terminal.
ConsoleHooks terminalConsole();

// Replaces the current hooks and returns the previous ones.
ConsoleHooks setConsole(ConsoleHooks hooks);

void writeConsole(std::string_view bytes);
void flushConsole();
int readConsoleKey();
bool consoleInputEnded();
int consoleRows();
// The outputIsTerminal hook; false when the hooks have none.
bool consoleIsTerminal();

// Where the bytes of one key press come from. `next` waits for the next
// byte (-1 at the end of the input); `arrivesWithin` tells whether a byte is
// waiting or arrives within the given milliseconds; `unread` gives one byte
// back, to be the next one read.
struct KeyBytes {
  std::function<int()> next;
  std::function<bool(int)> arrivesWithin;
  std::function<void(int)> unread;
};

// Reads the bytes of one key and gives its code page 437 code. Enter (CR or
// LF) and the end of the input give 13. From a terminal, a key that sends an
// escape sequence (cursor and function keys, Alt with a key) gives 0 and
// takes only the bytes of its own sequence, so keys typed after it stay
// keys; Escape alone gives 27, and the Backspace key (DEL, 7Fh) gives 8.
// When `utf8`, a UTF-8 character gives its code page 437 code, 0 when it has
// none; otherwise bytes stand for themselves.
int decodeKey(const KeyBytes& in, bool terminal, bool utf8);

// Whether the locale named by the variables LC_ALL, LC_CTYPE and LANG (the
// first one set and not empty) has the character set UTF-8 ("de_DE.UTF-8",
// "C.utf8"); for a machine where that locale cannot be set.
bool localeNameIsUtf8(const char* lcAll, const char* lcCtype, const char* lang);


// Puts back the terminal's settings if a raw key read changed them, and
// arranges that SIGINT, SIGQUIT, SIGTERM and SIGHUP do the same before the
// program ends. A closed output pipe is a failed write, not a signal.
void restoreTerminal();
void installSignalHandlers();

// Gives standard input, output and error that were closed when the program
// started /dev/null in their place, so that no file the run opens takes
// their numbers and console text never lands in it. A closed standard
// output counts as failed: the first text the run writes to the console
// ends it with exit code 101, as a failed write does.
void keepStandardStreamsOpen();

// Flushes standard output at the end of the run; false when that failed.
bool finishConsole();

}  // namespace jubilot::platform
