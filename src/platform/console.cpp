// The terminal behind the console hooks: POSIX standard input and output.
#include "platform/console.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "platform/stop.h"
#include "support/code_page.h"

namespace jubilot::platform {
namespace {

bool localeIsUtf8() {
  static const bool utf8 = [] {
    if (std::setlocale(LC_ALL, "") == nullptr) {
      // The locale the variables name is not installed (common in
      // containers); the name itself still tells what the terminal speaks.
      return localeNameIsUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
    }
    const char* codeset = nl_langinfo(CODESET);
    const bool result = codeset != nullptr &&
                        (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
    // Everything else in the program works on bytes: keep the C rules for
    // character classes and number formats.
    std::setlocale(LC_ALL, "C");
    return result;
  }();
  return utf8;
}

// Output is collected and written in blocks; a failed write ends the run.
std::string outputBuffer;
bool outputFailed = false;
// Standard output was closed when the run started (its place holds
// /dev/null now): every write to it counts as failed.
bool outputClosed = false;

void failOutput() {
  outputBuffer.clear();
  if (!outputFailed) {
    outputFailed = true;
    throw RunStopped{101};
  }
}

void flushOutput() {
  if (outputClosed && !outputBuffer.empty()) {
    failOutput();
    return;
  }
  std::size_t done = 0;
  while (done < outputBuffer.size()) {
    const ssize_t n =
        ::write(STDOUT_FILENO, outputBuffer.data() + done, outputBuffer.size() - done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      failOutput();
      return;
    }
    done += static_cast<std::size_t>(n);
  }
  outputBuffer.clear();
}

void writeTerminal(std::string_view bytes) {
  if (outputFailed) {
    return;
  }
  if (localeIsUtf8()) {
    outputBuffer += cp437ToUtf8(bytes);
  } else {
    outputBuffer.append(bytes);
  }
  if (outputBuffer.size() >= 4096) {
    flushOutput();
  }
}

// Terminal state saved by a raw key read, so that every exit can restore it,
// and the raw state of the read, to take up again when the run is continued
// after a stop (Ctrl-Z and fg: the shell puts the terminal back to its own
// settings meanwhile).
struct termios savedTerminal;
struct termios rawTerminal;
volatile std::sig_atomic_t terminalChanged = 0;
bool inputAtEnd = false;

// One byte of standard input; -1 at the end of the input.
int readByte() {
  unsigned char c = 0;
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n == 1) {
      return c;
    }
    if (n < 0 && errno == EINTR) {
      continue;
    }
    inputAtEnd = true;
    return -1;
  }
}

bool moreInputWithin(int milliseconds) {
  struct pollfd p {};
  p.fd = STDIN_FILENO;
  p.events = POLLIN;
  return ::poll(&p, 1, milliseconds) > 0;
}

// A byte given back by the key decoder; it is the next one read.
int heldByte = -1;

KeyBytes standardInput() {
  KeyBytes in;
  in.next = [] {
    if (heldByte >= 0) {
      return std::exchange(heldByte, -1);
    }
    return readByte();
  };
  in.arrivesWithin = [](int milliseconds) {
    return heldByte >= 0 || moreInputWithin(milliseconds);
  };
  in.unread = [](int byte) { heldByte = byte; };
  return in;
}

// How long the decoder waits after an Escape for the rest of a sequence,
// and at most between two bytes of one sequence. A terminal sends a
// sequence in one piece; a key pressed by hand comes much later.
constexpr int ESCAPE_WAIT_MS = 30;
constexpr int SEQUENCE_GAP_MS = 10;

bool isContinuation(int byte) {
  return byte >= 0 && (byte & 0xC0) == 0x80;
}

// Gives back a byte that belongs to the next key.
void giveBack(const KeyBytes& in, int byte) {
  if (byte >= 0) {
    in.unread(byte);
  }
}

// The number of continuation bytes that follow a UTF-8 lead byte; -1 for a
// byte that cannot begin a character.
int continuationCount(int lead) {
  if ((lead & 0xE0) == 0xC0) {
    return 1;
  }
  if ((lead & 0xF0) == 0xE0) {
    return 2;
  }
  if ((lead & 0xF8) == 0xF0) {
    return 3;
  }
  return -1;
}

// Reads the rest of a UTF-8 character that began with `lead` and gives its
// code page 437 code, or 0 when it is broken or has none.
int utf8Key(const KeyBytes& in, int lead) {
  const int extra = continuationCount(lead);
  if (extra < 0) {
    return 0;
  }
  char32_t cp = static_cast<char32_t>(lead & (0x3F >> extra));
  for (int i = 0; i < extra; ++i) {
    const int c = in.next();
    if (!isContinuation(c)) {
      giveBack(in, c);
      return 0;
    }
    cp = (cp << 6) | static_cast<char32_t>(c & 0x3F);
  }
  const int code = cp437Code(cp);
  return code < 0 ? 0 : code;
}

// The next byte of a sequence that is still arriving; -1 when none follows.
int sequenceByte(const KeyBytes& in) {
  return in.arrivesWithin(SEQUENCE_GAP_MS) ? in.next() : -1;
}

// After "Escape [": parameter and intermediate bytes up to one final byte.
// The Linux console sends its first function keys as "Escape [ [" and a
// letter.
void skipControlSequence(const KeyBytes& in) {
  int c = sequenceByte(in);
  if (c == '[') {
    sequenceByte(in);
    return;
  }
  while (c >= 0x20 && c <= 0x3F) {
    c = sequenceByte(in);
  }
  if (c < 0x40 || c > 0x7E) {
    giveBack(in, c);
  }
}

// A key that began with Escape: Escape alone, or a whole sequence.
int escapeKey(const KeyBytes& in, bool utf8) {
  if (!in.arrivesWithin(ESCAPE_WAIT_MS)) {
    return 27;
  }
  const int c = in.next();
  if (c < 0) {
    return 27;
  }
  if (c == 27) {
    // Escape pressed twice: the second is a key of its own.
    in.unread(c);
    return 27;
  }
  if (c == '[') {
    skipControlSequence(in);
  } else if (c == 'O') {
    sequenceByte(in);
  } else if (utf8 && c >= 0x80) {
    // Alt with a letter outside ASCII: its remaining bytes.
    for (int i = continuationCount(c); i > 0; --i) {
      const int b = sequenceByte(in);
      if (!isContinuation(b)) {
        giveBack(in, b);
        break;
      }
    }
  }
  return 0;
}

int readKeyFromInput(bool terminal) {
  if (inputAtEnd && heldByte < 0) {
    return 13;
  }
  return decodeKey(standardInput(), terminal, localeIsUtf8());
}

int readTerminalKey() {
  flushOutput();
  if (::isatty(STDIN_FILENO) == 0) {
    return readKeyFromInput(false);
  }
  struct termios raw {};
  if (::tcgetattr(STDIN_FILENO, &savedTerminal) != 0) {
    return readKeyFromInput(false);
  }
  raw = savedTerminal;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  rawTerminal = raw;
  terminalChanged = 1;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  const int key = readKeyFromInput(true);
  restoreTerminal();
  return key;
}

int terminalRowCount() {
  struct winsize ws {};
  if (::isatty(STDOUT_FILENO) != 0 && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 &&
      ws.ws_row > 0) {
    return ws.ws_row;
  }
  return 25;
}

ConsoleHooks& current() {
  static ConsoleHooks hooks = terminalConsole();
  return hooks;
}

void onContinue(int) {
  if (terminalChanged != 0) {
    const int saved = errno;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &rawTerminal);
    errno = saved;
  }
}

void onSignal(int sig) {
  if (terminalChanged != 0) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
  }
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

}  // namespace

bool localeNameIsUtf8(const char* lcAll, const char* lcCtype, const char* lang) {
  const char* name = nullptr;
  for (const char* value : {lcAll, lcCtype, lang}) {
    if (value != nullptr && *value != '\0') {
      name = value;
      break;
    }
  }
  if (name == nullptr) {
    return false;
  }
  std::string folded;
  for (const char* c = name; *c != '\0'; ++c) {
    if (*c != '-') {
      folded += static_cast<char>(*c >= 'A' && *c <= 'Z' ? *c - 'A' + 'a' : *c);
    }
  }
  return folded.find(".utf8") != std::string::npos;
}

int decodeKey(const KeyBytes& in, bool terminal, bool utf8) {
  const int c = in.next();
  if (c < 0 || c == '\n' || c == '\r') {
    return 13;
  }
  if (terminal && c == 27) {
    return escapeKey(in, utf8);
  }
  if (terminal && c == 0x7F) {
    return 8;
  }
  if (utf8 && c >= 0x80) {
    return utf8Key(in, c);
  }
  return c;
}

ConsoleHooks terminalConsole() {
  ConsoleHooks hooks;
  hooks.write = writeTerminal;
  hooks.flush = flushOutput;
  hooks.readKey = readTerminalKey;
  hooks.inputEnded = [] { return inputAtEnd && heldByte < 0; };
  hooks.screenRows = terminalRowCount;
  hooks.outputIsTerminal = [] {
    static const bool terminal = ::isatty(STDOUT_FILENO) != 0;
    return terminal;
  };
  return hooks;
}

ConsoleHooks setConsole(ConsoleHooks hooks) {
  return std::exchange(current(), std::move(hooks));
}

void writeConsole(std::string_view bytes) {
  current().write(bytes);
}
void flushConsole() {
  current().flush();
}
int readConsoleKey() {
  return current().readKey();
}
bool consoleInputEnded() {
  return current().inputEnded();
}
int consoleRows() {
  return current().screenRows();
}
bool consoleIsTerminal() {
  const ConsoleHooks& hooks = current();
  return hooks.outputIsTerminal && hooks.outputIsTerminal();
}

void restoreTerminal() {
  if (terminalChanged != 0) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    terminalChanged = 0;
  }
}

void keepStandardStreamsOpen() {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
      continue;
    }
    // The lowest free number is this one: /dev/null takes it.
    const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened != fd && opened >= 0) {
      ::close(opened);
    }
    if (fd == STDOUT_FILENO) {
      outputClosed = true;
    }
  }
}

void installSignalHandlers() {
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  std::signal(SIGHUP, onSignal);
  std::signal(SIGQUIT, onSignal);
  std::signal(SIGCONT, onContinue);
  // A reader that closes our output pipe makes the write fail like a full
  // disk (exit code 101) instead of killing the run mid-way.
  std::signal(SIGPIPE, SIG_IGN);
  // A file size limit (ulimit -f) makes a write fail like a full disk,
  // instead of ending the run with half a file.
  std::signal(SIGXFSZ, SIG_IGN);
}

bool finishConsole() {
  try {
    flushOutput();
  } catch (const RunStopped&) {
    return false;
  }
  return !outputFailed;
}

}  // namespace jubilot::platform
