/*
 * Exercises the file layer end to end: a test prepares files in its own temporary directory, calls
 * the function under test and compares what lies on disk, what was returned and what the console
 * got. Failures that end the run are seen as a RunStopped exception or through stopCode, next to a
 * ScriptedConsole that catches the message. Full disks are imitated with a file size limit or a
 * device that refuses writes. The stream reader is checked against a second, simple line splitter
 * that works on the whole content, so a change to the line rules has to be made in both. Many
 * tests spell a name in another letter case than the file on disk, and so cover path resolution as
 * well.
 */
#include "platform/appending.h"
#include "platform/memory_files.h"
#include "platform/paths.h"
#include "platform/random_access_file.h"
#include "platform/reading.h"
#include "platform/replacing.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/stop.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/nodelist_writer.h"
#include "tests/support/scoped_temp_dir.h"
#include "tests/support/scripted_console.h"

namespace jubilot::platform {
namespace {

using jubilot::testing::FileSizeLimit;
using jubilot::testing::ScopedTempDir;
using jubilot::testing::ScriptedConsole;
using jubilot::testing::stopCode;

// Plain strings let a whole list be compared with one EXPECT_EQ.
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
  // Literals are split behind \x1A because a hex escape takes in every hex digit that follows:
  // "\x1Ab" would be one escape, not Ctrl-Z and "b". "M\x81ller" needs no split, as "l" is no hex
  // digit.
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

// The 45 bytes beyond the limit are dropped, not carried over into a line of their own, so "next"
// is still the second line.
TEST(ReadTextLines, LongLineKeepsFirst255Bytes) {
  ScopedTempDir dir;
  dir.write("F.TXT", std::string(300, 'x') + "\nnext\n");
  std::vector<Text> lines;
  ASSERT_EQ(readTextLines(dir.file("F.TXT"), lines), ReadStatus::Ok);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].str(), std::string(255, 'x'));
  EXPECT_EQ(lines[1].str(), "next");
}

TEST(ReadTextLines, MissingFileIsNotFoundAndDirectoryIsReadError) {
  ScopedTempDir dir;
  std::vector<Text> lines;
  EXPECT_EQ(readTextLines(dir.file("NONE.TXT"), lines), ReadStatus::NotFound);
  // Unlike a missing name, a directory is something that exists but cannot be read, so it must end
  // in a stop and not in NotFound.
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
  // The cut at Ctrl-Z has to come before the look at the last byte: "a\r\x1Ab\r\n" first becomes
  // "a\r" and only then loses its CR, giving the one line "a".
  const std::size_t stop = bytes.find('\x1A');
  if (stop != std::string::npos) {
    bytes.resize(stop);
  }
  // Just one CR goes. For "x\r\n\r" this leaves "x\r\n", so the CR at the end adds no blank line
  // behind "x".
  if (!bytes.empty() && bytes.back() == '\r') {
    bytes.pop_back();
  }
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t end = bytes.find('\n', pos);
    // Taken before `end` is moved back over a CR, or the next line would start at the LF. In
    // "a\r\nb" `end` is 2 and `next` 3; then `end` drops to 1 and the line is "a". When the
    // content ends with LF, `next` equals the size and no empty line follows.
    const std::size_t next = end == std::string::npos ? bytes.size() : end + 1;
    if (end == std::string::npos) {
      // The test `end > pos` keeps the look at the byte before the LF inside the line; for an LF
      // at position 0 there is no such byte.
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
  // ASSERT_EQ cannot stand in a function that returns a value. After NotFound the stream is at its
  // end, so the loop below does not run.
  EXPECT_EQ(stream.open(path), ReadStatus::Ok);
  while (!stream.atEnd()) {
    // Copied at once, since the view is only valid until the next call of nextLine.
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
  // The generator starts from a fixed seed, so the same 24 files arise in every run and the file
  // number in a failure message is enough to find the case again.
  for (int file = 0; file < 24; ++file) {
    std::string bytes;
    const std::size_t size = 200000 + random() % 900000;
    while (bytes.size() < size) {
      const auto kind = random() % 100;
      std::size_t length = random() % 120;
      // About two lines in a hundred get 300000 to 699999 bytes, longer than the 256 KB piece, so
      // the stream has to gather one line from several reads.
      if (kind < 2) {
        length = 300000 + random() % 400000;
      }
      bytes.append(length, static_cast<char>('a' + random() % 26));
      // Of the 100 kinds, 0 to 39 end with CR LF, 40 to 44 with a lone CR and 45 to 99 with LF. A
      // lone CR ends no line, so the text that follows it belongs to the same line.
      bytes += kind < 40 ? "\r\n" : kind < 45 ? "\r" : "\n";
    }
    if (file % 3 == 0) {
      bytes[random() % bytes.size()] = '\x1A';
    }
    // Overwrites the last byte: a final CR LF becomes two CRs, of which one ends the line and the
    // other stays in it.
    if (file % 4 == 1) {
      bytes.back() = '\r';
    }
    // Takes the last byte away, so a final CR LF leaves a CR at the very end and a final LF leaves
    // a line without an end.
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
  // `at` runs from 262140 to 262147 around the boundary at 262144. With the tail "\r\n" and `at`
  // 262143, the CR is the last byte of the first piece and the LF the first byte of the second.
  for (std::size_t at = 256 * 1024 - 4; at < 256 * 1024 + 4; ++at) {
    for (const std::string tail : {"\r\nnext\r\n", "\x1A rest\n", "\r", "\n", "x\r\n\r"}) {
      std::string bytes(at, 'x');
      // An LF half-way makes the line that meets the boundary start inside the piece and not at
      // byte 0, so the stream has a line already given in front of it.
      bytes[at / 2] = '\n';
      bytes += tail;
      dir.write("EDGE.TXT", bytes);
      EXPECT_EQ(streamedLines(dir.file("EDGE.TXT")), wholeFileLines(bytes)) << at;
    }
  }
}

TEST(ResolvePath, FindsNamesWithoutRegardToCase) {
  ScopedTempDir dir;
  dir.write("Sub/Jubilot.Ini", "x");
  EXPECT_EQ(resolvePath(dir.file("SUB/JUBILOT.INI")), dir.file("Sub/Jubilot.Ini"));
  EXPECT_EQ(resolvePath(dir.file("sub/jubilot.ini")), dir.file("Sub/Jubilot.Ini"));
  EXPECT_TRUE(fileExists(dir.file("SUB/JUBILOT.INI")));
  EXPECT_TRUE(directoryExists(dir.file("SUB")));
  // A slash at the end must not count as one more, empty component.
  EXPECT_TRUE(directoryExists(dir.file("SUB/")));
  EXPECT_FALSE(directoryExists(dir.file("SUB/JUBILOT.INI")));
  EXPECT_FALSE(fileExists(dir.file("SUB")));
  // A missing file keeps the found directories and the rest as given.
  EXPECT_EQ(resolvePath(dir.file("SUB/NEW.TXT")), dir.file("Sub/NEW.TXT"));
}

TEST(ResolvePath, FirstMatchInByteOrderWins) {
  ScopedTempDir dir;
  dir.write("a.txt", "lower");
  // Needs a file system that keeps both spellings apart. "A" is 41h and "a" is 61h, hence the
  // order expected below, whichever file was created first.
  dir.write("A.txt", "upper");
  // "a.TXT" matches both; "A.txt" sorts first.
  EXPECT_EQ(resolvePath(dir.file("a.TXT")), dir.file("A.txt"));
}

TEST(WriteTextLines, WritesCrLfAndAppendsToTheExistingCaseVariant) {
  ScopedTempDir dir;
  writeTextLines(dir.file("Log.txt"), {Text("eins"), Text("zwei")}, WriteMode::Create);
  writeTextLines(dir.file("LOG.TXT"), {Text("drei")}, WriteMode::Append);
  EXPECT_EQ(dir.read("Log.txt"), "eins\r\nzwei\r\ndrei\r\n");
  // Append must open the file it resolved to; a second file under the new spelling would split the
  // log.
  EXPECT_FALSE(dir.exists("LOG.TXT"));
}

TEST(Writing, FailuresStopWithExitCode101AndTheMessage) {
  ScopedTempDir dir;
  dir.makeDir("BLOCKED");
  struct Case {
    const char* name;
    std::function<void()> action;
    std::string path;
  };
  // This Linux device can be opened, but every write to it fails as on a full disk, so the failure
  // comes after a successful open.
  const std::string full = "/dev/full";
  // The message names the path that was to be written: for a rename that is the target, not the
  // missing source.
  const Case cases[] = {
      {"write to a full disk",
       [&] { writeFileBytes(full, std::string(100, 'x'), WriteMode::Create); }, full},
      {"create where a directory stands",
       [&] { writeTextLines(dir.file("BLOCKED"), {Text("x")}, WriteMode::Create); },
       dir.file("BLOCKED")},
      {"create in a missing directory",
       [&] { writeTextLines(dir.file("NO/X.TXT"), {Text("x")}, WriteMode::Create); },
       dir.file("NO/X.TXT")},
      {"rename of a missing file", [&] { renameFile(dir.file("NONE"), dir.file("OTHER")); },
       dir.file("OTHER")},
      {"delete of a directory", [&] { removeFile(dir.file("BLOCKED")); }, dir.file("BLOCKED")},
  };
  for (const Case& c : cases) {
    // A fresh console for each case, so the exact comparison below sees one message only.
    ScriptedConsole console;
    try {
      c.action();
      // Unlike FAIL, this does not leave the test, so the remaining cases still run.
      ADD_FAILURE() << c.name << ": no stop";
    } catch (const RunStopped& stopped) {
      EXPECT_EQ(stopped.exitCode, 101) << c.name;
    }
    EXPECT_EQ(console.output(), "Fehler: Schreibfehler bei " + c.path + "\n") << c.name;
  }
}

TEST(RenameAndRemove, WorkThroughCaseResolution) {
  ScopedTempDir dir;
  dir.write("Work.tmp", "new");
  dir.write("data.dat", "old");
  // Both names are resolved: the source is found as "Work.tmp", and the target keeps the spelling
  // "data.dat" it has on disk.
  renameFile(dir.file("WORK.TMP"), dir.file("DATA.DAT"));
  EXPECT_EQ(dir.read("data.dat"), "new");
  EXPECT_FALSE(dir.exists("Work.tmp"));
  removeFile(dir.file("DATA.DAT"));
  EXPECT_FALSE(dir.exists("data.dat"));
  removeFile(dir.file("DATA.DAT"));  // missing: no error
}

TEST(AppendFileBytes, AppendsAndCreates) {
  ScopedTempDir dir;
  appendFileBytes(dir.file("Box.ips"), "eins\r\n");
  appendFileBytes(dir.file("BOX.IPS"), "zwei\r\n");
  EXPECT_EQ(dir.read("Box.ips"), "eins\r\nzwei\r\n");
  EXPECT_FALSE(dir.exists("BOX.IPS"));
}

TEST(AppendFileBytes, AWriteThatFailsHalfWayLeavesTheOldContent) {
  ScopedTempDir dir;
  dir.write("BOX.IPS", std::string(100, 'a'));
  ScriptedConsole console;
  {
    // The file holds 100 bytes and may grow to 150, so 50 of the 100 new bytes fit before the
    // write fails. They must be cut off again. The block ends the limit before the file is
    // checked.
    FileSizeLimit limit(150);
    EXPECT_EQ(stopCode([&] { appendFileBytes(dir.file("BOX.IPS"), std::string(100, 'b')); }), 101);
  }
  EXPECT_EQ(dir.read("BOX.IPS"), std::string(100, 'a'));
  EXPECT_EQ(console.output(), "Fehler: Schreibfehler bei " + dir.file("BOX.IPS") + "\n");
}

TEST(CreateNewFile, RefusesAnExistingNameInAnyCaseAndRemovesAHalfFile) {
  ScopedTempDir dir;
  dir.write("jub00001.msg", "old");
  // The names differ only in case, which the file system itself would accept as two files; the
  // refusal has to come from resolving the name first.
  EXPECT_FALSE(createNewFile(dir.file("JUB00001.MSG"), "new"));
  EXPECT_EQ(dir.read("jub00001.msg"), "old");
  EXPECT_TRUE(createNewFile(dir.file("JUB00002.MSG"), "new"));
  EXPECT_EQ(dir.read("JUB00002.MSG"), "new");

  ScriptedConsole console;
  {
    // Only 10 of 50 bytes fit. A partial file left behind would also make a later attempt with the
    // same name be refused.
    FileSizeLimit limit(10);
    EXPECT_EQ(stopCode([&] { createNewFile(dir.file("JUB00003.MSG"), std::string(50, 'x')); }),
              101);
  }
  EXPECT_FALSE(dir.exists("JUB00003.MSG"));
  EXPECT_EQ(console.output(), "Fehler: Schreibfehler bei " + dir.file("JUB00003.MSG") + "\n");
}

TEST(ReplaceFile, KeepsTheOldFileAsBackupAndLeavesNoWorkFile) {
  ScopedTempDir dir;
  dir.write("Jubilot.log", "old\r\n");
  dir.write("JUBILLOG.BAK", "older\r\n");
  // The new content lands under the existing spelling "Jubilot.log", and the previous backup
  // "older" gives way to "old".
  replaceFile(dir.file("JUBILOT.LOG"), "new\r\n", dir.file("JUBILTMP.$$$"),
              dir.file("JUBILLOG.BAK"));
  EXPECT_EQ(dir.read("Jubilot.log"), "new\r\n");
  EXPECT_EQ(dir.read("JUBILLOG.BAK"), "old\r\n");
  EXPECT_FALSE(dir.exists("JUBILTMP.$$$"));
  EXPECT_FALSE(dir.exists("JUBILOT.LOG"));
}

TEST(ReplaceFile, AFailedWriteKeepsTheOldFileWholeAndRemovesTheWorkFile) {
  ScopedTempDir dir;
  dir.write("JUBILOT.LOG", "old\r\n");
  ScriptedConsole console;
  {
    // The old file's 5 bytes are below the limit and the 100 new ones are not, so it is the work
    // file that fails. That is why the message names the work path.
    FileSizeLimit limit(20);
    EXPECT_EQ(stopCode([&] {
                replaceFile(dir.file("JUBILOT.LOG"), std::string(100, 'n'),
                            dir.file("JUBILTMP.$$$"), dir.file("JUBILLOG.BAK"));
              }),
              101);
  }
  EXPECT_EQ(dir.read("JUBILOT.LOG"), "old\r\n");
  EXPECT_FALSE(dir.exists("JUBILTMP.$$$"));
  EXPECT_EQ(console.output(), "Fehler: Schreibfehler bei " + dir.file("JUBILTMP.$$$") + "\n");
}

TEST(ReplaceFile, ABackupThatCannotBeMadeStopsBeforeTheFileIsTouched) {
  ScopedTempDir dir;
  dir.write("JUBILOT.LOG", "old\r\n");
  dir.makeDir("JUBILLOG.BAK");
  // With an entry inside, the directory cannot be removed even by a call that deletes empty
  // directories, so the backup name stays blocked.
  dir.write("JUBILLOG.BAK/x", "in the way");
  ScriptedConsole console;
  EXPECT_EQ(stopCode([&] {
              replaceFile(dir.file("JUBILOT.LOG"), "new\r\n", dir.file("JUBILTMP.$$$"),
                          dir.file("JUBILLOG.BAK"));
            }),
            101);
  EXPECT_EQ(dir.read("JUBILOT.LOG"), "old\r\n");
  EXPECT_FALSE(dir.exists("JUBILTMP.$$$"));
}

TEST(RandomAccessFile, ReadsPiecesAtAnyPositionInAnyOrder) {
  ScopedTempDir dir;
  dir.write("Fido/NodeList.Idx", "0123456789abcdef");
  RandomAccessFile file;
  ASSERT_EQ(file.open(dir.file("FIDO/NODELIST.IDX")), ReadStatus::Ok);
  EXPECT_TRUE(file.isOpen());
  EXPECT_EQ(file.size(), 16u);
  EXPECT_EQ(file.read(10, 6), "abcdef");
  EXPECT_EQ(file.read(0, 3), "012");
  EXPECT_EQ(file.read(15, 1), "f");
  // A count of 0 gives "" at the end and even far behind it, so the position is not checked
  // against the size when nothing is read.
  EXPECT_EQ(file.read(16, 0), "");
  EXPECT_EQ(file.read(1000, 0), "");
  file.close();
  EXPECT_FALSE(file.isOpen());
  EXPECT_EQ(file.size(), 0u);
  file.close();  // closing twice does nothing
}

TEST(RandomAccessFile, MissingFilesAndDirectoriesAreNotFound) {
  ScopedTempDir dir;
  dir.makeDir("LISTS");
  dir.write("A.TXT", "a");
  RandomAccessFile file;
  // Opened first so that the failing open below has a file to close; otherwise isOpen would be
  // false in any case.
  ASSERT_EQ(file.open(dir.file("A.TXT")), ReadStatus::Ok);
  EXPECT_EQ(file.open(dir.file("NONE.TXT")), ReadStatus::NotFound);
  EXPECT_FALSE(file.isOpen());  // the file open before is closed
  EXPECT_EQ(file.open(dir.file("LISTS")), ReadStatus::NotFound);
  EXPECT_FALSE(file.isOpen());
  // A file used as a directory is reported by the system with another error (ENOTDIR) than a
  // missing name (ENOENT); both have to give NotFound.
  EXPECT_EQ(file.open(dir.file("A.TXT/B")), ReadStatus::NotFound);
}

TEST(RandomAccessFile, AReadPastTheEndStopsWithTheReadError) {
  struct Case {
    const char* what;
    std::uint64_t offset;
    std::size_t count;
  };
  // The file has 10 bytes. In the last case offset plus count wraps round to 3, so a check of the
  // form offset + count <= size would let it through.
  const Case cases[] = {
      {"one byte too many", 0, 11},
      {"across the end", 8, 3},
      {"at the end", 10, 1},
      {"far beyond", 1u << 31, 6},
      {"offset that wraps with the count", UINT64_MAX - 2, 6},
  };
  ScopedTempDir dir;
  dir.write("LIST.TXT", "0123456789");
  for (const Case& c : cases) {
    RandomAccessFile file;
    ASSERT_EQ(file.open(dir.file("LIST.TXT")), ReadStatus::Ok);
    ScriptedConsole console;
    EXPECT_EQ(stopCode([&] { file.read(c.offset, c.count); }), 100) << c.what;
    EXPECT_EQ(console.output(), "Fehler: Lesefehler bei " + dir.file("LIST.TXT") + "\n") << c.what;
  }
}

TEST(RandomAccessFile, AFileThatShrankAfterOpeningIsAReadError) {
  ScopedTempDir dir;
  dir.write("LIST.TXT", "0123456789");
  RandomAccessFile file;
  ASSERT_EQ(file.open(dir.file("LIST.TXT")), ReadStatus::Ok);
  dir.write("LIST.TXT", "0123");
  // The size is the one taken at opening, so it no longer matches the disk.
  EXPECT_EQ(file.size(), 10u);
  EXPECT_EQ(file.read(0, 4), "0123");
  ScriptedConsole console;
  // Bytes 2 to 6 lie inside the remembered 10, but the disk now has only 4. The read gets "23" and
  // must stop, not hand out the short piece.
  EXPECT_EQ(stopCode([&] { file.read(2, 5); }), 100);
}

TEST(RandomAccessFile, MovingHandsTheOpenFileOn) {
  ScopedTempDir dir;
  dir.write("A.TXT", "aaaa");
  dir.write("B.TXT", "bb");
  RandomAccessFile a;
  ASSERT_EQ(a.open(dir.file("A.TXT")), ReadStatus::Ok);
  RandomAccessFile b(std::move(a));
  // The source has to give up its descriptor, or both objects would close the same one.
  EXPECT_FALSE(a.isOpen());  // NOLINT: a moved-from file is closed
  EXPECT_EQ(b.size(), 4u);
  EXPECT_EQ(b.read(1, 2), "aa");
  RandomAccessFile c;
  ASSERT_EQ(c.open(dir.file("B.TXT")), ReadStatus::Ok);
  // The target still holds B.TXT, which must be closed before it takes over A.TXT. B.TXT has 2
  // bytes, so a size of 4 and a byte at position 3 can only come from A.TXT.
  c = std::move(b);
  EXPECT_EQ(c.size(), 4u);
  EXPECT_EQ(c.read(3, 1), "a");
}

TEST(RandomAccessFile, PositionsBeyondFourGigabytesInASparseFile) {
  ScopedTempDir dir;
  // 4294967303; cut to 32 bits it would be 7, so a narrow offset anywhere on the way reads the
  // wrong place or fails.
  const std::uint64_t far = (std::uint64_t{1} << 32) + 7;
  if (!jubilot::testing::writeSparseFile(dir.file("BIG.IDX"), far + 3, {{far, "end"}})) {
    GTEST_SKIP() << "no sparse file of that size here";
  }
  RandomAccessFile file;
  ASSERT_EQ(file.open(dir.file("BIG.IDX")), ReadStatus::Ok);
  EXPECT_EQ(file.size(), far + 3);
  // The first byte comes from the hole in front of "end" and reads as zero. The length 4 is needed
  // because a string built from the bare literal would stop at that zero.
  EXPECT_EQ(file.read(far - 1, 4), std::string("\0end", 4));
}


TEST(ServeFromMemory, ReadersSeeTheBytesUntilItStops) {
  ScopedTempDir dir;
  dir.write("DISK.TXT", "disk\r\n");
  const std::string path = dir.file("MEM.TXT");
  serveFromMemory(path,
                  "eins\r\nzwei\x1A"
                  "drei");
  // This path also exists on disk; while it is registered, the bytes from memory win.
  serveFromMemory(dir.file("DISK.TXT"), "memory\r\n");
  EXPECT_TRUE(fileExists(path));
  std::vector<Text> lines;
  ASSERT_EQ(readTextLines(path, lines), ReadStatus::Ok);
  // Ctrl-Z ends the text for the line reader, so "drei" is no line, while the size of 15 below
  // counts every byte: 6 + 4 + 1 + 4.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].str(), "zwei");
  std::string bytes;
  ASSERT_EQ(readFileBytes(dir.file("DISK.TXT"), bytes), ReadStatus::Ok);
  EXPECT_EQ(bytes, "memory\r\n");
  RandomAccessFile file;
  ASSERT_EQ(file.open(path), ReadStatus::Ok);
  EXPECT_EQ(file.size(), 15u);
  EXPECT_EQ(file.read(6, 4), "zwei");
  jubilot::testing::ScriptedConsole console;
  try {
    // 12 + 4 is 16, one byte more than the 15 there are; memory keeps the same end check as the
    // disk.
    file.read(12, 4);
    ADD_FAILURE() << "a read past the end must stop";
  } catch (const RunStopped& stopped) {
    EXPECT_EQ(stopped.exitCode, 100);
  }
  stopServingFromMemory();
  EXPECT_FALSE(fileExists(path));
  // Serving has only covered the file on disk, whose own content shows again.
  ASSERT_EQ(readFileBytes(dir.file("DISK.TXT"), bytes), ReadStatus::Ok);
  EXPECT_EQ(bytes, "disk\r\n");
}



TEST(AppendAllOrNothing, KeepsTheOrderOfEachFileAcrossItsSpellingsAndCreatesWhatIsMissing) {
  ScopedTempDir dir;
  dir.write("Box.ips", "alt\r\n");
  // AppendPiece holds views, so the paths and `joined` are kept in variables that outlive the
  // call.
  const std::string box = dir.file("Box.ips");
  const std::string boxUpper = dir.file("BOX.IPS");
  const std::string fresh = dir.file("NEU.IPS");
  // Two pieces that lie one behind the other in memory, and one apart.
  const std::string joined = "eins\r\nzwei\r\n";
  // Box.ips gets its three pieces in list order although another file lies between them and one
  // uses the other spelling. The empty piece adds nothing to NEU.IPS.
  const std::vector<AppendPiece> pieces = {
      {box, std::string_view(joined).substr(0, 6)},
      {fresh, "neu\r\n"},
      {boxUpper, std::string_view(joined).substr(6)},
      {fresh, ""},
      {box, "drei\r\n"},
  };
  EXPECT_TRUE(appendAllOrNothing(pieces));
  EXPECT_EQ(dir.read("Box.ips"), "alt\r\neins\r\nzwei\r\ndrei\r\n");
  EXPECT_FALSE(dir.exists("BOX.IPS"));
  EXPECT_EQ(dir.read("NEU.IPS"), "neu\r\n");
  // With nothing to append, nothing can fail, so the result is true.
  EXPECT_TRUE(appendAllOrNothing({}));
}

TEST(AppendAllOrNothing, AFailureTakesEverythingBackWithoutAMessage) {
  struct Case {
    const char* name;
    std::uint64_t sizeLimit;  // 0: none
    bool directory;           // a directory stands where the last file should be
  };
  // BOX.IPS grows to 5 + 20 + 20 = 45 bytes. A limit of 30 stops it in its second piece; 46 lets
  // it and NEU.IPS through and stops LETZT.IPS on its way from 30 to 50, when the other two are
  // already written and must be undone.
  const Case cases[] = {
      {"a directory where the last file should be", 0, true},
      {"the first file full half-way", 30, false},
      {"the last file full", 46, false},
  };
  const std::string last(30, 'l');
  for (const Case& c : cases) {
    ScopedTempDir dir;
    dir.write("BOX.IPS", "alt\r\n");
    if (c.directory) {
      dir.makeDir("LETZT.IPS");
    } else {
      dir.write("LETZT.IPS", last);
    }
    const std::string big(20, 'x');
    const std::string box = dir.file("BOX.IPS");
    const std::string fresh = dir.file("NEU.IPS");
    const std::string lastFile = dir.file("LETZT.IPS");
    const std::vector<AppendPiece> pieces = {
        {box, big}, {fresh, "neu\r\n"}, {box, big}, {lastFile, big}};
    ScriptedConsole console;
    bool written = true;
    {
      // Set only after the files are prepared and lifted at the end of the block, so the limit
      // acts on the append alone; the case without a limit leaves it empty.
      std::optional<FileSizeLimit> limit;
      if (c.sizeLimit != 0) {
        limit.emplace(c.sizeLimit);
      }
      written = appendAllOrNothing(pieces);
    }
    EXPECT_FALSE(written) << c.name;
    EXPECT_EQ(dir.read("BOX.IPS"), "alt\r\n") << c.name;
    EXPECT_FALSE(dir.exists("NEU.IPS")) << c.name;
    if (!c.directory) {
      EXPECT_EQ(dir.read("LETZT.IPS"), last) << c.name;
    }
    // Silence is part of the contract: the caller repeats the appends one by one and reports the
    // failure then, so a message here would appear twice.
    EXPECT_EQ(console.output(), "") << c.name;
  }
}


// Files larger than one piece of the look through the file: the line end
// and the Ctrl-Z are found wherever they lie.
TEST(AppendTextLine, FindsTheLastLineEndAndACtrlZAnywhereInALargeFile) {
  // 65534 + 2 is 65536, so whatever follows the CR LF falls into the second piece.
  const std::string full(65534, 'a');  // with CR LF exactly one piece
  struct Case {
    const char* name;
    std::string before;
    std::string after;
  };
  // Whether a CR LF goes in front of "neu" depends on what is left after the cut at Ctrl-Z:
  // "b\r\n" is complete and gets none, "b" is unfinished and gets one.
  const Case cases[] = {
      {"a line end at the end of the first piece", full + "\r\n", full + "\r\nneu\r\n"},
      {"no line end after a full first piece", full + "ab", full + "ab\r\nneu\r\n"},
      {"no line end in the second piece", full + "\r\nb", full + "\r\nb\r\nneu\r\n"},
      {"a Ctrl-Z in the second piece",
       full + "\r\nb\r\n\x1A"
              "c\r\n",
       full + "\r\nb\r\nneu\r\n"},
      {"a Ctrl-Z after an unfinished line", full + "\r\nb\x1A", full + "\r\nb\r\nneu\r\n"},
  };
  for (const Case& c : cases) {
    ScopedTempDir dir;
    dir.write("F.TXT", c.before);
    appendTextLine(dir.file("F.TXT"), "neu", dir.file("WORK.$$$"), dir.file("F.BAK"));
    EXPECT_EQ(dir.read("F.TXT"), c.after) << c.name;
    // Must hold on both ways, the plain append and the rewrite through the work file.
    EXPECT_FALSE(dir.exists("WORK.$$$")) << c.name;
  }
}

}  // namespace
}  // namespace jubilot::platform
