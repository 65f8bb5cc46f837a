#include "data/line_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "data/tables.h"
#include "platform/stop.h"
#include "state/settings.h"
#include "support/console.h"
#include "support/strings.h"

namespace jubilot {
namespace {

constexpr std::string_view UTF8_TAIL = ": Datei scheint UTF-8 statt Codepage 437 zu sein.";

// Cut as a Text made of the line would be.
std::string_view cutLine(std::string_view line) {
  return line.substr(0, std::min(line.size(), Text::MAX_LENGTH));
}

// The next physical line of the source. A stream that reads on moves or
// drops the line it gave before, so the last line read is kept first.
std::string_view nextPhysicalLine(LineSource& source) {
  // The index is not checked here, so callers test atEnd before they take a line.
  if (!source.streamed) {
    return source.lines[source.next++].view();
  }
  std::string_view line;
  if (source.stream.nextLineInPlace(line)) {
    return line;
  }
  runState.lastLineText.keep();
  return source.stream.nextLineReadingOn();
}

// True when no byte of the text is above 7Fh. Eight bytes at a time: the
// first and the last eight (overlapping in a short line) and the words
// between, so that a line needs no loop over single bytes.
inline bool isAscii(std::string_view text) {
  constexpr std::uint64_t HIGH_BITS = 0x8080808080808080u;
  const char* const p = text.data();
  const std::size_t n = text.size();
  std::uint64_t high = 0;
  if (n >= 8) {
    high = wordAt(p) | wordAt(p + n - 8);
    for (std::size_t i = 8; i + 8 < n; i += 8) {
      high |= wordAt(p + i);
    }
  } else {
    std::memcpy(&high, p, n);
  }
  return (high & HIGH_BITS) == 0;
}

// The bytes that may follow a UTF-8 lead byte: how many, and the range of
// the first of them (the others are 80h..BFh). Overlong forms, surrogates
// and code points above 10FFFFh are not well-formed.
struct Utf8Lead {
  int continuations;
  unsigned char low;
  unsigned char high;
};

Utf8Lead utf8Lead(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) {
    return {1, 0x80, 0xBF};
  }
  if (lead == 0xE0) {
    return {2, 0xA0, 0xBF};
  }
  if (lead == 0xED) {
    return {2, 0x80, 0x9F};
  }
  if (lead >= 0xE1 && lead <= 0xEF) {
    return {2, 0x80, 0xBF};
  }
  if (lead == 0xF0) {
    return {3, 0x90, 0xBF};
  }
  if (lead >= 0xF1 && lead <= 0xF3) {
    return {3, 0x80, 0xBF};
  }
  if (lead == 0xF4) {
    return {3, 0x80, 0x8F};
  }
  return {0, 0, 0};
}

// Notes the UTF-8 sequences of a line that holds a byte above 7Fh.
// `mayBeCut`: the line may have lost its end to the 255-byte cut.
void scanUtf8(Utf8Evidence& evidence, std::string_view line, bool mayBeCut) {
  const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(line[i]); };
  std::size_t i = 0;
  while (i < line.size()) {
    const unsigned char lead = byteAt(i);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    const Utf8Lead form = utf8Lead(lead);
    if (form.continuations == 0) {
      evidence.invalid = true;
      return;
    }
    for (int k = 1; k <= form.continuations; ++k) {
      if (i + static_cast<std::size_t>(k) >= line.size()) {
        evidence.invalid = evidence.invalid || !mayBeCut;
        return;
      }
      const unsigned char next = byteAt(i + static_cast<std::size_t>(k));
      const unsigned char low = k == 1 ? form.low : 0x80;
      const unsigned char high = k == 1 ? form.high : 0xBF;
      if (next < low || next > high) {
        evidence.invalid = true;
        return;
      }
    }
    evidence.sequences = true;
    i += 1 + static_cast<std::size_t>(form.continuations);
  }
}

// Takes the next physical line, trimmed by the caller's rule, counts it and
// keeps it as the last line read.
template <class Trim>
std::string_view takeLine(LineSource& source, Trim trim) {
  const std::string_view whole = cutLine(nextPhysicalLine(source));
  const std::string_view line = trim(whole);
  // Once a byte has shown the file not to be UTF-8, no line is looked at.
  if (source.encoding.watched && !source.encoding.invalid && !isAscii(line)) {
    scanUtf8(source.encoding, line, whole.size() == Text::MAX_LENGTH);
  }
  ++runState.lineNumber;
  runState.lastLineText.refer(line);
  return line;
}

Text lineHeading(std::string_view kind) {
  return Text(kind) + numberToText(runState.lineNumber) + ":";
}

}  // namespace

platform::ReadStatus openLines(std::string_view path, LineSource& source) {
  // Must come before the lines are replaced, as the last line read may still refer to one of them.
  runState.lastLineText.keep();
  source.next = 0;
  return platform::readTextLines(path, source.lines);
}

platform::ReadStatus openLineStream(std::string_view path, LineSource& source) {
  runState.lastLineText.keep();
  source.next = 0;
  source.lines.clear();
  source.streamed = true;
  return source.stream.open(path);
}

LineSource openRequiredLines(std::string_view path) {
  LineSource source;
  if (openLines(path, source) == platform::ReadStatus::NotFound) {
    platform::readFailure(path);
  }
  return source;
}

void LastLineKeeper::keepLastLine() noexcept {
  runState.lastLineText.keep();
}

void closeLines(LineSource& source) {
  runState.lastLineText.keep();
  source.lines.clear();
  source.stream.close();
  // With the stream flag off, no lines and index 0, atEnd compares 0 >= 0 and gives true.
  source.streamed = false;
  source.next = 0;
}

std::string_view readDataLineView(LineSource& source) {
  while (!atEnd(source)) {
    const std::string_view line = takeLine(source, trimmedView);
    if (!line.empty() && line.front() != '#') {
      return line;
    }
  }
  // Blank lines are skipped above, so an empty view can only mean the end of the source.
  return {};
}

Text readDataLine(LineSource& source) {
  return Text(readDataLineView(source));
}

bool readTemplateLine(LineSource& source, Text& line) {
  while (!atEnd(source)) {
    line = takeLine(source, rightTrimmedView);
    if (line.empty() || line.front() != '#') {
      return true;
    }
  }
  line.clear();
  return false;
}

Text readTemplateLine(LineSource& source) {
  Text line;
  readTemplateLine(source, line);
  return line;
}

Text nextField(Text& rest, LineSource& source, char separator) {
  if (rest.empty()) {
    rest = readDataLine(source);
    if (rest.empty()) {
      return Text();
    }
  }
  Text field;
  const std::size_t at = rest.find(separator);
  if (at == Text::npos) {
    field = std::move(rest);
    rest.clear();
  } else {
    field = rest.substr(0, at);
    // The separator stays at the front, so that a caller can tell a field that ended at one from a
    // field that ended with the line.
    rest.erase(0, at);
    trimBlanks(rest);
  }
  trimBlanks(field);
  return field;
}

void FieldRest::substitute() {
  Text changed(rest_);
  jubilot::applyMacro(changed);
  if (changed.view() != rest_) {
    rest_ = substituted_.emplace_back(std::move(changed)).view();
  }
}

Text fieldBefore(Text& rest, LineSource& source, char separator, std::string_view syntaxError) {
  Text field = nextField(rest, source, separator);
  if (rest.empty() || rest.front() != separator) {
    lineError(source, 4, syntaxError);
  }
  // If the separator ended the line, the rest is now empty and the next nextField call goes on
  // with the following significant line.
  rest.erase(0, 1);
  return field;
}

Text lastField(Text& rest, LineSource& source, std::string_view syntaxError) {
  Text field = nextField(rest, source, '#');
  if (!rest.empty()) {
    lineError(source, 4, syntaxError);
  }
  return field;
}

bool isFinished(const LineSource& source, const Text& rest) {
  return atEnd(source) && rest.empty();
}

void lineError(LineSource& source, int exitCode, std::string_view message, ErrorLead lead) {
  // Closing keeps a copy of the last line read, so it can still be printed below.
  closeLines(source);
  if (lead == ErrorLead::EmptyLines) {
    writeLine();
    writeLine();
  }
  writeLine(lineHeading("Fehler in Zeile "));
  writeLine(runState.lastLineText);
  writeLine();
  fatalError(exitCode, message);
}

bool looksLikeUtf8(const LineSource& source) {
  return source.encoding.sequences && !source.encoding.invalid;
}

void warnIfUtf8(const LineSource& source, std::string_view path) {
  if (!looksLikeUtf8(source)) {
    return;
  }
  const std::string message = concat({"Warnung in ", path, UTF8_TAIL});
  writeLine();
  writeLine();
  writeLine(message);
  writeLine();
  if (settings.report) {
    ++runState.reportEvents;
    for (std::string_view line :
         {std::string_view(), std::string_view(message), std::string_view()}) {
      appendLineOrStop(reportLines, line);
    }
  }
}

void lineWarning(std::string_view message) {
  const Text heading = lineHeading("Warnung in Zeile ");
  writeLine();
  writeLine();
  writeLine(heading);
  writeLine(runState.lastLineText);
  writeLine();
  writeLine(message);
  writeLine();
  if (settings.report) {
    ++runState.reportEvents;
    // The report copy begins with one empty line, where the console gets two.
    for (std::string_view line : {std::string_view(), heading.view(), runState.lastLineText.view(),
                                  std::string_view(), message, std::string_view()}) {
      appendLineOrStop(reportLines, line);
    }
  }
}

void applyMacro(Text& text) {
  if (text.empty()) {
    return;
  }
  for (const Macro& macro : macros) {
    // A macro without a name is passed over, so it cannot use up the single replacement.
    if (macro.name.empty()) {
      continue;
    }
    const std::size_t at = text.find(macro.name.view());
    if (at != Text::npos) {
      text.erase(at, macro.name.size());
      text.insert(at, macro.value.view());
      return;
    }
  }
}

}  // namespace jubilot
