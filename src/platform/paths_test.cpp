#include "platform/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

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
