/*
 * Registers one path that is on the disk and one that is not, reads both through the platform's
 * readers, then ends the serving and checks that the disk answers again.
 */
#include "platform/memory_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/random_access_file.h"
#include "platform/reading.h"
#include "platform/stop.h"
#include "tests/support/scoped_temp_dir.h"
#include "tests/support/scripted_console.h"

namespace jubilot::platform {
namespace {

using jubilot::testing::ScopedTempDir;

// Ends the serving however the test ends, so that no other test reads
// from memory.
struct ServingGuard {
  ~ServingGuard() { stopServingFromMemory(); }
};

TEST(ServeFromMemory, ReadersSeeTheBytesUntilItStops) {
  const ServingGuard guard;
  ScopedTempDir dir;
  dir.write("DISK.TXT", "disk\r\n");
  const std::string path = dir.file("MEM.TXT");
  // The literal is split because \x1A followed by d would be read as one longer hex escape.
  serveFromMemory(path,
                  "eins\r\nzwei\x1A"
                  "drei");
  serveFromMemory(dir.file("DISK.TXT"), "memory\r\n");
  EXPECT_TRUE(fileExists(path));
  std::vector<Text> lines;
  ASSERT_EQ(readTextLines(path, lines), ReadStatus::Ok);
  // The 0x1A ends the text, so drei is no third line.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].str(), "zwei");
  std::string bytes;
  ASSERT_EQ(readFileBytes(dir.file("DISK.TXT"), bytes), ReadStatus::Ok);
  EXPECT_EQ(bytes, "memory\r\n");
  RandomAccessFile file;
  ASSERT_EQ(file.open(path), ReadStatus::Ok);
  // 6 bytes for eins with CR LF, 4 for zwei, 1 for 0x1A and 4 for drei; zwei starts at offset 6.
  EXPECT_EQ(file.size(), 15u);
  EXPECT_EQ(file.read(6, 4), "zwei");
  jubilot::testing::ScriptedConsole console;
  try {
    // 12 + 4 = 16 passes the size of 15.
    file.read(12, 4);
    ADD_FAILURE() << "a read past the end must stop";
  } catch (const RunStopped& stopped) {
    EXPECT_EQ(stopped.exitCode, 100);
  }
  stopServingFromMemory();
  EXPECT_FALSE(fileExists(path));
  ASSERT_EQ(readFileBytes(dir.file("DISK.TXT"), bytes), ReadStatus::Ok);
  EXPECT_EQ(bytes, "disk\r\n");
}
}  // namespace
}  // namespace jubilot::platform
