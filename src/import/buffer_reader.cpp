#include "import/buffer_reader.h"

#include <cstdint>
#include <limits>
#include <new>

#include "fido/ftn_address.h"
#include "platform/reading.h"
#include "platform/stop.h"
#include "support/console.h"
#include "support/strings.h"

namespace jubilot {
namespace {

constexpr std::string_view NO_MEMORY = "Fehler /ADD: zu wenig Speicher";
constexpr std::string_view NO_BUFFER = "Fehler /ADD: kein Puffer";
constexpr std::string_view TOO_LARGE =
    "Fehler /ADD: Mail ist gr\x94\xE1"
    "er als 65520 Bytes";
constexpr std::string_view DAMAGED = "Fehler /ADD: Puffer fehlerhaft";
constexpr std::string_view NO_SENDER = "Kein Server- oder Adresseintrag";

// The line that begins at `position`: the bytes up to the next CR or the
// end, of which it keeps the first 255. `position` moves behind the line
// end (the CR and a LF right after it).
Text takeLine(std::string_view bytes, std::size_t& position) {
  const std::size_t cr = bytes.find('\r', position);
  const std::size_t end = cr == std::string_view::npos ? bytes.size() : cr;
  Text line(bytes.substr(position, end - position));
  position = end;
  if (cr != std::string_view::npos) {
    ++position;
    if (position < bytes.size() && bytes[position] == '\n') {
      ++position;
    }
  }
  return line;
}

// Applies one header line to the mail; true when it is one of the four
// lines the import needs.
bool applyHeaderLine(const Text& line, BufferMail& mail) {
  if (line.size() < 4) {
    return false;
  }
  const Text key = upperCopy(line.view().substr(0, 4));
  Text value = line.substr(4);
  if (key == "ABS:") {
    trimBlanks(value);
    mail.sender = value;
  } else if (key == "ROT:") {
    const std::size_t bang = value.find('!');
    if (bang != Text::npos) {
      value.erase(bang);
    }
    trimBlanks(value);
    mail.server = value;
  } else if (key == "BET:") {
    upperCase(value);
    trimBlanks(value);
    mail.subject = value;
    mail.kind = kindAfterSubject(mail.kind, value.view());
  } else if (key == "LEN:") {
    mail.length = readDecimal(value.view(), DecimalForm::Padded, Overflow::Clamp,
                              std::numeric_limits<std::int32_t>::min(),
                              std::numeric_limits<std::int32_t>::max())
                      .value_or(0);
  } else {
    return false;
  }
  return true;
}

}  // namespace

BufferReader openBuffer(std::string_view path) {
  BufferReader reader;
  try {
    if (platform::readFileBytes(path, reader.bytes) == platform::ReadStatus::NotFound) {
      platform::readFailure(path);
    }
  } catch (const std::bad_alloc&) {
    reader.bytes = std::string();
    fatalError(6, NO_MEMORY);
  }
  return reader;
}

bool readBufferMail(BufferReader& reader, BufferMail& mail) {
  const std::string_view bytes = reader.bytes;
  for (;;) {
    mail = BufferMail{};
    if (reader.position >= bytes.size()) {
      return false;
    }
    bool recognised = false;
    while (reader.position < bytes.size()) {
      const Text line = takeLine(bytes, reader.position);
      if (line.empty()) {
        break;
      }
      if (applyHeaderLine(line, mail)) {
        recognised = true;
      }
    }
    if (!recognised) {
      fatalError(13, NO_BUFFER);
    }
    ++reader.mailCount;
    writeText("Analysiere " + numberToText(reader.mailCount) + ". Mail: ");
    if (mail.length > MAX_MAIL_LENGTH) {
      fatalError(6, TOO_LARGE);
    }
    // The text starts right after the empty line; a negative length or one
    // that reaches past the end of the buffer is refused before anything
    // is allocated.
    const std::size_t available = bytes.size() - reader.position;
    if (mail.length < 0 || static_cast<std::size_t>(mail.length) > available) {
      fatalError(13, DAMAGED);
    }
    const auto length = static_cast<std::size_t>(mail.length);
    try {
      mail.body.assign(bytes.substr(reader.position, length));
    } catch (const std::bad_alloc&) {
      fatalError(6, NO_MEMORY);
    }
    reader.position += length;
    if (mail.sender.empty() || mail.server.empty()) {
      writeLine(NO_SENDER);
      continue;
    }
    return true;
  }
}

Text nextBodyLine(BodyLines& lines) {
  return takeLine(lines.body, lines.position);
}

}  // namespace jubilot
