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

namespace jubilot::platform {
namespace {

constexpr char16_t CP437_HIGH[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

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
  const int code = unicodeToCp437(cp);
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

std::string cp437ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x80) {
      out += ch;
      continue;
    }
    const char32_t cp = CP437_HIGH[b - 0x80];
    if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

int unicodeToCp437(char32_t c) {
  if (c < 0x80) {
    return static_cast<int>(c);
  }
  for (int i = 0; i < 128; ++i) {
    if (CP437_HIGH[i] == c) {
      return 0x80 + i;
    }
  }
  return -1;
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
