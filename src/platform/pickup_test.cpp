/*
 * Runs the placing of files for another program against a real scratch directory and checks what
 * is left on the disk, what is reported and which exit code stops the run. The fixture tests start
 * with an empty AUTOEXEC directory, put files or obstacles there, and call createPickupFile,
 * PickupAppends or takeBack. Failures come from real conditions such as links, FIFOs, a missing
 * directory or a file size limit. Where the directory's entries are compared whole, a leftover
 * work file or a second spelling of a name fails the test too.
 */
#include "platform/pickup.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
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

// One append through PickupAppends, the file closed again at once.
std::optional<Placement> appendToPickupFile(std::string_view path, std::string_view bytes) {
  PickupAppends appends;
  std::optional<Placement> placed = appends.append(path, bytes);
  // Closed here and not left to the destructor, which ignores a failed close. When append itself
  // stops the run, the destructor still closes the file.
  appends.close();
  return placed;
}

// An AUTOEXEC directory in a scratch directory, and what is in it.
class Pickup : public ::testing::Test {
 protected:
  void SetUp() override { dir_.makeDir("AUTOEXEC"); }

  std::string path(std::string_view name) const {
    return dir_.file("AUTOEXEC/" + std::string(name));
  }
  // In the same directory as the target, since a hard link or a rename needs both names on one
  // file system.
  std::string work() const { return path("JUBILTMP.$$$"); }

  std::vector<std::string> entries() const { return dir_.names("AUTOEXEC"); }

  // Puts `kind` under `name` in AUTOEXEC: "file", "link" (to a file
  // outside, OUTSIDE.TXT), "dangling", "fifo" or "directory".
  void place(std::string_view kind, std::string_view name) const {
    const std::string at = path(name);
    if (kind == "file") {
      dir_.write("AUTOEXEC/" + std::string(name), "alt\r\n");
    } else if (kind == "link") {
      // Known bytes in the target, outside AUTOEXEC, so that a test can tell when something was
      // written through the link.
      dir_.write("OUTSIDE.TXT", "draussen\r\n");
      std::filesystem::create_symlink(dir_.file("OUTSIDE.TXT"), at);
    } else if (kind == "dangling") {
      std::filesystem::create_symlink(dir_.file("NOWHERE.TXT"), at);
    } else if (kind == "fifo") {
      // A failed ASSERT here ends only place, not the test that called it.
      ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0);
    } else {
      dir_.makeDir("AUTOEXEC/" + std::string(name));
    }
  }

  ScopedTempDir dir_;
};

// ---------------------------------------------------------------- a new file

TEST_F(Pickup, ANewFileAppearsWholeUnderItsNameAndNoWorkFileRemains) {
  // The two differ only in the fdatasync before the link, so the visible result must be the same.
  for (const Durability durability : {Durability::Flushed, Durability::Cached}) {
    SCOPED_TRACE(static_cast<int>(durability));
    // The file of the round before would make the name taken and give nullopt; in the first round
    // there is nothing to remove, which is no error.
    std::filesystem::remove(path("ZBOX.ips"));
    const std::optional<Placement> placed =
        createPickupFile(path("ZBOX.ips"), "EMP: a\r\n", work(), durability);
    ASSERT_TRUE(placed.has_value());
    EXPECT_TRUE(placed->created);
    EXPECT_EQ(placed->real, path("ZBOX.ips"));
    EXPECT_EQ(entries(), std::vector<std::string>{"ZBOX.ips"});
    EXPECT_EQ(dir_.read("AUTOEXEC/ZBOX.ips"), "EMP: a\r\n");
    // Its only name: the work name is gone, not just hidden.
    struct stat st {};
    ASSERT_EQ(::stat(path("ZBOX.ips").c_str(), &st), 0);
    EXPECT_EQ(st.st_nlink, 1u);
  }
}

// What a crashed run left under the work name is never part of a new
// file, and a link there is removed, not written through.
TEST_F(Pickup, ALeftoverUnderTheWorkNameIsReplaced) {
  for (const char* kind : {"file", "link", "dangling"}) {
    SCOPED_TRACE(kind);
    std::filesystem::remove_all(dir_.file("AUTOEXEC"));
    dir_.makeDir("AUTOEXEC");
    if (std::string_view(kind) == "file") {
      // Longer than the 5 new bytes, so that reusing the leftover without emptying it would show
      // as trailing r's.
      dir_.write("AUTOEXEC/JUBILTMP.$$$", std::string(500, 'r'));
    } else {
      place(kind, "JUBILTMP.$$$");
    }
    ASSERT_TRUE(
        createPickupFile(path("JUB00001.msg"), "neu\r\n", work(), Durability::Cached).has_value());
    EXPECT_EQ(dir_.read("AUTOEXEC/JUB00001.msg"), "neu\r\n");
    EXPECT_EQ(entries(), std::vector<std::string>{"JUB00001.msg"});
    if (std::string_view(kind) == "link") {
      EXPECT_EQ(dir_.read("OUTSIDE.TXT"), "draussen\r\n");
    }
  }
}

TEST_F(Pickup, ATakenNameInAnyCaseGivesNothingAndStaysUntouched) {
  struct Case {
    const char* kind;
    const char* name;  // the taken name; ZBOX.ips is asked for
  };
  const Case cases[] = {
      {"file", "ZBOX.ips"},      {"file", "ZBOX.IPS"}, {"file", "zbox.Ips"},
      {"directory", "ZBOX.IPS"}, {"link", "Zbox.ips"}, {"dangling", "ZBOX.IPS"},
      {"fifo", "ZBOX.IPS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.name);
    std::filesystem::remove_all(dir_.file("AUTOEXEC"));
    dir_.makeDir("AUTOEXEC");
    place(c.kind, c.name);
    // resolvePath turns the name asked for into the spelling on the disk, say ZBOX.IPS, and link
    // then fails with EEXIST, even for a dangling link; the work file is unlinked before nullopt
    // comes back.
    EXPECT_FALSE(
        createPickupFile(path("ZBOX.ips"), "neu\r\n", work(), Durability::Cached).has_value());
    EXPECT_EQ(entries(), std::vector<std::string>{c.name});
    if (std::string_view(c.kind) == "file") {
      EXPECT_EQ(dir_.read("AUTOEXEC/" + std::string(c.name)), "alt\r\n");
    }
    if (std::string_view(c.kind) == "link") {
      EXPECT_EQ(dir_.read("OUTSIDE.TXT"), "draussen\r\n");
    }
  }
}

TEST_F(Pickup, AFailedWriteLeavesNeitherTheFileNorTheWorkFile) {
  ScriptedConsole console;
  {
    // 50 bytes against a limit of 10: the write to the work file fails, so that file is unlinked
    // and link is never reached.
    FileSizeLimit limit(10);
    EXPECT_EQ(stopCode([&] {
                createPickupFile(path("JUB00001.msg"), std::string(50, 'x'), work(),
                                 Durability::Flushed);
              }),
              101);
  }
  EXPECT_TRUE(entries().empty());
  EXPECT_EQ(console.output(), "Fehler: Schreibfehler bei " + path("JUB00001.msg") + "\n");
}

TEST_F(Pickup, AMissingDirectoryIsAWriteFailure) {
  // std::filesystem::remove takes a directory only when it is empty, as SetUp left it. Opening the
  // work file then fails, since O_CREAT makes no parent directories.
  std::filesystem::remove(dir_.file("AUTOEXEC"));
  ScriptedConsole console;
  EXPECT_EQ(
      stopCode([&] { createPickupFile(path("JUB00001.msg"), "x", work(), Durability::Flushed); }),
      101);
  EXPECT_EQ(console.output(), "Fehler: Schreibfehler bei " + path("JUB00001.msg") + "\n");
  EXPECT_FALSE(dir_.exists("AUTOEXEC"));
}

// ---------------------------------------------------------------- appending

TEST_F(Pickup, AppendsToAnExistingFileOfAnyCaseAndNothingElse) {
  dir_.write("AUTOEXEC/ZBOX.IPS", "alt\r\n");
  const std::optional<Placement> placed = appendToPickupFile(path("ZBOX.ips"), "neu\r\n");
  ASSERT_TRUE(placed.has_value());
  EXPECT_FALSE(placed->created);
  // The size before the append, 3 letters and CR LF; takeBack would cut back to it.
  EXPECT_EQ(placed->oldSize, 5);
  EXPECT_EQ(placed->real, path("ZBOX.IPS"));
  EXPECT_EQ(dir_.read("AUTOEXEC/ZBOX.IPS"), "alt\r\nneu\r\n");
  EXPECT_FALSE(appendToPickupFile(path("NEU.ips"), "neu\r\n").has_value());
  EXPECT_EQ(entries(), std::vector<std::string>{"ZBOX.IPS"});
}

TEST_F(Pickup, ALinkOrAnythingButARegularFileIsAWriteFailure) {
  for (const char* kind : {"link", "dangling", "fifo", "directory"}) {
    SCOPED_TRACE(kind);
    std::filesystem::remove_all(dir_.file("AUTOEXEC"));
    dir_.makeDir("AUTOEXEC");
    place(kind, "ZBOX.IPS");
    // A new console for each kind, so that its output holds the message of this round alone.
    ScriptedConsole console;
    // The name is found for each kind, so the answer is not nullopt. O_NOFOLLOW refuses both
    // links, O_NONBLOCK makes the FIFO without a reader fail at once instead of hanging the test,
    // and a directory cannot be opened for writing.
    EXPECT_EQ(stopCode([&] { appendToPickupFile(path("ZBOX.ips"), "neu\r\n"); }), 101);
    EXPECT_EQ(console.output(), "Fehler: Schreibfehler bei " + path("ZBOX.ips") + "\n");
    EXPECT_EQ(entries(), std::vector<std::string>{"ZBOX.IPS"});
    if (std::string_view(kind) == "link") {
      EXPECT_EQ(dir_.read("OUTSIDE.TXT"), "draussen\r\n");
    }
  }
}

// A FIFO that a reader holds open can be opened for writing; it is still
// no file to append to, and the reader gets nothing.
TEST_F(Pickup, AFifoWithAReaderGetsNothing) {
  place("fifo", "ZBOX.IPS");
  // O_NONBLOCK lets the read end open before there is a writer. With this reader the open in
  // append can succeed, so the S_ISREG check after fstat has to refuse the FIFO.
  const int reader = ::open(path("ZBOX.IPS").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ScriptedConsole console;
  EXPECT_EQ(stopCode([&] { appendToPickupFile(path("ZBOX.IPS"), "neu\r\n"); }), 101);
  char byte = 0;
  // 0 is end of file with no writer left, -1 an empty pipe that still has one; 1 would mean that a
  // byte got through.
  EXPECT_LE(::read(reader, &byte, 1), 0);
  ::close(reader);
}

TEST_F(Pickup, AFailedAppendIsCutBack) {
  const std::string before(100, 'a');
  dir_.write("AUTOEXEC/ZBOX.IPS", before);
  ScriptedConsole console;
  {
    // The 100 bytes there and 100 new ones would make 200, so at most 50 of the new ones fit;
    // cutBack has to remove them again.
    FileSizeLimit limit(150);
    EXPECT_EQ(stopCode([&] { appendToPickupFile(path("zbox.ips"), std::string(100, 'b')); }), 101);
  }
  EXPECT_EQ(dir_.read("AUTOEXEC/ZBOX.IPS"), before);
  EXPECT_EQ(entries(), std::vector<std::string>{"ZBOX.IPS"});
  EXPECT_EQ(console.output(), "Fehler: Schreibfehler bei " + path("zbox.ips") + "\n");
}

// ---------------------------------------------------------------- kept open

// The open files of this process, as the kernel lists them.
std::size_t openFiles() {
  std::size_t count = 0;
  // The iterator's own descriptor is counted too, in each call alike, so only the difference
  // between two counts means something.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

TEST_F(Pickup, KeptOpenAppendsGoOnInTheSameFileAndCloseLetsGoOfIt) {
  dir_.write("AUTOEXEC/ZBOX.IPS", "alt\r\n");
  dir_.write("AUTOEXEC/FIDO.IPS", "");
  const std::size_t before = openFiles();
  PickupAppends appends;
  ASSERT_TRUE(appends.append(path("ZBOX.ips"), "eins\r\n").has_value());
  ASSERT_TRUE(appends.append(path("FIDO.ips"), "f\r\n").has_value());
  const std::optional<Placement> second = appends.append(path("ZBOX.ips"), "zwei\r\n");
  ASSERT_TRUE(second.has_value());
  // 5 bytes of alt plus 6 of eins, each with its line end. On reuse the size comes from the lstat
  // of this append, not from when the file was opened.
  EXPECT_EQ(second->oldSize, 11);
  EXPECT_FALSE(second->created);
  EXPECT_EQ(openFiles(), before + 2);  // one for each file, however often it is appended to
  appends.close();
  EXPECT_EQ(openFiles(), before);
  EXPECT_EQ(dir_.read("AUTOEXEC/ZBOX.IPS"), "alt\r\neins\r\nzwei\r\n");
  EXPECT_EQ(dir_.read("AUTOEXEC/FIDO.IPS"), "f\r\n");
  // Closed, it opens the file anew for the next append.
  ASSERT_TRUE(appends.append(path("FIDO.ips"), "g\r\n").has_value());
  appends.close();
  EXPECT_EQ(dir_.read("AUTOEXEC/FIDO.IPS"), "f\r\ng\r\n");
  {
    PickupAppends quiet;
    ASSERT_TRUE(quiet.append(path("ZBOX.ips"), "drei\r\n").has_value());
  }
  EXPECT_EQ(openFiles(), before);  // the destructor closes as well
}

// CrossPoint takes a file away between two appends: the next append goes
// to what the name names now, never into the file that was taken.
TEST_F(Pickup, AFileTakenAwayBetweenTwoAppendsGetsNoMore) {
  struct Case {
    const char* what;
    const char* now;  // what stands under the name at the second append
    bool appended;
  };
  const Case cases[] = {
      {"the name is free", nullptr, false},
      {"a new file under the name", "file", true},
      {"a link under the name", "link", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir_.file("AUTOEXEC"));
    dir_.makeDir("AUTOEXEC");
    dir_.write("AUTOEXEC/ZBOX.IPS", "erste\r\n");
    PickupAppends appends;
    ASSERT_TRUE(appends.append(path("ZBOX.ips"), "eins\r\n").has_value());
    // A rename keeps the inode, so the kept descriptor now leads to TAKEN.IPS. Only the lstat of
    // the name in append can tell; a new file has another inode, as the old one is still in use.
    std::filesystem::rename(path("ZBOX.IPS"), dir_.file("TAKEN.IPS"));
    if (c.now != nullptr) {
      place(c.now, "ZBOX.IPS");
    }
    if (c.now != nullptr && std::string_view(c.now) == "link") {
      ScriptedConsole console;
      // lstat reports the link itself and not its target, so the kept file is dropped, and the new
      // open refuses the link because of O_NOFOLLOW.
      EXPECT_EQ(stopCode([&] { appends.append(path("ZBOX.ips"), "zwei\r\n"); }), 101);
      EXPECT_EQ(dir_.read("OUTSIDE.TXT"), "draussen\r\n");
    } else {
      EXPECT_EQ(appends.append(path("ZBOX.ips"), "zwei\r\n").has_value(), c.appended);
    }
    appends.close();
    EXPECT_EQ(dir_.read("TAKEN.IPS"), "erste\r\neins\r\n");
    if (c.appended) {
      EXPECT_EQ(dir_.read("AUTOEXEC/ZBOX.IPS"), "alt\r\nzwei\r\n");
    }
    if (c.now == nullptr) {
      EXPECT_TRUE(entries().empty());
    }
    // Outside AUTOEXEC, so the remove_all of the next round would not reach it.
    std::filesystem::remove(dir_.file("TAKEN.IPS"));
  }
}

TEST_F(Pickup, AFailedKeptOpenAppendIsCutBackToTheAppendBefore) {
  dir_.write("AUTOEXEC/ZBOX.IPS", "alt\r\n");
  PickupAppends appends;
  ASSERT_TRUE(appends.append(path("ZBOX.IPS"), "eins\r\n").has_value());
  ScriptedConsole console;
  {
    // 11 bytes are there, and 100 more would pass 40. The cut goes to 11, the size at the start of
    // this append, not to the 5 from when the file was opened.
    FileSizeLimit limit(40);
    EXPECT_EQ(stopCode([&] { appends.append(path("ZBOX.IPS"), std::string(100, 'z')); }), 101);
  }
  EXPECT_EQ(console.output(), "Fehler: Schreibfehler bei " + path("ZBOX.IPS") + "\n");
  // The file stays in the list after a failed append, and O_APPEND puts these bytes at the new
  // end, offset 11, wherever the failed write had got to.
  ASSERT_TRUE(appends.append(path("ZBOX.IPS"), "zwei\r\n").has_value());
  appends.close();
  EXPECT_EQ(dir_.read("AUTOEXEC/ZBOX.IPS"), "alt\r\neins\r\nzwei\r\n");
}

// ---------------------------------------------------------------- taking back

TEST_F(Pickup, TakeBackUndoesACreationAndAnAppend) {
  dir_.write("AUTOEXEC/ZBOX.IPS", "alt\r\n");
  const std::optional<Placement> appended = appendToPickupFile(path("ZBOX.IPS"), "neu\r\n");
  const std::optional<Placement> created =
      createPickupFile(path("REPORT00.zer"), "r\r\n", work(), Durability::Cached);
  ASSERT_TRUE(appended.has_value());
  ASSERT_TRUE(created.has_value());
  dir_.write("AUTOEXEC/OTHER.IPS", "bleibt\r\n");
  takeBack(*created);
  // Cuts the 10 bytes back to the 5 of oldSize.
  takeBack(*appended);
  EXPECT_EQ(entries(), (std::vector<std::string>{"OTHER.IPS", "ZBOX.IPS"}));
  EXPECT_EQ(dir_.read("AUTOEXEC/ZBOX.IPS"), "alt\r\n");
  // Quiet when there is nothing left to undo.
  ScriptedConsole console;
  // Opening without O_CREAT fails now, so takeBack does nothing instead of making the file anew;
  // the failed unlink of the created file is ignored likewise.
  std::filesystem::remove(path("ZBOX.IPS"));
  takeBack(*created);
  takeBack(*appended);
  EXPECT_EQ(console.output(), "");
  EXPECT_EQ(entries(), std::vector<std::string>{"OTHER.IPS"});
}

}  // namespace
}  // namespace jubilot::platform
