// The line reader shared by the program's own text files (CFG, DAT, log,
// signature): significant lines, template lines, fields split off the front
// of a line, the end test, the error and warning blocks, and the text macros
// of the DAT file.
//
// An open file is a LineSource: the lines of the file read at once, and the
// index of the next line to take. Parsers work on it the same way whether
// the lines came from disk or were put there by a test. A large file (the
// DAT file, the log) can instead be read as a stream (openLineStream): each
// line is then read when it is taken, and made a Text only if the reader
// asks for one.
//
// Every physical line taken by readDataLine or readTemplateLine adds 1 to
// runState.lineNumber and is kept, trimmed as that reader trims it, in
// runState.lastLineText (referred to while the source holds its bytes; copied
// before a stream reads on and when the source is opened again, closed,
// moved or goes); comment and blank lines count too.
// Each file reader sets runState.lineNumber to 0 before its first line.
//
// lineError and withLineMemoryGuard end the run (platform::RunStopped) with
// the exit code the caller gives, 6 for the memory guard. openRequiredLines
// ends it with exit code 100 when the file is not there to be read.
#pragma once

#include <cstddef>
#include <deque>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "data/tables.h"
#include "platform/reading.h"
#include "support/strings.h"
#include "support/text.h"

namespace jubilot {

// Keeps runState.lastLineText (which refers to a line of the source that
// took it last) when its source is moved or goes.
struct LastLineKeeper {
  LastLineKeeper() = default;
  LastLineKeeper(LastLineKeeper&&) noexcept { keepLastLine(); }
  LastLineKeeper& operator=(LastLineKeeper&&) noexcept {
    keepLastLine();
    return *this;
  }
  ~LastLineKeeper() { keepLastLine(); }
  static void keepLastLine() noexcept;
};

// What the lines taken from a file say of its encoding: whether they held
// UTF-8 sequences of more than one byte, and whether they held a byte
// above 7Fh that is not part of a well-formed one. Lines are looked at only
// while `watched` (watchEncoding) and no such byte has been seen.
struct Utf8Evidence {
  bool watched = false;
  bool sequences = false;
  bool invalid = false;
};

struct LineSource {
  std::vector<Text> lines;
  std::size_t next = 0;  // index of the next line to take from `lines`
  // Used instead of `lines` when `streamed` is set.
  platform::TextFileStream stream = {};
  bool streamed = false;
  Utf8Evidence encoding = {};
  // Last, so that it is given up before the lines are.
  LastLineKeeper keeper = {};
};

// True when every line has been taken.
inline bool atEnd(const LineSource& source) {
  return source.streamed ? source.stream.atEnd() : source.next >= source.lines.size();
}

// Reads the text file into `source` (lines as the platform reads them:
// CR LF or LF, Ctrl-Z ends the file, 255 bytes at most); NotFound leaves it
// empty.
platform::ReadStatus openLines(std::string_view path, LineSource& source);
// The same, reading the file as its lines are taken.
platform::ReadStatus openLineStream(std::string_view path, LineSource& source);
// The same for a file whose existence was checked before: a file that is
// not there any more stops the run with exit code 100 and
// "Fehler: Lesefehler bei " + path.
LineSource openRequiredLines(std::string_view path);
// Drops the lines; the source is then at its end.
void closeLines(LineSource& source);

// The next significant line: physical lines are taken until one is neither
// empty after trimming both ends nor begins with "#" then; it is returned
// trimmed. At the end of the file the result is empty.
Text readDataLine(LineSource& source);

// The same as readDataLine, giving a view of the line in the source instead
// of a copy: valid until the next line is taken or the source is closed. The line is counted and
// kept as the last line read just as readDataLine does.
std::string_view readDataLineView(LineSource& source);

// The next template line: physical lines are trimmed at the right end only;
// a line with "#" in the first column is skipped, any other line (an empty
// one too) is the result. Gives false, with `line` empty, when the file
// ended before such a line.
bool readTemplateLine(LineSource& source, Text& line);
// The same, giving the line; empty at the end of the file as well.
Text readTemplateLine(LineSource& source);

// Splits the next field off `rest`. An empty rest is first refilled with
// readDataLine (so a record goes on over the next significant line); when
// that is empty too the field is empty. With the separator in the rest, the
// field is the text before it and the rest keeps the separator and what
// follows, trimmed at both ends; without it, the field is the whole rest
// and the rest becomes empty. The field is returned trimmed.
Text nextField(Text& rest, LineSource& source, char separator);

// The rest of a record as a view instead of a Text of its own: of the
// current line of the source, or of a copy that a text macro changed. It is
// taken apart by the rules of nextField on a Text rest, without copying the
// line or moving the bytes behind each field, so the DAT file, the largest
// file a user writes, is split in place. Views given by view() and
// nextField stay valid until the next line is taken from the source (by
// nextField on an empty rest, or by the caller); a macro applied to the rest
// leaves them valid. A caller keeps a field past that by copying it.
class FieldRest {
 public:
  std::string_view view() const { return rest_; }
  bool empty() const { return rest_.empty(); }
  void clear() { rest_ = {}; }
  // The rest becomes the line just taken from the source.
  void setLine(std::string_view line) {
    rest_ = line;
    forgetSubstitutions();
  }
  // Removes the first byte (the separator of the field before); an empty
  // rest stays empty.
  void dropFirst() {
    if (!rest_.empty()) {
      rest_.remove_prefix(1);
    }
  }
  // True when the rest begins with the separator, which is then removed.
  bool takeSeparator(char separator) {
    if (rest_.empty() || rest_.front() != separator) {
      return false;
    }
    rest_.remove_prefix(1);
    return true;
  }
  void trim() { rest_ = trimmedView(rest_); }
  // applyMacro on the rest; with no macro named in it, the rest stays the
  // view it was.
  void applyMacro() {
    if (!rest_.empty() && !macros.empty()) {
      substitute();
    }
  }
  // nextField on this rest; the field is a view.
  std::string_view nextField(LineSource& source, char separator) {
    if (rest_.empty()) {
      setLine(readDataLineView(source));
    }
    const std::size_t at = rest_.find(separator);
    const std::string_view field = rest_.substr(0, at);
    rest_ = at == std::string_view::npos ? std::string_view() : trimmedView(rest_.substr(at));
    return trimmedView(field);
  }

 private:
  void substitute();
  void forgetSubstitutions() {
    if (!substituted_.empty()) {
      substituted_.clear();
    }
  }
  std::string_view rest_;
  // The rests that macros made from the current line, each kept while
  // views of it may be held.
  std::deque<Text> substituted_;
};

// For readers whose records are fields in a fixed order: nextField up to a
// separator that must follow the field (it is taken as well), and the last
// field of a record, which only a comment ("#" and what follows) may
// follow. Anything else stops the run through lineError with exit code 4
// and `syntaxError`.
Text fieldBefore(Text& rest, LineSource& source, char separator, std::string_view syntaxError);
Text lastField(Text& rest, LineSource& source, std::string_view syntaxError);

// True when the file is at its end and the rest is empty.
bool isFinished(const LineSource& source, const Text& rest);

// Whether the error block begins with two empty lines (the DAT file and its
// date macros want them; the CFG, log and signature readers do not).
enum class ErrorLead { Plain, EmptyLines };

// Closes the source, writes the error block ("Fehler in Zeile N:", the last
// line read, an empty line, optionally led by two empty lines) and ends the
// run with `exitCode` and `message` as its last line.
[[noreturn]] void lineError(LineSource& source, int exitCode, std::string_view message,
                            ErrorLead lead = ErrorLead::Plain);

// Writes the warning block ("Warnung in Zeile N:", the last line read and
// the message between empty lines). When the report is on, the same block
// goes into the report list and runState.reportEvents goes up by 1. The run
// goes on.
void lineWarning(std::string_view message);

// From now on the lines taken from the source are looked at for
// looksLikeUtf8. The readers of the files a user writes (DAT, CFG,
// signatures) ask for it; the log, which the program writes, does not.
inline void watchEncoding(LineSource& source) {
  source.encoding.watched = true;
}

// True when the lines taken from the source so far hold bytes above 7Fh
// and each of them belongs to a well-formed UTF-8 sequence: a file saved
// in UTF-8, not in code page 437, where such bytes are characters of their
// own (ä is 84h) that hardly ever line up as UTF-8 does. A sequence cut
// off at the end of a line of 255 bytes counts as well-formed.
bool looksLikeUtf8(const LineSource& source);

// When looksLikeUtf8: writes the warning block of a whole file (two empty
// lines, "Warnung in " + path + ": Datei scheint UTF-8 statt Codepage 437
// zu sein.", an empty line) and, when the report is on, puts it into the
// report list and raises runState.reportEvents by 1, as lineWarning does.
// Nothing is converted; the run goes on.
void warnIfUtf8(const LineSource& source, std::string_view path);

// One macro substitution: the first macro of the macro table (in the order
// of definition) whose name occurs in the text replaces the first occurrence
// of that name with its value. An empty text stays as it is.
void applyMacro(Text& text);

// Runs `action` and gives its result; when it runs out of memory, ends the
// run through lineError with exit code 6 and `message` (e.g.
// "CFG: Zu wenig Speicher."), showing the line being read.
template <class Action>
decltype(auto) withLineMemoryGuard(LineSource& source, std::string_view message, Action&& action) {
  try {
    return action();
  } catch (const std::bad_alloc&) {
    lineError(source, 6, message);
  }
}

}  // namespace jubilot
