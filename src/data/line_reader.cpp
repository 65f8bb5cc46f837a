/*
 * Takes lines from a vector filled at once or from a stream, and splits them into fields. Control
 * runs from the field functions through readDataLineView down to takeLine, which updates the line
 * count and the last line read in the shared runState; the error and warning blocks print from
 * there. That last line may refer to bytes of the source, so it is kept before they are replaced
 * or dropped.
 */
#include "data/line_reader.h"

#include <algorithm>
#include <utility>

#include "data/tables.h"
#include "platform/stop.h"
#include "state/settings.h"
#include "support/console.h"
#include "support/strings.h"

namespace jubilot {
namespace {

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

// Takes the next physical line, trimmed by the caller's rule, counts it and
// keeps it as the last line read.
template <class Trim>
std::string_view takeLine(LineSource& source, Trim trim) {
  // The cut comes before the trim, so leading blanks use up part of the length: with a limit of
  // 255, ten blanks and 300 letters leave 245 letters.
  const std::string_view line = trim(cutLine(nextPhysicalLine(source)));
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
