/*
 * Checks the line rules of readTextLines, the piecewise reading of TextFileStream and the raw
 * reading of readFileBytes. Small files have their expected lines written out by hand. For files
 * larger than one piece, wholeFileLines works out the lines from the complete bytes and
 * streamedLines collects what the stream gives; the two must agree, so a change to the line rules
 * has to be made in both the stream and wholeFileLines.
 */
#include "platform/reading.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/stop.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/scoped_temp_dir.h"
#include "tests/support/scripted_console.h"

namespace jubilot::platform {
namespace {

using jubilot::testing::ScopedTempDir;
using jubilot::testing::ScriptedConsole;
using jubilot::testing::stopCode;

// Turns the lines into plain strings so that they can be compared with the expected lists.
std::vector<std::string> linesOf(const std::vector<Text>& lines) {
  std::vector<std::string> out;
  for (const Text& t : lines) {
    out.push_back(t.str());
  }
  return out;
}

TEST(ReadTextLines, SplitsAtLfDropsCrAndStopsAtCtrlZ) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  };
  // Literals are split after \x1A where a letter such as b or c follows, since the compiler would
  // otherwise read it as a further hex digit. A CR is dropped just before an LF or at the end of
  // the text, and a Ctrl-Z makes such an end: "a\r" before it gives "a", while "a\rb" keeps its
  // CR.
  const Case cases[] = {
      {"lf", "a\nb\n", {"a", "b"}},
      {"crlf", "a\r\nb\r\n", {"a", "b"}},
      {"no final end", "a\nb", {"a", "b"}},
      {"blank lines kept", "a\n\n\nb\n", {"a", "", "", "b"}},
      {"lone cr stays", "a\rb\n", {"a\rb"}},
      {"a cr at the very end ends the line", "a\r\nb\r", {"a", "b"}},
      {"a cr before ctrl-z ends the line",
       "a\r\x1A"
       "b\r\n",
       {"a"}},
      {"ctrl-z ends the file",
       "a\r\nb\x1A"
       "c\r\nd\r\n",
       {"a", "b"}},
      {"empty", "", {}},
      {"cp437 bytes", "M\x81ller\n", {"M\x81ller"}},
  };
  for (const Case& c : cases) {
    ScopedTempDir dir;
    dir.write("F.TXT", c.bytes);
    std::vector<Text> lines;
    ASSERT_EQ(readTextLines(dir.file("F.TXT"), lines), ReadStatus::Ok) << c.name;
    EXPECT_EQ(linesOf(lines), c.lines) << c.name;
  }
}

TEST(ReadTextLines, LongLineKeepsFirst255Bytes) {
  ScopedTempDir dir;
  dir.write("F.TXT", std::string(300, 'x') + "\nnext\n");
  std::vector<Text> lines;
  ASSERT_EQ(readTextLines(dir.file("F.TXT"), lines), ReadStatus::Ok);
  // The 45 bytes beyond the cut are dropped; they do not turn into a line of their own.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].str(), std::string(255, 'x'));
  EXPECT_EQ(lines[1].str(), "next");
}

TEST(ReadTextLines, MissingFileIsNotFoundAndDirectoryIsReadError) {
  ScopedTempDir dir;
  std::vector<Text> lines;
  EXPECT_EQ(readTextLines(dir.file("NONE.TXT"), lines), ReadStatus::NotFound);
  // Unlike RandomAccessFile::open, which reports a directory as NotFound, reading lines from one
  // stops the run.
  dir.makeDir("ADIR");
  ScriptedConsole console;
  try {
    readTextLines(dir.file("ADIR"), lines);
    FAIL() << "reading a directory must stop the run";
  } catch (const RunStopped& stopped) {
    EXPECT_EQ(stopped.exitCode, 100);
  }
  EXPECT_EQ(console.output(), "Fehler: Lesefehler bei " + dir.file("ADIR") + "\n");
}

// The lines of a text file worked out from all its bytes at once.
std::vector<std::string> wholeFileLines(std::string bytes) {
  // The cut at the Ctrl-Z comes before the check for a final CR, because a CR in front of the
  // Ctrl-Z is then the last byte and must go as well.
  const std::size_t stop = bytes.find('\x1A');
  if (stop != std::string::npos) {
    bytes.resize(stop);
  }
  if (!bytes.empty() && bytes.back() == '\r') {
    bytes.pop_back();
  }
  std::vector<std::string> lines;
  std::size_t pos = 0;
  // Stopping at the size means a final LF adds no empty line: "a\nb\n" gives two lines, not three.
  while (pos < bytes.size()) {
    std::size_t end = bytes.find('\n', pos);
    const std::size_t next = end == std::string::npos ? bytes.size() : end + 1;
    if (end == std::string::npos) {
      end = bytes.size();
    } else if (end > pos && bytes[end - 1] == '\r') {
      --end;
    }
    lines.push_back(bytes.substr(pos, end - pos));
    pos = next;
  }
  return lines;
}

// The lines of the file as the stream gives them.
std::vector<std::string> streamedLines(const std::string& path) {
  TextFileStream stream;
  std::vector<std::string> lines;
  EXPECT_EQ(stream.open(path), ReadStatus::Ok);
  while (!stream.atEnd()) {
    // The line is copied into the list at once, since the view holds just until the next call.
    lines.emplace_back(stream.nextLine());
  }
  return lines;
}

TEST(TextFileStream, LinesOfLargeFilesAreTheLinesOfTheWholeFile) {
  // Files of several pieces with line ends, CR LF pairs, lone CRs, lines
  // far longer than a piece, a Ctrl-Z somewhere late or not at all, and a
  // CR at the very end, so that every rule meets a piece boundary.
  std::mt19937 random(4711);
  ScopedTempDir dir;
  // The remainders of the file number mix the endings: file 9, for example, gets both a Ctrl-Z and
  // a final CR. The fixed seed makes a failing file number repeatable.
  for (int file = 0; file < 24; ++file) {
    std::string bytes;
    const std::size_t size = 200000 + random() % 900000;
    while (bytes.size() < size) {
      const auto kind = random() % 100;
      std::size_t length = random() % 120;
      // About 2 lines in 100 are at least 300000 bytes long, more than the 262144 of a piece, so
      // the window has to grow to hold them.
      if (kind < 2) {
        length = 300000 + random() % 400000;
      }
      bytes.append(length, static_cast<char>('a' + random() % 26));
      // Kinds 0 to 39 end in CR LF and 45 to 99 in LF. Kinds 40 to 44 add a lone CR, which ends no
      // line, so the next run of letters joins on.
      bytes += kind < 40 ? "\r\n" : kind < 45 ? "\r" : "\n";
    }
    if (file % 3 == 0) {
      bytes[random() % bytes.size()] = '\x1A';
    }
    if (file % 4 == 1) {
      bytes.back() = '\r';
    }
    // The text ends with a line end at this point, so this removes the final LF or CR; from a CR
    // LF it leaves the CR.
    if (file % 5 == 2) {
      bytes.pop_back();
    }
    dir.write("BIG.TXT", bytes);
    EXPECT_EQ(streamedLines(dir.file("BIG.TXT")), wholeFileLines(bytes)) << "file " << file;
  }
}

TEST(TextFileStream, EveryPlaceOfAPieceBoundaryGivesTheSameLines) {
  // A CR LF pair, a Ctrl-Z and the file's end moved byte by byte over the
  // end of the first piece.
  ScopedTempDir dir;
  // The tail starts at offsets 262140 to 262147. At 262143 the CR of a CR LF pair is the last byte
  // of the first piece and its LF the first byte of the second.
  for (std::size_t at = 256 * 1024 - 4; at < 256 * 1024 + 4; ++at) {
    for (const std::string tail : {"\r\nnext\r\n", "\x1A rest\n", "\r", "\n", "x\r\n\r"}) {
      std::string bytes(at, 'x');
      // A line end halfway gives the stream a whole line to hand out first, so the unfinished
      // second line must be moved to the front of the window before reading on.
      bytes[at / 2] = '\n';
      bytes += tail;
      dir.write("EDGE.TXT", bytes);
      EXPECT_EQ(streamedLines(dir.file("EDGE.TXT")), wholeFileLines(bytes)) << at;
    }
  }
}

TEST(ReadFileBytes, GivesEveryByteOrNotFound) {
  ScopedTempDir dir;
  // The length is given because the literal contains a zero byte. CR, Ctrl-Z and zero must all
  // come through, as no text rules apply to raw bytes.
  const std::string bytes("a\r\n\x1A\0\xFF", 6);
  dir.write("Box.Bin", bytes);
  // Old content shows that a successful read replaces the string and, below, that NotFound empties
  // it.
  std::string got = "stale";
  ASSERT_EQ(readFileBytes(dir.file("BOX.BIN"), got), ReadStatus::Ok);
  EXPECT_EQ(got, bytes);
  EXPECT_EQ(readFileBytes(dir.file("NONE.BIN"), got), ReadStatus::NotFound);
  EXPECT_EQ(got, "");
  dir.makeDir("ADIR");
  ScriptedConsole console;
  EXPECT_EQ(stopCode([&] { readFileBytes(dir.file("ADIR"), got); }), 100);
  EXPECT_EQ(console.output(), "Fehler: Lesefehler bei " + dir.file("ADIR") + "\n");
}

}  // namespace
}  // namespace jubilot::platform
