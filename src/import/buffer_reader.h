// Reading the mails of a ZConnect mail buffer.
//
// A buffer is a file of received mails one after the other, with nothing
// between them: header lines, one empty line, then exactly as many bytes of
// text as the header's "LEN:" line says; the next mail's header starts at
// the byte after the last text byte. The buffer comes from outside, so no
// length, count or position in it is trusted: every read is checked against
// the bytes that are there.
//
// Header lines end at CR; a LF right after the CR belongs to the line end,
// a LF anywhere else is an ordinary character. A line keeps its first 255
// bytes, the rest of it is skipped. A line is recognised by its first four
// characters after upper-casing:
//   "ABS:"  sender:  the rest in its own case, trimmed of blanks and tabs
//   "ROT:"  server:  the rest cut before its first "!", trimmed
//   "BET:"  subject: the rest upper-cased, trimmed; each one also updates
//                    the mail's kind (import/mail_kind.h)
//   "LEN:"  length:  the rest as a signed decimal number, 0 when it is
//                    none; numbers beyond 32 bits saturate
// Other header lines are skipped; a field given twice takes the later line.
// The text starts right after the line end of the empty line.
//
// readBufferMail writes "Analysiere " + count + ". Mail: " for every mail it
// reads (without a line end: the import's next output ends that line), and
// stops the run through fatalError on a damaged buffer:
//   13  "Fehler /ADD: kein Puffer"      a header without one recognised line
//                                       (also anything after the last mail,
//                                       an empty line included)
//   6   "Fehler /ADD: Mail ist größer als 65520 Bytes"
//   13  "Fehler /ADD: Puffer fehlerhaft"  a negative length, or a text that
//                                       ends before its length (the check
//                                       comes before anything is allocated)
//   6   "Fehler /ADD: zu wenig Speicher" memory for the buffer or a text
// openBuffer stops with 100 when the file cannot be read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "import/mail_kind.h"
#include "support/text.h"

namespace jubilot {

// The longest text a mail may have.
inline constexpr std::int32_t MAX_MAIL_LENGTH = 65520;

// One mail of the buffer.
struct BufferMail {
  Text sender;                         // "ABS:"
  Text server;                         // "ROT:" up to the first "!"
  Text subject;                        // "BET:", upper case: the last such line
  MailKind kind = MailKind::FreeText;  // kindAfterSubject over every "BET:" line
  std::int32_t length = 0;             // "LEN:", 0..MAX_MAIL_LENGTH once read
  std::string body;                    // exactly `length` bytes
};

// The buffer while it is read: its bytes, the position of the next header,
// and the count of the mails read.
struct BufferReader {
  std::string bytes;
  std::size_t position = 0;
  std::uint32_t mailCount = 0;
};

// Reads the whole buffer file. Stops with 6 and "Fehler /ADD: zu wenig
// Speicher" when there is no memory for it, with 100 when it cannot be read
// (or is gone since the configure step looked for it).
BufferReader openBuffer(std::string_view path);

// Reads the next mail into `mail` and gives true; false at the end of the
// buffer. Mails without a sender or a server are skipped after the line
// "Kein Server- oder Adresseintrag". Stops the run as described above.
bool readBufferMail(BufferReader& reader, BufferMail& mail);

// The text of a mail taken line by line. A line ends at CR (a LF right
// after it belongs to the line end; any other LF is an ordinary character)
// and keeps its first 255 bytes; the rest of a longer line is skipped.
struct BodyLines {
  std::string_view body;
  std::size_t position = 0;
};

inline bool atEnd(const BodyLines& lines) {
  return lines.position >= lines.body.size();
}
// The next line; at the end of the text what is left, possibly empty.
Text nextBodyLine(BodyLines& lines);

}  // namespace jubilot
