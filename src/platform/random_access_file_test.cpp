/*
 * Checks RandomAccessFile against real files in a temporary directory: reads at chosen offsets,
 * failed opens, reads past the end, assignment from a moved object and offsets above 32 bits.
 * Where a stop is expected, stopCode gives the exit code of the run, and a ScriptedConsole set up
 * beforehand takes the message.
 */
#include "platform/random_access_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "platform/stop.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/nodelist_writer.h"
#include "tests/support/scoped_temp_dir.h"
#include "tests/support/scripted_console.h"

namespace jubilot::platform {
namespace {

using jubilot::testing::ScopedTempDir;
using jubilot::testing::ScriptedConsole;
using jubilot::testing::stopCode;

TEST(RandomAccessFile, ReadsPiecesAtAnyPositionInAnyOrder) {
  ScopedTempDir dir;
  dir.write("Fido/NodeList.Idx", "0123456789abcdef");
  RandomAccessFile file;
  // The file was written as Fido/NodeList.Idx, so this open also relies on names being matched
  // without regard to case.
  ASSERT_EQ(file.open(dir.file("FIDO/NODELIST.IDX")), ReadStatus::Ok);
  EXPECT_TRUE(file.isOpen());
  EXPECT_EQ(file.size(), 16u);
  EXPECT_EQ(file.read(10, 6), "abcdef");
  EXPECT_EQ(file.read(0, 3), "012");
  EXPECT_EQ(file.read(15, 1), "f");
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
  // Opened first so that the failed open below has something to close.
  ASSERT_EQ(file.open(dir.file("A.TXT")), ReadStatus::Ok);
  EXPECT_EQ(file.open(dir.file("NONE.TXT")), ReadStatus::NotFound);
  EXPECT_FALSE(file.isOpen());  // the file open before is closed
  EXPECT_EQ(file.open(dir.file("LISTS")), ReadStatus::NotFound);
  EXPECT_FALSE(file.isOpen());
  // A.TXT is a regular file, so a path leading through it counts as missing too.
  EXPECT_EQ(file.open(dir.file("A.TXT/B")), ReadStatus::NotFound);
}

TEST(RandomAccessFile, AReadPastTheEndStopsWithTheReadError) {
  struct Case {
    const char* what;
    std::uint64_t offset;
    std::size_t count;
  };
  // The file holds 10 bytes. In the last case offset plus count wraps round to 3, which a check on
  // the plain sum would accept as inside the file.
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
    // A new console for each case keeps the compared output to a single message.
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
  // The size stays at the 10 bytes seen on opening, so a range can lie inside it and still fail:
  // reading 5 bytes from offset 2 gets "23", then meets the end of the file.
  dir.write("LIST.TXT", "0123");
  EXPECT_EQ(file.size(), 10u);
  EXPECT_EQ(file.read(0, 4), "0123");
  ScriptedConsole console;
  EXPECT_EQ(stopCode([&] { file.read(2, 5); }), 100);
}

TEST(RandomAccessFile, MovingHandsTheOpenFileOn) {
  ScopedTempDir dir;
  dir.write("A.TXT", "aaaa");
  dir.write("B.TXT", "bb");
  RandomAccessFile a;
  ASSERT_EQ(a.open(dir.file("A.TXT")), ReadStatus::Ok);
  RandomAccessFile b;
  b = std::move(a);
  EXPECT_FALSE(a.isOpen());  // NOLINT: a moved-from file is closed
  EXPECT_EQ(b.size(), 4u);
  EXPECT_EQ(b.read(1, 2), "aa");
  RandomAccessFile c;
  ASSERT_EQ(c.open(dir.file("B.TXT")), ReadStatus::Ok);
  // c still has B.TXT open here, so the assignment must close that file before taking over A.TXT.
  c = std::move(b);
  EXPECT_EQ(c.size(), 4u);
  EXPECT_EQ(c.read(3, 1), "a");
}

TEST(RandomAccessFile, PositionsBeyondFourGigabytesInASparseFile) {
  ScopedTempDir dir;
  // This is 4294967303; an offset cut to 32 bits would become 7 and read from the wrong place.
  const std::uint64_t far = (std::uint64_t{1} << 32) + 7;
  if (!jubilot::testing::writeSparseFile(dir.file("BIG.IDX"), far + 3, {{far, "end"}})) {
    GTEST_SKIP() << "no sparse file of that size here";
  }
  RandomAccessFile file;
  ASSERT_EQ(file.open(dir.file("BIG.IDX")), ReadStatus::Ok);
  EXPECT_EQ(file.size(), far + 3);
  // The byte before "end" was never written and reads as zero from the hole. The explicit length 4
  // is needed because the literal starts with that zero byte.
  EXPECT_EQ(file.read(far - 1, 4), std::string("\0end", 4));
}

}  // namespace
}  // namespace jubilot::platform
