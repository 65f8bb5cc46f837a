#include "platform/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "platform/stop.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/scoped_temp_dir.h"
#include "tests/support/scripted_console.h"

namespace jubilot::platform {
namespace {

using jubilot::testing::ScopedTempDir;
using jubilot::testing::ScriptedConsole;
using jubilot::testing::stopCode;

TEST(ResolvePath, FindsNamesWithoutRegardToCase) {
  ScopedTempDir dir;
  dir.write("Sub/Jubilot.Ini", "x");
  EXPECT_EQ(resolvePath(dir.file("SUB/JUBILOT.INI")), dir.file("Sub/Jubilot.Ini"));
  EXPECT_EQ(resolvePath(dir.file("sub/jubilot.ini")), dir.file("Sub/Jubilot.Ini"));
  EXPECT_TRUE(fileExists(dir.file("SUB/JUBILOT.INI")));
  EXPECT_TRUE(directoryExists(dir.file("SUB")));
  EXPECT_TRUE(directoryExists(dir.file("SUB/")));
  EXPECT_FALSE(directoryExists(dir.file("SUB/JUBILOT.INI")));
  EXPECT_FALSE(fileExists(dir.file("SUB")));
  // A missing file keeps the found directories and the rest as given.
  EXPECT_EQ(resolvePath(dir.file("SUB/NEW.TXT")), dir.file("Sub/NEW.TXT"));
}

TEST(ResolvePath, FirstMatchInByteOrderWins) {
  ScopedTempDir dir;
  dir.write("a.txt", "lower");
  dir.write("A.txt", "upper");
  // "a.TXT" matches both; "A.txt" sorts first.
  EXPECT_EQ(resolvePath(dir.file("a.TXT")), dir.file("A.txt"));
}

// A dangling link is a name that is taken: it is found like a file, so
// that nothing is created beside it under another spelling.
TEST(ResolvePath, FindsADanglingLinkByItsName) {
  ScopedTempDir dir;
  std::filesystem::create_symlink(dir.file("nowhere"), dir.file("Zbox.ips"));
  EXPECT_EQ(resolvePath(dir.file("ZBOX.IPS")), dir.file("Zbox.ips"));
  EXPECT_FALSE(fileExists(dir.file("ZBOX.IPS")));
}

// A directory's listing is kept between lookups; one that someone else
// changed since is read again, so a name added or taken away shows.
TEST(ResolvePath, ADirectoryChangedByAnotherIsReadAgain) {
  ScopedTempDir dir;
  dir.write("Box/alt.txt", "x");
  EXPECT_EQ(resolvePath(dir.file("BOX/ZBOX.IPS")), dir.file("Box/ZBOX.IPS"));
  // Past the clock tick of the files' times, so that the change shows.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  dir.write("Box/zbox.ips", "y");
  EXPECT_EQ(resolvePath(dir.file("BOX/ZBOX.IPS")), dir.file("Box/zbox.ips"));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::filesystem::remove(dir.file("Box/zbox.ips"));
  EXPECT_EQ(resolvePath(dir.file("BOX/ZBOX.IPS")), dir.file("Box/ZBOX.IPS"));
  EXPECT_FALSE(fileExists(dir.file("BOX/ZBOX.IPS")));
}

// The program's own new file is found in any case at once, without the
// directory being read again for it.
TEST(ResolvePath, AFileTheProgramMadeIsFoundInAnyCase) {
  ScopedTempDir dir;
  dir.makeDir("Box");
  EXPECT_FALSE(fileExists(dir.file("BOX/JUB00001.MSG")));
  dir.write("Box/JUB00001.msg", "x");
  noteNewEntry(dir.file("Box/JUB00001.msg"));
  EXPECT_TRUE(fileExists(dir.file("BOX/JUB00001.MSG")));
  EXPECT_EQ(resolvePath(dir.file("box/jub00001.MSG")), dir.file("Box/JUB00001.msg"));
}

TEST(RemoveFile, WorksThroughCaseResolutionAndAMissingFileIsNoError) {
  ScopedTempDir dir;
  dir.write("data.dat", "old");
  removeFile(dir.file("DATA.DAT"));
  EXPECT_FALSE(dir.exists("data.dat"));
  removeFile(dir.file("DATA.DAT"));  // missing: no error
  removeFile(dir.file("NO/DATA.DAT"));
}

// A read-only directory refuses even to delete a name it does not hold;
// that is not a failure. Root passes every permission, so the case needs
// another user.
TEST(RemoveFile, AMissingFileInAReadOnlyDirectoryIsNoError) {
  if (::geteuid() == 0) {
    GTEST_SKIP() << "root writes into read-only directories";
  }
  ScopedTempDir dir;
  dir.makeDir("RO");
  ASSERT_EQ(::chmod(dir.file("RO").c_str(), 0555), 0);
  removeFile(dir.file("RO/NONE.TXT"));
  ::chmod(dir.file("RO").c_str(), 0755);
}

TEST(RemoveFile, ADirectoryInItsPlaceStopsWith101) {
  ScopedTempDir dir;
  dir.makeDir("BLOCKED");
  ScriptedConsole console;
  EXPECT_EQ(stopCode([&] { removeFile(dir.file("blocked")); }), 101);
  EXPECT_EQ(console.output(), "Fehler: Schreibfehler bei " + dir.file("blocked") + "\n");
  EXPECT_TRUE(dir.exists("BLOCKED"));
}

}  // namespace
}  // namespace jubilot::platform
