/*
 * Checks the append functions against real files in a temporary directory, comparing the bytes and
 * file names left behind. stopCode catches a stop and hands back its exit code, while a
 * ScriptedConsole collects the error text. Failures are provoked by a file size limit, by
 * /dev/full and by directories that are missing or stand where a file should be. The TextAppender
 * tests share a fixture with fixed work and backup names, so a test can also see whether opening
 * rewrote the file.
 */
#include "platform/appending.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/stop.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/scoped_temp_dir.h"
#include "tests/support/scripted_console.h"

namespace jubilot::platform {
namespace {

using jubilot::testing::FileSizeLimit;
using jubilot::testing::ScopedTempDir;
using jubilot::testing::ScriptedConsole;
using jubilot::testing::stopCode;

// ---------------------------------------------------------------- appendFileBytes

TEST(AppendFileBytes, AppendsAndCreatesWhateverTheCaseOfTheName) {
  ScopedTempDir dir;
  appendFileBytes(dir.file("Box.ips"), "eins\r\n");
  // This call has to find Box.ips under its other spelling; a second file named BOX.IPS would mean
  // the text was split.
  appendFileBytes(dir.file("BOX.IPS"), "zwei\r\n");
  EXPECT_EQ(dir.read("Box.ips"), "eins\r\nzwei\r\n");
  EXPECT_FALSE(dir.exists("BOX.IPS"));
}

TEST(AppendFileBytes, AWriteThatFailsHalfWayLeavesTheOldContentOrNoFile) {
  ScopedTempDir dir;
  dir.write("BOX.IPS", std::string(100, 'a'));
  ScriptedConsole console;
  {
    // Of the 100 new bytes only 50 fit behind the 100 old ones, so the write breaks off in the
    // middle. The new file has room for 150 of its 200 bytes and then has to vanish.
    FileSizeLimit limit(150);
    EXPECT_EQ(stopCode([&] { appendFileBytes(dir.file("BOX.IPS"), std::string(100, 'b')); }), 101);
    EXPECT_EQ(stopCode([&] { appendFileBytes(dir.file("NEU.IPS"), std::string(200, 'n')); }), 101);
  }
  EXPECT_EQ(dir.read("BOX.IPS"), std::string(100, 'a'));
  EXPECT_FALSE(dir.exists("NEU.IPS"));
  EXPECT_EQ(console.output(), "Fehler: Schreibfehler bei " + dir.file("BOX.IPS") +
                                  "\nFehler: Schreibfehler bei " + dir.file("NEU.IPS") + "\n");
}

TEST(AppendFileBytes, FailuresStopWithExitCode101AndTheMessage) {
  ScopedTempDir dir;
  dir.makeDir("BLOCKED");
  struct Case {
    const char* name;
    std::string path;
  };
  // The cases fail at different points: /dev/full can be opened but refuses the data, while a
  // directory or a missing parent already prevents the opening.
  const Case cases[] = {
      {"a full disk", "/dev/full"},
      {"a directory in its place", dir.file("BLOCKED")},
      {"a missing directory", dir.file("NO/X.TXT")},
  };
  for (const Case& c : cases) {
    ScriptedConsole console;
    EXPECT_EQ(stopCode([&] { appendFileBytes(c.path, std::string(100, 'x')); }), 101) << c.name;
    EXPECT_EQ(console.output(), "Fehler: Schreibfehler bei " + c.path + "\n") << c.name;
  }
  EXPECT_FALSE(dir.exists("NO"));
}

// ---------------------------------------------------------------- TextAppender

// A fixture with the work and backup names of the program's own files.
class Appender : public ::testing::Test {
 protected:
  void openLog(TextAppender& file, std::string_view name = "JUBILOT.LOG") const {
    file.open(dir_.file(name), dir_.file("JUBILTMP.$$$"), dir_.file("JUBILLOG.BAK"));
  }
  ScopedTempDir dir_;
};

TEST_F(Appender, TheEndOfTheFileDecidesWhatComesBeforeTheFirstAppend) {
  struct Case {
    const char* what;
    std::string before;
    std::string after;  // after two appends
    bool rewritten;     // through the work file, with the old file as backup
  };
  // The line end is judged on what remains in front of the Ctrl-Z: "a@b, X" is left unfinished and
  // gets CR LF before the first append, while a lone Ctrl-Z leaves an empty file, which gets none.
  // One literal is split after \x1A because the a of "alt" would otherwise count as a further hex
  // digit.
  const Case cases[] = {
      {"a last line without its line end", "a@b, X", "a@b, X\r\neins\r\nzwei\r\n", false},
      {"a last line ending in LF only", "a@b, X\n", "a@b, X\neins\r\nzwei\r\n", false},
      {"a last line ending in CR LF", "a@b, X\r\n", "a@b, X\r\neins\r\nzwei\r\n", false},
      {"an empty file", "", "eins\r\nzwei\r\n", false},
      {"Ctrl-Z behind the last line", "a@b, X\r\n\x1A", "a@b, X\r\neins\r\nzwei\r\n", true},
      {"Ctrl-Z right after a line, bytes behind it",
       "a@b, X\x1A"
       "alt\r\n",
       "a@b, X\r\neins\r\nzwei\r\n", true},
      {"Ctrl-Z alone", "\x1A", "eins\r\nzwei\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one directory, so both files are set anew; the old backup text is a marker
    // that survives only when nothing was rewritten.
    dir_.write("JUBILOT.LOG", c.before);
    dir_.write("JUBILLOG.BAK", "alte Sicherung\r\n");
    TextAppender file;
    openLog(file);
    // The rewrite happens when the file is opened, before anything is
    // appended.
    EXPECT_EQ(dir_.read("JUBILLOG.BAK"), c.rewritten ? c.before : "alte Sicherung\r\n");
    file.append("eins\r\n");
    file.append("zwei\r\n");
    file.close();
    EXPECT_EQ(dir_.read("JUBILOT.LOG"), c.after);
    EXPECT_FALSE(dir_.exists("JUBILTMP.$$$"));
  }
}

// Files larger than one piece of the look through the file: the line end
// and the Ctrl-Z are found wherever they lie.
TEST_F(Appender, FindsTheLastLineEndAndACtrlZAnywhereInALargeFile) {
  const std::string full(65534, 'a');  // with CR LF exactly one piece
  struct Case {
    const char* name;
    std::string before;
    std::string after;
  };
  // 65534 + 2 bytes fill the first piece of 65536, so the b stands at offset 65536, in the second
  // piece. In the fourth case the Ctrl-Z lies at offset 65539; in the last it lies at 65537, and
  // cutting there leaves the b without a line end.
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
    EXPECT_FALSE(dir.exists("WORK.$$$")) << c.name;
  }
}

TEST_F(Appender, AppendsToTheFileWhateverTheCaseOfItsName) {
  dir_.write("jubilot.log", "# Log\r\n");
  appendTextLine(dir_.file("JUBILOT.LOG"), "neu", dir_.file("JUBILTMP.$$$"),
                 dir_.file("JUBILLOG.BAK"));
  EXPECT_EQ(dir_.read("jubilot.log"), "# Log\r\nneu\r\n");
  EXPECT_FALSE(dir_.exists("JUBILOT.LOG"));
}

// A run that opened the log and logged nothing leaves no empty log behind,
// whether it closes the file or leaves it to the destructor (a stop).
TEST_F(Appender, AFileItCreatedAndNeverWroteIsRemovedAgain) {
  {
    TextAppender file;
    openLog(file);
    EXPECT_TRUE(file.isOpen());
    EXPECT_TRUE(dir_.exists("JUBILOT.LOG"));
    file.close();
    EXPECT_FALSE(file.isOpen());
  }
  EXPECT_FALSE(dir_.exists("JUBILOT.LOG"));
  {
    // Without a close() the removal is left to the destructor at the end of the block.
    TextAppender file;
    openLog(file);
  }
  EXPECT_FALSE(dir_.exists("JUBILOT.LOG"));
  // A file that was there stays, even when empty.
  dir_.write("JUBILOT.LOG", "");
  {
    TextAppender file;
    openLog(file);
    file.close();
  }
  EXPECT_TRUE(dir_.exists("JUBILOT.LOG"));
  // And a file it created and wrote to stays.
  {
    TextAppender file;
    openLog(file, "OTHER.LOG");
    file.append("eins\r\n");
  }
  EXPECT_EQ(dir_.read("OTHER.LOG"), "eins\r\n");
}

// The line end put in front of the first append belongs to it: a failed
// append takes both back, and the next one puts it in again.
TEST_F(Appender, AFailedAppendIsCutBackWithTheLineEndInFrontOfIt) {
  const std::string before = "# Log\r\na@b, X";
  dir_.write("JUBILOT.LOG", before);
  ScriptedConsole console;
  TextAppender file;
  openLog(file);
  {
    // The file holds 7 + 6 = 13 bytes, so the limit is 23. The append needs 2 + 42 = 44 bytes; the
    // 10 that fit are the CR LF and eight x, and both must go again.
    FileSizeLimit limit(before.size() + 10);
    EXPECT_EQ(stopCode([&] { file.append(std::string(40, 'x') + "\r\n"); }), 101);
  }
  EXPECT_EQ(dir_.read("JUBILOT.LOG"), before);
  EXPECT_EQ(console.output(), "Fehler: Schreibfehler bei " + dir_.file("JUBILOT.LOG") + "\n");
  // The limit has ended with its block. The same object stays usable after the stop and must still
  // know that a line end is due.
  file.append("neu\r\n");
  file.close();
  EXPECT_EQ(dir_.read("JUBILOT.LOG"), before + "\r\nneu\r\n");
}

TEST_F(Appender, AFileItCreatedIsRemovedWhenItsOnlyAppendFailed) {
  ScriptedConsole console;
  {
    TextAppender file;
    openLog(file);
    // Set after the opening and, being declared later, lifted before the appender's destructor
    // runs.
    FileSizeLimit limit(10);
    EXPECT_EQ(stopCode([&] { file.append(std::string(40, 'x')); }), 101);
  }
  EXPECT_FALSE(dir_.exists("JUBILOT.LOG"));
}

TEST_F(Appender, AFileThatCannotBeOpenedStops) {
  struct Case {
    const char* what;
    std::string name;
    int code;
    std::string message;
  };
  dir_.makeDir("ADIR.LOG");
  // A path that cannot be created counts as a write error, 101; something that exists but cannot
  // be read as a file gives 100.
  const Case cases[] = {
      {"a missing directory", "NO/JUBILOT.LOG", 101, "Fehler: Schreibfehler bei "},
      {"a directory in its place", "ADIR.LOG", 100, "Fehler: Lesefehler bei "},
  };
  for (const Case& c : cases) {
    ScriptedConsole console;
    TextAppender file;
    EXPECT_EQ(stopCode([&] { openLog(file, c.name); }), c.code) << c.what;
    EXPECT_FALSE(file.isOpen()) << c.what;
    EXPECT_EQ(console.output(), c.message + dir_.file(c.name) + "\n") << c.what;
  }
  EXPECT_FALSE(dir_.exists("NO"));
}

}  // namespace
}  // namespace jubilot::platform
