/*
 * Checks that holding appends changes when bytes reach the disk but not what ends up there. The
 * first tests cover the life of a HeldAppends: nothing written early, leftovers dropped, an
 * oversized batch written at once. The others go through runAppends, which plays a list of appends
 * in a fresh directory, with or without holding, and records all that can be seen afterwards.
 * Comparing two such outcomes under the same obstacle makes the unheld run the reference, so no
 * expected files need to be spelled out for each failure.
 */
#include "output/held_appends.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/file_size_limit.h"
#include "tests/support/scoped_temp_dir.h"
#include "tests/support/scripted_console.h"

namespace jubilot {
namespace {

using testing::FileSizeLimit;
using testing::ScopedTempDir;
using testing::ScriptedConsole;
using testing::stopCode;

// One append of a run: to a mail file or to the log.
struct Append {
  bool log;
  std::string name;
  std::string bytes;
};

// Mails to a box file under two spellings and to a new file, each followed
// by its log line, as the generation makes them.
const std::vector<Append> RUN = {
    {false, "AUTOEXEC/BOX.IPS", "EMP: eins\r\n\r\nHallo eins\r\n"},
    {true, "JUBILOT.LOG", "eins, GEBURTSTAG, 21.12.2026\r\n"},
    {false, "AUTOEXEC/box.ips", "EMP: zwei\r\n\r\nHallo zwei\r\n"},
    {true, "JUBILOT.LOG", "zwei, GEBURTSTAG, 21.12.2026\r\n"},
    {false, "AUTOEXEC/NEU.IPS", "EMP: drei\r\n\r\nHallo drei, ein langer Gruss\r\n"},
    {true, "JUBILOT.LOG", "drei, GEBURTSTAG, 21.12.2026\r\n"},
    {false, "AUTOEXEC/BOX.IPS", "EMP: vier\r\n\r\nHallo vier\r\n"},
    {true, "JUBILOT.LOG", "vier, GEBURTSTAG, 21.12.2026\r\n"},
};

// What a run leaves: every file below the directory with its bytes, the
// exit code and the console output (with the directory as "<dir>/").
struct Outcome {
  std::map<std::string, std::string> files;
  int code = 0;
  std::string output;
  // Compares files, exit code and output together, so one EXPECT_EQ covers the whole result of a
  // run.
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

// Lets GoogleTest print readable outcomes when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
  out << "code " << outcome.code << ", output \"" << outcome.output << "\", files:";
  for (const auto& [name, bytes] : outcome.files) {
    out << " " << name << "=\"" << bytes << "\"";
  }
  return out;
}

// Where a directory stands in place of a file, or one is missing, or where
// no file can grow beyond a size.
struct Obstacle {
  std::optional<std::uint64_t> sizeLimit;
  // Relative to the scratch directory; empty means that nothing is put in the way.
  std::string directoryAt;
  bool missing = false;  // directoryAt is removed instead
};

Outcome runAppends(const std::vector<Append>& appends, const Obstacle& obstacle, bool holding) {
  ScopedTempDir dir;
  // Both files start with content, so a failed append that damaged or shortened what was there
  // would show up in the outcome.
  dir.write("AUTOEXEC/BOX.IPS", "EMP: alt\r\n\r\nSchon da\r\n");
  dir.write("JUBILOT.LOG", "alt, GEBURTSTAG, 01.12.2026\r\n");
  if (!obstacle.directoryAt.empty()) {
    // Removes a file or a whole tree: for "AUTOEXEC" the box file written above goes with it.
    std::filesystem::remove_all(dir.file(obstacle.directoryAt));
    if (!obstacle.missing) {
      dir.makeDir(obstacle.directoryAt);
    }
  }
  Outcome outcome;
  {
    ScriptedConsole console;
    std::optional<FileSizeLimit> limit;
    if (obstacle.sizeLimit) {
      // Set only after the starting files are written, so that they are complete even under a
      // limit of 0; it is lifted at the end of this block.
      limit.emplace(*obstacle.sizeLimit);
    }
    outcome.code = stopCode([&] {
      // Lives inside the lambda, so a stop destroys it too and the next run does not begin in
      // holding mode.
      std::optional<HeldAppends> held;
      if (holding) {
        held.emplace();
      }
      for (const Append& append : appends) {
        if (append.log) {
          appendLogBytes(dir.file(append.name), append.bytes);
        } else {
          appendMailBytes(dir.file(append.name), append.bytes);
        }
      }
      // Returns at once when nothing is held, so the same call serves the run without holding.
      writeHeldAppends();
    });
    outcome.output = console.output();
  }
  std::size_t at = 0;
  // Each run has its own directory; without this replacement two equal error messages would differ
  // in their paths.
  while ((at = outcome.output.find(dir.path(), at)) != std::string::npos) {
    outcome.output.replace(at, dir.path().size(), "<dir>/");
  }
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
    const std::string name = entry.path().lexically_relative(dir.path()).string();
    // Directories are recorded as well, so the outcome shows whether one that stood in place of a
    // file is still there.
    outcome.files[name] = entry.is_directory() ? "<directory>" : dir.read(name);
  }
  return outcome;
}

TEST(HeldAppends, NothingIsWrittenUntilTheHeldAppendsAreWritten) {
  ScopedTempDir dir;
  HeldAppends held;
  appendMailBytes(dir.file("BOX.IPS"), "eins\r\n");
  appendLogBytes(dir.file("JUBILOT.LOG"), "log eins\r\n");
  // Another spelling of the same file: it is held under a path of its own, yet its bytes must land
  // behind "eins" in BOX.IPS.
  appendMailBytes(dir.file("Box.ips"), "zwei\r\n");
  EXPECT_FALSE(dir.exists("BOX.IPS"));
  EXPECT_FALSE(dir.exists("JUBILOT.LOG"));
  writeHeldAppends();
  EXPECT_EQ(dir.read("BOX.IPS"), "eins\r\nzwei\r\n");
  EXPECT_FALSE(dir.exists("Box.ips"));
  EXPECT_EQ(dir.read("JUBILOT.LOG"), "log eins\r\n");
  // Still holding: the next batch starts empty.
  appendMailBytes(dir.file("BOX.IPS"), "drei\r\n");
  EXPECT_EQ(dir.read("BOX.IPS"), "eins\r\nzwei\r\n");
  writeHeldAppends();
  EXPECT_EQ(dir.read("BOX.IPS"), "eins\r\nzwei\r\ndrei\r\n");
}

TEST(HeldAppends, WhatIsLeftHeldAtTheEndIsDroppedAndLaterAppendsGoOutAtOnce) {
  ScopedTempDir dir;
  {
    HeldAppends held;
    appendMailBytes(dir.file("BOX.IPS"), "nie\r\n");
  }
  EXPECT_FALSE(dir.exists("BOX.IPS"));
  appendMailBytes(dir.file("BOX.IPS"), "sofort\r\n");
  EXPECT_EQ(dir.read("BOX.IPS"), "sofort\r\n");
}

TEST(HeldAppends, ABatchPastTheLimitIsWrittenAtOnce) {
  ScopedTempDir dir;
  HeldAppends held;
  // Two halves alone would only equal the limit and stay held, because the batch has to exceed it.
  // The 6 log bytes in between bring the total to 4194310, past 4194304, so the second half
  // triggers the write of mails and log.
  const std::string piece(HELD_BYTES_LIMIT / 2, 'x');
  appendMailBytes(dir.file("BOX.IPS"), piece);
  appendLogBytes(dir.file("JUBILOT.LOG"), "eins\r\n");
  EXPECT_FALSE(dir.exists("BOX.IPS"));
  appendMailBytes(dir.file("BOX.IPS"), piece);
  EXPECT_EQ(dir.read("BOX.IPS").size(), 2 * piece.size());
  EXPECT_EQ(dir.read("JUBILOT.LOG"), "eins\r\n");
}

// Whatever fails, and wherever in the batch, the files, the message and the
// exit code are those of writing each append at once.
TEST(HeldAppends, AFailureAnywhereInTheBatchEndsAsWritingEachAppendAtOnce) {
  std::vector<Obstacle> obstacles = {
      {std::nullopt, ""},
      {std::nullopt, "AUTOEXEC/NEU.IPS"},
      {std::nullopt, "JUBILOT.LOG"},
      {std::nullopt, "AUTOEXEC", true},
  };
  // Moves the point of failure through the batch. The log grows largest, from 29 bytes by four
  // lines of 30 to 149, so a limit of 145 still fails at its last line while 150 lets everything
  // through. BOX.IPS ends at 97 bytes and NEU.IPS at 43, so lower limits stop the run at earlier
  // appends.
  for (std::uint64_t limit = 0; limit <= 200; limit += 5) {
    obstacles.push_back({limit, ""});
  }
  bool sawFailure = false;
  bool sawSuccess = false;
  for (const Obstacle& obstacle : obstacles) {
    const std::string name =
        obstacle.sizeLimit
            ? "size limit " + std::to_string(*obstacle.sizeLimit)
            : (obstacle.missing ? "missing '" : "directory at '") + obstacle.directoryAt + "'";
    const Outcome expected = runAppends(RUN, obstacle, false);
    EXPECT_EQ(runAppends(RUN, obstacle, true), expected) << name;
    (expected.code == 0 ? sawSuccess : sawFailure) = true;
  }
  // Guards the loop itself: if no obstacle caused a failure, or all did, the comparisons would
  // prove much less.
  EXPECT_TRUE(sawFailure);
  EXPECT_TRUE(sawSuccess);
}

TEST(HeldAppends, AFailureStopsWithTheWriteErrorOfTheFirstAppendThatFails) {
  // The directory at NEU.IPS makes the batch as a whole fail, and the appends are then repeated
  // one by one. The mails and log lines for eins and zwei get through, the mail for drei stops the
  // run, and neither its log line nor anything for vier is written.
  const Outcome outcome = runAppends(RUN, {std::nullopt, "AUTOEXEC/NEU.IPS"}, true);
  EXPECT_EQ(outcome.code, 101);
  EXPECT_EQ(outcome.output, "Fehler: Schreibfehler bei <dir>/AUTOEXEC/NEU.IPS\n");
  // The mail for zwei was sent to "box.ips" and still belongs in this file.
  EXPECT_EQ(outcome.files.at("AUTOEXEC/BOX.IPS"),
            "EMP: alt\r\n\r\nSchon da\r\n"
            "EMP: eins\r\n\r\nHallo eins\r\n"
            "EMP: zwei\r\n\r\nHallo zwei\r\n");
  EXPECT_EQ(outcome.files.at("JUBILOT.LOG"),
            "alt, GEBURTSTAG, 01.12.2026\r\n"
            "eins, GEBURTSTAG, 21.12.2026\r\n"
            "zwei, GEBURTSTAG, 21.12.2026\r\n");
}

}  // namespace
}  // namespace jubilot
