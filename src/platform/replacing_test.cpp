/*
 * Runs replaceFile and writeWholeFile on real files in scratch directories and then looks at what
 * is left on disk: content, permission bits, backup and any leftover work file. The first tests
 * take replaceFile through plain files, links, a second file system and failures; the last two
 * cover writeWholeFile, which is given no backup path. A failure shows as exit code 101 and one
 * console line, so the failing tests set up a ScriptedConsole before the call and compare its text
 * afterwards.
 */
#include "platform/replacing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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

// The permission bits of the file (the link's target for a link).
unsigned modeOf(const std::string& path) {
  // Zeroed, so that after a failed stat the result is 0 besides the recorded failure.
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  // The mask drops the file type bits and keeps set-id and sticky bits along with rwx.
  return st.st_mode & 07777;
}

// Asks for the log in capitals whatever the spelling on disk; the work file and the backup stand
// in the same directory.
void replaceLog(const ScopedTempDir& dir, std::string_view bytes) {
  replaceFile(dir.file("JUBILOT.LOG"), bytes, dir.file("JUBILTMP.$$$"), dir.file("JUBILLOG.BAK"));
}

TEST(ReplaceFile, KeepsTheOldFileAsBackupAndLeavesNoWorkFile) {
  ScopedTempDir dir;
  // The name on disk differs in case from the one replaceLog passes. The existing spelling has to
  // survive, so a second file JUBILOT.LOG would be a failure.
  dir.write("Jubilot.log", "old\r\n");
  // An earlier backup is in place, so the call must also overwrite it: "older" goes and "old"
  // takes its place.
  dir.write("JUBILLOG.BAK", "older\r\n");
  replaceLog(dir, "new\r\n");
  EXPECT_EQ(dir.read("Jubilot.log"), "new\r\n");
  EXPECT_EQ(dir.read("JUBILLOG.BAK"), "old\r\n");
  EXPECT_FALSE(dir.exists("JUBILTMP.$$$"));
  EXPECT_FALSE(dir.exists("JUBILOT.LOG"));
}

TEST(ReplaceFile, AMissingFileIsMadeWithoutABackup) {
  ScopedTempDir dir;
  replaceLog(dir, "new\r\n");
  EXPECT_EQ(dir.read("JUBILOT.LOG"), "new\r\n");
  EXPECT_FALSE(dir.exists("JUBILLOG.BAK"));
  EXPECT_FALSE(dir.exists("JUBILTMP.$$$"));
}

TEST(ReplaceFile, TheNewFileKeepsThePermissionBitsOfTheOld) {
  // A file newly made with default rights could match one of these by chance, but not all four:
  // 0755 has execute bits, and 0640 and 0604 treat group and others differently.
  for (const unsigned mode : {0600u, 0640u, 0604u, 0755u}) {
    SCOPED_TRACE(mode);
    ScopedTempDir dir;
    dir.write("JUBILOT.LOG", "old\r\n");
    ASSERT_EQ(::chmod(dir.file("JUBILOT.LOG").c_str(), mode), 0);
    replaceLog(dir, "new\r\n");
    EXPECT_EQ(dir.read("JUBILOT.LOG"), "new\r\n");
    EXPECT_EQ(modeOf(dir.file("JUBILOT.LOG")), mode);
    EXPECT_EQ(dir.read("JUBILLOG.BAK"), "old\r\n");
  }
}

// A log kept elsewhere (a synced folder) through a link: the link stays,
// its target gets the new content and keeps its permission bits, the
// backup stands beside the link, and no work file is left in either place.
TEST(ReplaceFile, ALinkStaysAndItsTargetIsReplaced) {
  struct Case {
    const char* what;
    const char* target;  // below the scratch directory
    bool relative;
  };
  const Case cases[] = {
      {"target beside the link", "prog/real.log", false},
      {"target in another directory", "sync/JUBILOT.LOG", false},
      {"relative link into another directory", "sync/deep/log.txt", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedTempDir dir;
    dir.makeDir("prog");
    dir.write(c.target, "old\r\n");
    ASSERT_EQ(::chmod(dir.file(c.target).c_str(), 0600), 0);
    const std::string link = dir.file("prog/JUBILOT.LOG");
    // A relative link is resolved from the directory it stands in: "../sync/deep/log.txt" leads
    // from prog/ back up to the scratch directory. Taken from the current directory, it would miss
    // the target.
    std::filesystem::create_symlink(c.relative ? "../" + std::string(c.target) : dir.file(c.target),
                                    link);
    // The lower-case name must first be matched to the link JUBILOT.LOG, and only then can the
    // link be followed.
    replaceFile(dir.file("prog/jubilot.log"), "new\r\n", dir.file("prog/JUBILTMP.$$$"),
                dir.file("prog/JUBILLOG.BAK"));
    // is_symlink looks at the link itself; a rename onto the link's path would have turned it into
    // a regular file.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(dir.read(c.target), "new\r\n");
    EXPECT_EQ(modeOf(dir.file(c.target)), 0600u);
    EXPECT_EQ(dir.read("prog/JUBILLOG.BAK"), "old\r\n");
    // The backup must hold the old bytes itself. Were it a link to the target, it would show the
    // new content.
    EXPECT_FALSE(std::filesystem::is_symlink(dir.file("prog/JUBILLOG.BAK")));
    // The directory of the target is where a work file for the rename would stand, under the same
    // name as the one passed in.
    const std::filesystem::path targetDir = std::filesystem::path(dir.file(c.target)).parent_path();
    EXPECT_FALSE(std::filesystem::exists(targetDir / "JUBILTMP.$$$"));
    EXPECT_FALSE(dir.exists("prog/JUBILTMP.$$$"));
  }
}

// A link into another file system: the work file is written beside the
// target, where the rename can replace it in one step.
TEST(ReplaceFile, ALinkIntoAnotherFileSystemHasItsTargetReplacedThere) {
  struct stat shm {};
  struct stat tmp {};
  // Differing device numbers prove two file systems. On one and the same, the test would only
  // repeat the previous one, so it is skipped.
  if (::stat("/dev/shm", &shm) != 0 || ::access("/dev/shm", W_OK) != 0 ||
      ::stat(std::filesystem::temp_directory_path().c_str(), &tmp) != 0 ||
      shm.st_dev == tmp.st_dev) {
    GTEST_SKIP() << "no second file system at /dev/shm";
  }
  ScopedTempDir prog;
  ScopedTempDir elsewhere("/dev/shm");
  elsewhere.write("JUBILOT.LOG", "old\r\n");
  std::filesystem::create_symlink(elsewhere.file("JUBILOT.LOG"), prog.file("JUBILOT.LOG"));
  // The work path passed here is on the wrong side: rename fails across file systems, so it cannot
  // be used as it stands.
  replaceFile(prog.file("JUBILOT.LOG"), "new\r\n", prog.file("JUBILTMP.$$$"),
              prog.file("JUBILLOG.BAK"));
  EXPECT_TRUE(std::filesystem::is_symlink(prog.file("JUBILOT.LOG")));
  EXPECT_EQ(elsewhere.read("JUBILOT.LOG"), "new\r\n");
  EXPECT_EQ(prog.read("JUBILLOG.BAK"), "old\r\n");  // a copy: no link across file systems
  EXPECT_FALSE(prog.exists("JUBILTMP.$$$"));
  EXPECT_FALSE(elsewhere.exists("JUBILTMP.$$$"));
}

TEST(ReplaceFile, AFailedWriteKeepsTheOldFileWholeAndRemovesTheWorkFile) {
  ScopedTempDir dir;
  dir.write("JUBILOT.LOG", "old\r\n");
  ScriptedConsole console;
  {
    // 100 bytes do not fit under a limit of 20, so the write fails partway. The inner block ends
    // the limit before the checks.
    FileSizeLimit limit(20);
    EXPECT_EQ(stopCode([&] { replaceLog(dir, std::string(100, 'n')); }), 101);
  }
  EXPECT_EQ(dir.read("JUBILOT.LOG"), "old\r\n");
  EXPECT_FALSE(dir.exists("JUBILTMP.$$$"));
  // No backup is left either: the new content has to be written out before the old file is backed
  // up.
  EXPECT_FALSE(dir.exists("JUBILLOG.BAK"));
  // The message names the work file, since that is where the write failed, and not the log.
  EXPECT_EQ(console.output(), "Fehler: Schreibfehler bei " + dir.file("JUBILTMP.$$$") + "\n");
}

TEST(ReplaceFile, AFailedWriteBesideALinksTargetLeavesNoWorkFileThere) {
  ScopedTempDir dir;
  dir.makeDir("prog");
  dir.write("sync/JUBILOT.LOG", "old\r\n");
  std::filesystem::create_symlink(dir.file("sync/JUBILOT.LOG"), dir.file("prog/JUBILOT.LOG"));
  ScriptedConsole console;
  {
    FileSizeLimit limit(20);
    EXPECT_EQ(stopCode([&] {
                replaceFile(dir.file("prog/JUBILOT.LOG"), std::string(100, 'n'),
                            dir.file("prog/JUBILTMP.$$$"), dir.file("prog/JUBILLOG.BAK"));
              }),
              101);
  }
  // The old content is read at the target, which must be untouched although the failed write took
  // place in its directory.
  EXPECT_EQ(dir.read("sync/JUBILOT.LOG"), "old\r\n");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("prog/JUBILOT.LOG")));
  EXPECT_FALSE(dir.exists("sync/JUBILTMP.$$$"));
  EXPECT_FALSE(dir.exists("prog/JUBILTMP.$$$"));
  // The message keeps the work path the caller gave, in prog/, even though the work file belongs
  // beside the target in sync/.
  EXPECT_EQ(console.output(), "Fehler: Schreibfehler bei " + dir.file("prog/JUBILTMP.$$$") + "\n");
}

TEST(ReplaceFile, ABackupThatCannotBeMadeStopsBeforeTheFileIsTouched) {
  ScopedTempDir dir;
  dir.write("JUBILOT.LOG", "old\r\n");
  dir.makeDir("JUBILLOG.BAK");
  // With a file inside, the directory can neither be unlinked nor be replaced by a rename, so
  // making the backup must fail.
  dir.write("JUBILLOG.BAK/x", "in the way");
  ScriptedConsole console;
  EXPECT_EQ(stopCode([&] { replaceLog(dir, "new\r\n"); }), 101);
  EXPECT_EQ(dir.read("JUBILOT.LOG"), "old\r\n");
  EXPECT_FALSE(dir.exists("JUBILTMP.$$$"));
  // Here the new content could be written, so the message names the backup as the file that
  // failed.
  EXPECT_EQ(console.output(), "Fehler: Schreibfehler bei " + dir.file("JUBILLOG.BAK") + "\n");
}

// A whole file for another program: written through the work file beside
// it, no backup, and every failure names the file itself.
void writeCalendar(const ScopedTempDir& dir, std::string_view name, std::string_view bytes) {
  const std::string path = dir.file(std::string(name));
  // Cuts after the last slash, so ".../cal/dates.ics" gives ".../cal/JUBILTMP.$$$". Being in the
  // same directory, it can be renamed onto the file.
  const std::string work = path.substr(0, path.rfind('/') + 1) + "JUBILTMP.$$$";
  writeWholeFile(path, bytes, work);
}

TEST(WriteWholeFile, ReplacesTheFileWithoutABackupAndLeavesNoWorkFile) {
  ScopedTempDir dir;
  dir.write("cal/Dates.ics", "old\r\n");
  ASSERT_EQ(::chmod(dir.file("cal/Dates.ics").c_str(), 0640), 0);
  writeCalendar(dir, "cal/dates.ics", "new\r\n");
  EXPECT_EQ(dir.read("cal/Dates.ics"), "new\r\n");
  EXPECT_EQ(modeOf(dir.file("cal/Dates.ics")), 0640u);
  // Lists the whole directory, which rules out a work file, a backup and a second "dates.ics" in
  // one check.
  EXPECT_EQ(dir.names("cal"), std::vector<std::string>{"Dates.ics"});
}

TEST(WriteWholeFile, EveryFailureNamesTheFileAndLeavesNothingBehind) {
  struct Case {
    const char* what;
    const char* name;
    std::size_t sizeLimit;  // 0: none
  };
  const Case cases[] = {
      {"a directory stands at the path", "cal/dir.ics", 0},
      {"the directory is missing", "missing/dates.ics", 0},
      {"the disk takes only part of it", "cal/dates.ics", 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedTempDir dir;
    dir.makeDir("cal/dir.ics");
    dir.write("cal/dates.ics", "old\r\n");
    ScriptedConsole console;
    {
      // Optional, as two of the three cases run without a limit; it ends with the block, before
      // the files are checked.
      std::optional<FileSizeLimit> limit;
      if (c.sizeLimit > 0) {
        limit.emplace(c.sizeLimit);
      }
      EXPECT_EQ(stopCode([&] { writeCalendar(dir, c.name, std::string(100, 'n')); }), 101);
    }
    // Unlike replaceFile, whose message names the work file, a failed write here is reported under
    // the name of the file itself.
    EXPECT_EQ(console.output(), "Fehler: Schreibfehler bei " + dir.file(c.name) + "\n");
    // In the third case this is the file being replaced; in the other two it is a bystander.
    EXPECT_EQ(dir.read("cal/dates.ics"), "old\r\n");
    EXPECT_FALSE(dir.exists("cal/JUBILTMP.$$$"));
    EXPECT_FALSE(dir.exists("missing"));
  }
}

}  // namespace
}  // namespace jubilot::platform
