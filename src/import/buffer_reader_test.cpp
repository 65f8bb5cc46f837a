/*
 * Drives the buffer reader with mail buffers built in memory and compares the mails, the console
 * output and the exit code of a stopped run. Most tests collect mails through one helper that
 * reads until the reader reports the end; tests of the mail kind and of damaged buffers call the
 * reader directly, since they need the mail itself or the call that stops. Tables of named cases
 * carry the variants, and the name is streamed into each check so that a failure tells its case.
 * Opening a file and splitting a text into lines are tested separately.
 */
#include "import/buffer_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/file_size_limit.h"
#include "tests/support/fresh_run.h"
#include "tests/support/mail_buffer.h"
#include "tests/support/scoped_temp_dir.h"
#include "tests/support/scripted_console.h"

namespace jubilot {
namespace {

using testing::FreshRunTest;
using testing::ScopedTempDir;
using testing::ScriptedConsole;
using testing::stopCode;

using testing::mail;

// A mail in plain strings, so that one == covers five fields at once. The kind is left out, so a
// wrong kind goes unnoticed by tests that compare this type.
struct Read {
  std::string sender;
  std::string server;
  std::string subject;
  std::int32_t length = 0;
  std::string body;
  bool operator==(const Read&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and prints both mails readably when a
// comparison fails.
std::ostream& operator<<(std::ostream& out, const Read& r) {
  return out << "{" << r.sender << " | " << r.server << " | " << r.subject << " | " << r.length
             << " | " << r.body << "}";
}

// Every mail of the buffer, read to its end.
std::vector<Read> readAll(const std::string& bytes) {
  BufferReader reader{bytes};
  std::vector<Read> mails;
  BufferMail m;
  // The same `m` serves every call: readBufferMail resets it first, so no field of one mail leaks
  // into the next, and its values must be copied out before the next round.
  while (readBufferMail(reader, m)) {
    mails.push_back(Read{m.sender.str(), m.server.str(), m.subject.str(), m.length, m.body});
  }
  return mails;
}

class BufferReaderTest : public FreshRunTest {};

TEST_F(BufferReaderTest, HeaderLinesGiveTheFourFields) {
  struct Case {
    const char* name;
    std::string bytes;
    Read mail;
  };
  // Six bytes, CR and LF included, which is why the cases that spell out their header say "LEN:
  // 6".
  const std::string body = "Text\r\n";
  // Only the first four characters choose the field: "ABSENDER: q" gives "ABSE" and "ABS-X: z"
  // gives "ABS-", so neither touches the sender. In the last case the header loop stops at the end
  // of the bytes without an empty line; length 0 still fits the 0 bytes left, so the mail counts.
  const Case cases[] = {
      {"the four lines, trimmed",
       "ABS:  Hans Muster@2:240/5 \t\r\nROT:\tBOX1 \r\nBET:  Hallo Welt \r\nLEN: 6\r\n\r\nText\r\n",
       {"Hans Muster@2:240/5", "BOX1", "HALLO WELT", 6, "Text\r\n"}},
      {"names in any case, values in their own",
       "abs: hans@box\r\nRot: Box1\r\nbEt: k.a.l.i. m\x81ller\r\nlen: 6\r\n\r\nText\r\n",
       {"hans@box", "Box1", "K.A.L.I. M\x9ALLER", 6, "Text\r\n"}},
      {"the first box of the route",
       mail("ABS: a@b\r\nROT: BOX1!BOX2!BOX3\r\n", body),
       {"a@b", "BOX1", "", 6, body}},
      {"a route with blanks before the !",
       mail("ABS: a@b\r\nROT:  BOX1 ! BOX2\r\n", body),
       {"a@b", "BOX1", "", 6, body}},
      {"other header lines are skipped",
       mail("EMP: x@y\r\nABSENDER: q\r\nABS: a@b\r\nROT: B\r\nABS-X: z\r\nX-BET: nein\r\n", body),
       {"a@b", "B", "", 6, body}},
      {"a field given twice takes the later line",
       mail("ABS: erst@a\r\nROT: EINS\r\nBET: eins\r\nABS: dann@b\r\nROT: ZWEI\r\nBET: zwei\r\n",
            body),
       {"dann@b", "ZWEI", "ZWEI", 6, body}},
      {"without LEN: no text", "ABS: a@b\r\nROT: B\r\n\r\n", {"a@b", "B", "", 0, ""}},
      {"a LEN: that is no number reads as 0",
       "ABS: a@b\r\nROT: B\r\nLEN: 12abc\r\n\r\n",
       {"a@b", "B", "", 0, ""}},
      {"a LEN: with a plus sign and blanks",
       "ABS: a@b\r\nROT: B\r\nLEN:  +3 \r\n\r\nxyz",
       {"a@b", "B", "", 3, "xyz"}},
      {"a lone LF is part of the value",
       mail("ABS: a@b\nS: X\r\nROT: B\r\n", body),
       {"a@b\nS: X", "B", "", 6, body}},
      {"lines ended by CR alone", "ABS: a@b\rROT: B\rLEN: 3\r\rxyz", {"a@b", "B", "", 3, "xyz"}},
      {"the header ends at the end of the file", "ABS: a@b\r\nROT: B", {"a@b", "B", "", 0, ""}},
  };
  for (const Case& c : cases) {
    ScriptedConsole console;
    const std::vector<Read> mails = readAll(c.bytes);
    // Must be an ASSERT, since the next check indexes mails[0].
    ASSERT_EQ(mails.size(), 1u) << c.name;
    EXPECT_EQ(mails[0], c.mail) << c.name;
    // One progress text only: the closing call that finds the end of the buffer writes nothing.
    EXPECT_EQ(console.output(), "Analysiere 1. Mail: ") << c.name;
  }
}

// "ABS:" and 251 x make exactly 255 bytes, so the cut falls right before the tail. The reader
// still moves on to the CR, and the "ROT: FALSCH" in the tail never becomes a line.
TEST_F(BufferReaderTest, ALongHeaderLineKeeps255BytesAndSkipsTheRest) {
  ScriptedConsole console;
  const std::string tail = std::string(100, 'y') + "ROT: FALSCH";
  const std::vector<Read> mails =
      readAll(mail("ABS:" + std::string(251, 'x') + tail + "\r\nROT: B\r\n", "ab"));
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].sender, std::string(251, 'x'));
  EXPECT_EQ(mails[0].server, "B");
  EXPECT_EQ(mails[0].body, "ab");
}

TEST_F(BufferReaderTest, TheTextStartsRightAfterTheEmptyLineAndTheNextMailRightAfterIt) {
  ScriptedConsole console;
  // The texts hold what looks like header lines and empty lines. A LF
  // right after the empty line's CR belongs to its line end, a second LF
  // to the text.
  const std::string first = "ABS: fremd@x\r\n\r\nROT: F\r\n";
  // Five bytes, matching the "LEN: 5" written by hand below. There the first CR ends the LEN line,
  // the following CR LF is the empty line, and this LF is already text.
  const std::string second = "\nzwei";
  const std::string bytes = mail("ABS: a@b\r\nROT: B1\r\n", first) +
                            "ABS: c@d\rROT: B2\rLEN: 5\r\r\n" + second +
                            mail("ABS: e@f\r\nROT: B3\r\n", "");
  const std::vector<Read> mails = readAll(bytes);
  const std::vector<Read> expected = {
      {"a@b", "B1", "", static_cast<std::int32_t>(first.size()), first},
      {"c@d", "B2", "", 5, second},
      {"e@f", "B3", "", 0, ""},
  };
  EXPECT_EQ(mails, expected);
  EXPECT_EQ(console.output(), "Analysiere 1. Mail: Analysiere 2. Mail: Analysiere 3. Mail: ");
}

// The reader steps over the text before it checks sender and server. Otherwise the first mail's
// text, which looks like a complete header, would be read as the next mail. Skipped mails are
// counted too, so the good one is number 4.
TEST_F(BufferReaderTest, AMailWithoutSenderOrServerIsSkippedAfterItsText) {
  ScriptedConsole console;
  const std::string bytes =
      mail("BET: nur betreff\r\n", "ABS: x@y\r\nROT: Z\r\n") + mail("ABS: a@b\r\n", "kein Server") +
      mail("ROT: B\r\nBET: x\r\n", "keine Adresse") + mail("ABS: a@b\r\nROT: B\r\n", "gut");
  const std::vector<Read> mails = readAll(bytes);
  const std::vector<Read> expected = {{"a@b", "B", "", 3, "gut"}};
  EXPECT_EQ(mails, expected);
  EXPECT_EQ(console.output(),
            "Analysiere 1. Mail: Kein Server- oder Adresseintrag\n"
            "Analysiere 2. Mail: Kein Server- oder Adresseintrag\n"
            "Analysiere 3. Mail: Kein Server- oder Adresseintrag\n"
            "Analysiere 4. Mail: ");
}

TEST_F(BufferReaderTest, EachSubjectThatNamesAListSetsTheKind) {
  struct Case {
    const char* name;
    std::string header;
    MailKind kind;
  };
  // The kind carries over from one subject to the next: an ordinary subject after "FLIRTY" leaves
  // FlirtyList standing, while a second list subject replaces it.
  const Case cases[] = {
      {"no subject", "", MailKind::FreeText},
      {"ordinary", "BET: Hallo\r\n", MailKind::FreeText},
      {"k.a.l.i.", "BET: k.a.l.i. 12/2026\r\n", MailKind::KaliDottedList},
      {"k.a.l.i. info is no list", "BET: K.A.L.I. Info\r\n", MailKind::FreeText},
      {"info anywhere", "BET: K.A.L.I.-Liste (mit Infos)\r\n", MailKind::FreeText},
      {"kali with dash", "BET:  Kali - Dezember\r\n", MailKind::KaliDashList},
      {"kali without the blanks", "BET: Kali-Dezember\r\n", MailKind::FreeText},
      {"flirty", "BET: Flirty's Liste\r\n", MailKind::FlirtyList},
      {"a list, then an ordinary subject", "BET: FLIRTY\r\nBET: Re: Hallo\r\n",
       MailKind::FlirtyList},
      {"two lists: the later", "BET: FLIRTY\r\nBET: KALI - X\r\n", MailKind::KaliDashList},
  };
  for (const Case& c : cases) {
    ScriptedConsole console;
    BufferReader reader{mail("ABS: a@b\r\nROT: B\r\n" + c.header, "")};
    BufferMail m;
    ASSERT_TRUE(readBufferMail(reader, m)) << c.name;
    EXPECT_EQ(m.kind, c.kind) << c.name;
  }
}

TEST_F(BufferReaderTest, DamagedBuffersStopWithTheirMessage) {
  struct Case {
    const char* name;
    std::string bytes;
    // How many intact mails are read before the call that must stop.
    std::size_t mailsBefore;
    int exitCode;
    std::string output;  // after the progress text of the mails before
  };
  const std::string good = mail("ABS: a@b\r\nROT: B\r\n", "x");
  // The 65521 bytes are all present, so only the limit can refuse them. 99999999999 saturates at
  // 2147483647 and meets the limit before the check against the remaining bytes, hence exit code 6
  // and not 13. A header without a recognised line stops before the mail is counted, so no
  // progress text precedes its message.
  const Case cases[] = {
      {"an empty line after the last mail", good + "\r\n", 1, 13, "Fehler /ADD: kein Puffer\n"},
      {"bytes after the last mail", good + "Gru\xE1\r\n", 1, 13, "Fehler /ADD: kein Puffer\n"},
      {"no recognised header line", "From: a@b\r\nSubject: x\r\n\r\nText", 0, 13,
       "Fehler /ADD: kein Puffer\n"},
      {"a text longer than 65520 bytes",
       "ABS: a@b\r\nROT: B\r\nLEN: 65521\r\n\r\n" + std::string(65521, 'x'), 0, 6,
       "Analysiere 1. Mail: Fehler /ADD: Mail ist gr\x94\xE1"
       "er als 65520 Bytes\n"},
      {"a length beyond 32 bits", "ABS: a@b\r\nROT: B\r\nLEN: 99999999999\r\n\r\n", 0, 6,
       "Analysiere 1. Mail: Fehler /ADD: Mail ist gr\x94\xE1"
       "er als 65520 Bytes\n"},
      {"a negative length", good + "ABS: a@b\r\nROT: B\r\nLEN: -1\r\n\r\nxyz", 1, 13,
       "Analysiere 2. Mail: Fehler /ADD: Puffer fehlerhaft\n"},
      {"a very negative length", "ABS: a@b\r\nROT: B\r\nLEN: -99999999999\r\n\r\nxyz", 0, 13,
       "Analysiere 1. Mail: Fehler /ADD: Puffer fehlerhaft\n"},
      {"a text cut off", "ABS: a@b\r\nROT: B\r\nLEN: 10\r\n\r\n123456789", 0, 13,
       "Analysiere 1. Mail: Fehler /ADD: Puffer fehlerhaft\n"},
      {"a header cut off before its empty line", "ABS: a@b\r\nROT: B\r\nLEN: 1\r\n", 0, 13,
       "Analysiere 1. Mail: Fehler /ADD: Puffer fehlerhaft\n"},
  };
  for (const Case& c : cases) {
    ScriptedConsole console;
    BufferReader reader{c.bytes};
    BufferMail m;
    for (std::size_t i = 0; i < c.mailsBefore; ++i) {
      ASSERT_TRUE(readBufferMail(reader, m)) << c.name;
    }
    // Drops the progress text of the intact mails, leaving only what the stopping call writes.
    console.clearOutput();
    EXPECT_EQ(stopCode([&] { readBufferMail(reader, m); }), c.exitCode) << c.name;
    EXPECT_EQ(console.output(), c.output) << c.name;
  }
}

// The limit is inclusive: 65520 passes here, 65521 stops the run in the test above.
TEST_F(BufferReaderTest, TheLongestTextIsTaken) {
  ScriptedConsole console;
  const std::string body(65520, 'x');
  const std::vector<Read> mails = readAll(mail("ABS: a@b\r\nROT: B\r\n", body));
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].length, 65520);
  EXPECT_EQ(mails[0].body, body);
}

TEST_F(BufferReaderTest, AnEmptyBufferHasNoMailAndShowsNothing) {
  ScriptedConsole console;
  EXPECT_TRUE(readAll("").empty());
  EXPECT_EQ(console.output(), "");
}

// Written as MAIL.PUF but opened as mail.puf, so the test needs a lookup that ignores case. The
// content has no empty line, which doesn't matter, as openBuffer only loads bytes and parses
// nothing.
TEST_F(BufferReaderTest, OpenBufferReadsTheFileAndStopsWhenItIsGone) {
  ScopedTempDir dir;
  dir.write("MAIL.PUF", "ABS: a@b\r\n");
  EXPECT_EQ(openBuffer(dir.file("mail.puf")).bytes, "ABS: a@b\r\n");
  ScriptedConsole console;
  EXPECT_EQ(stopCode([&] { openBuffer(dir.file("FORT.PUF")); }), 100);
  EXPECT_EQ(console.output(), "Fehler: Lesefehler bei " + dir.file("FORT.PUF") + "\n");
}

TEST(BodyLines, LinesEndAtCrWithAnLfAfterIt) {
  struct Case {
    const char* name;
    std::string body;
    std::vector<std::string> lines;
  };
  // A line end closes a line but opens no new one, so "eins\r\nzwei\r\n" gives two lines, not
  // three. In "a\n\rb" the LF stands before the CR and stays in the line. Of the 300 l, 45 are
  // skipped.
  const Case cases[] = {
      {"cr lf", "eins\r\nzwei\r\n", {"eins", "zwei"}},
      {"cr alone", "eins\rzwei", {"eins", "zwei"}},
      {"a lone lf is a character", "eins\nzwei\r\n", {"eins\nzwei"}},
      {"empty lines", "\r\n\r\nx\r\n\r\n", {"", "", "x", ""}},
      {"lf cr", "a\n\rb", {"a\n", "b"}},
      {"empty text", "", {}},
      {"a long line keeps 255 bytes",
       std::string(300, 'l') + "\r\nkurz",
       {std::string(255, 'l'), "kurz"}},
  };
  for (const Case& c : cases) {
    // Only a view of the case's text is held, so that string must outlive `lines`.
    BodyLines lines{c.body};
    std::vector<std::string> got;
    // atEnd has to be asked first: past the end nextBodyLine returns an empty line, which looks
    // the same as a real empty line in the text.
    while (!atEnd(lines)) {
      got.push_back(nextBodyLine(lines).str());
    }
    EXPECT_EQ(got, c.lines) << c.name;
  }
}

}  // namespace
}  // namespace jubilot
