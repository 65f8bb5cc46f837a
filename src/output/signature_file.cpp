/*
 * Turns the signature file into blocks of text lines and adds a randomly drawn block to a mail
 * body. readSignatures() loads the lines and hands them to parseSignatureLines(), which first
 * looks for a marker line and then runs one of two readers. The blocks go into signatureBlocks and
 * their number into runState.signatureCount; appendSignature() relies on both, so the file has to
 * be read before mails are built.
 */
#include "output/signature_file.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>

#include "data/line_reader.h"
#include "data/tables.h"
#include "platform/system.h"
#include "state/file_names.h"
#include "state/settings.h"
#include "support/strings.h"

namespace jubilot {
namespace {

constexpr std::string_view SIGNATURE_MARKER = "-*-";
constexpr std::string_view MEMORY_MESSAGE = "SIG: Zu wenig Speicher.";

// Trims a copy of each line, so the lines are still unchanged when they are read. Leading blanks
// stay, and " -*-" is therefore no marker.
bool hasMarkerLine(const std::vector<Text>& lines) {
  return std::any_of(lines.begin(), lines.end(), [](const Text& line) {
    Text trimmed = line;
    trimRightBlanks(trimmed);
    return trimmed == SIGNATURE_MARKER;
  });
}

void appendLineGuarded(LineSource& source, SignatureBlock& block, const Text& line) {
  withLineMemoryGuard(source, MEMORY_MESSAGE, [&] { block.lines.push_back(newTextLine(line)); });
}

SignatureBlock& appendBlockGuarded(LineSource& source, SignatureTable& table,
                                   SignatureBlock block) {
  return withLineMemoryGuard(source, MEMORY_MESSAGE, [&]() -> SignatureBlock& {
    return appendSignatureBlock(table, std::move(block));
  });
}

// The file without markers: every line but the comments is one signature.
void readSingleSignature(LineSource& source, SignatureTable& table) {
  // The block enters the table before any line is read, so an empty file still gives one
  // signature, without lines.
  SignatureBlock& block = appendBlockGuarded(source, table, newSignatureBlock());
  Text line;
  while (readTemplateLine(source, line)) {
    appendLineGuarded(source, block, line);
  }
}

// The file with markers; gives the number of closed signatures.
std::size_t readMarkedSignatures(LineSource& source, std::string_view path, SignatureTable& table) {
  Text pending;
  bool found = readTemplateLine(source, pending);
  while (found && pending.empty()) {
    found = readTemplateLine(source, pending);
  }
  std::size_t count = 0;
  while (found) {
    // Can fail only in the first round, because later rounds start with the marker that closed the
    // previous signature.
    if (pending != SIGNATURE_MARKER) {
      lineError(source, 18, concat({"Fehler in ", path, ": -*- fehlt."}));
    }
    // Built outside the table, so an unclosed signature vanishes on return.
    SignatureBlock block = withLineMemoryGuard(source, MEMORY_MESSAGE, newSignatureBlock);
    Text line;
    for (;;) {
      if (!readTemplateLine(source, line)) {
        return count;  // not closed: dropped
      }
      if (line == SIGNATURE_MARKER) {
        break;
      }
      appendLineGuarded(source, block, line);
    }
    appendBlockGuarded(source, table, std::move(block));
    ++count;
    pending = line;
  }
  return count;
}

}  // namespace

std::uint16_t parseSignatureLines(std::vector<Text> lines, std::string_view path,
                                  SignatureTable& table) {
  runState.lineNumber = 0;
  // Must come before the lines are moved into the source.
  const bool marked = hasMarkerLine(lines);
  LineSource source{std::move(lines), 0};
  watchEncoding(source);
  std::size_t count = 1;
  if (marked) {
    count = readMarkedSignatures(source, path, table);
  } else {
    readSingleSignature(source, table);
  }
  warnIfUtf8(source, path);
  closeLines(source);
  // Limits the count instead of letting it wrap: 65536 signatures would otherwise give 0.
  return static_cast<std::uint16_t>(
      std::min<std::size_t>(count, std::numeric_limits<std::uint16_t>::max()));
}

void readSignatures() {
  const std::string path = ownFilePath(settings.sigFileName);
  LineSource source = openRequiredLines(path);
  runState.signatureCount = parseSignatureLines(std::move(source.lines), path, signatureBlocks);
}

void appendSignature(TextList& body) {
  // The smaller of the two numbers keeps the draw inside the table, and the return on zero avoids
  // drawing from nothing.
  const std::size_t count = std::min<std::size_t>(runState.signatureCount, signatureBlocks.size());
  if (count == 0) {
    return;
  }
  const auto chosen =
      std::next(signatureBlocks.begin(), platform::randomBelow(static_cast<unsigned>(count)));
  for (const TextLine& line : chosen->lines) {
    appendLineOrStop(body, line.text);
  }
}

}  // namespace jubilot
