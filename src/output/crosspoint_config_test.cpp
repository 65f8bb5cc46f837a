/*
 * Checks how the default boxes are taken from XPOINT2.CFG, first on lines in memory and then
 * through files in a scratch directory. The table of lines pins down trimming, upper-casing,
 * repeated keys and near misses of a key. The file tests add what only reading can show: the file
 * name's case, the end-of-file byte and a directory under the file's name. The last test needs the
 * CrossPoint fixtures and is skipped without them.
 */
#include "output/crosspoint_config.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/box_db_writer.h"
#include "tests/support/scoped_temp_dir.h"

namespace jubilot {
namespace {

TEST(CrossPointConfig, FindsTheTwoKeysOnTrimmedUpperCasedLines) {
  struct Case {
    std::vector<Text> lines;
    const char* box;      // nullptr: none
    const char* fidoBox;  // nullptr: none
  };
  // nullptr expects no value at all and "" a value that is empty, so "DefaultBox=" and a line
  // without "=" are told apart.
  const Case cases[] = {
      {{"DefaultBox=ZBOX", "DefaultFidoBox=2:240/5"}, "ZBOX", "2:240/5"},
      {{"defaultbox=Point1"}, "POINT1", nullptr},
      {{" \tDEFAULTFIDOBOX=fido \t"}, nullptr, "FIDO"},
      {{"DefaultBox= Box mit Blank"}, " BOX MIT BLANK", nullptr},
      {{"DefaultBox=M\x81ller\x84\x94"}, "M\x9ALLER\x8E\x99", nullptr},
      {{"DefaultBox=A", "DefaultBox=B", "DefaultBox=C"}, "C", nullptr},
      {{"DefaultBox="}, "", nullptr},
      {{"DefaultBox =X", "Default Box=Y", "XDefaultBox=Z", "DefaultBox"}, nullptr, nullptr},
      {{"DefaultFidoBox=F", "DefaultBox=B"}, "B", "F"},
      {{}, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    const CrossPointDefaults d = parseCrossPointConfig(c.lines);
    // The first line only labels a failure; front() on the empty list of the last case would be
    // undefined, hence the check.
    const std::string first = c.lines.empty() ? "" : c.lines.front().str();
    // These two assertions end the test on a mismatch, so the dereferences below do not touch an
    // empty optional.
    ASSERT_EQ(d.defaultBox.has_value(), c.box != nullptr) << first;
    ASSERT_EQ(d.defaultFidoBox.has_value(), c.fidoBox != nullptr) << first;
    if (c.box != nullptr) {
      EXPECT_EQ(d.defaultBox->str(), c.box) << first;
    }
    if (c.fidoBox != nullptr) {
      EXPECT_EQ(d.defaultFidoBox->str(), c.fidoBox) << first;
    }
  }
}

TEST(CrossPointConfig, ReadsTheFileWithCaseInsensitiveName) {
  testing::ScopedTempDir dir;
  EXPECT_FALSE(readCrossPointConfig(dir.file("XPOINT2.CFG")).has_value());
  // Text ends at the \x1A byte, so the FidoNet key behind it must not be found. The literal is
  // split there because "Defa" are hex digits and would otherwise become part of the escape.
  dir.write("xpoint2.cfg",
            "Sonst=1\r\nDefaultBox=ZBOX\r\n\x1A"
            "DefaultFidoBox=NACH_EOF\r\n");
  const auto d = readCrossPointConfig(dir.file("XPOINT2.CFG"));
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->defaultBox->str(), "ZBOX");
  EXPECT_FALSE(d->defaultFidoBox.has_value());
}

TEST(CrossPointConfig, ADirectoryIsNoConfigFile) {
  testing::ScopedTempDir dir;
  dir.makeDir("XPOINT2.CFG");
  EXPECT_FALSE(readCrossPointConfig(dir.file("XPOINT2.CFG")).has_value());
}

TEST(CrossPointConfig, ReadsCrossPointsOwnFile) {
  if (!std::filesystem::exists(testing::CROSSPOINT_FIXTURES)) {
    GTEST_SKIP() << "no CrossPoint fixtures";
  }
  const auto d = readCrossPointConfig(std::string(testing::CROSSPOINT_FIXTURES) + "XPOINT2.CFG");
  ASSERT_TRUE(d.has_value());
  ASSERT_TRUE(d->defaultBox.has_value());
  ASSERT_TRUE(d->defaultFidoBox.has_value());
  EXPECT_EQ(d->defaultBox->str(), "ZBOX");
  EXPECT_EQ(d->defaultFidoBox->str(), "2:240/5");
}

}  // namespace
}  // namespace jubilot
