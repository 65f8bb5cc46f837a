/*
 * Tests the parsing of configuration lines, the opening and closing of the global nodelist, and
 * the file names made from its lists. The parser tests hand lines straight to parseNodelistConfig;
 * the others write a configuration and a bare index header into a temporary directory and call
 * openNodelist on it. Because the opened nodelist is global, the fixture closes it after each
 * test. A last test reads CrossPoint's own files when they are present.
 */
#include "fido/nodelist_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/stop.h"
#include "tests/support/box_db_writer.h"
#include "tests/support/nodelist_writer.h"
#include "tests/support/scoped_temp_dir.h"
#include "tests/support/scripted_console.h"

namespace jubilot {
namespace {

using testing::indexHeaderBytes;

// The values expected of one kept list, in a form that the case tables can spell out in braces.
struct Kept {
  const char* listFile;
  std::uint16_t number;
  std::uint8_t format;
};

void expectLists(const std::vector<NodelistConfigEntry>& lists, const std::vector<Kept>& kept,
                 const std::string& what) {
  // A wrong count ends this function before the loop can index past the shorter list; the calling
  // test goes on with its next case.
  ASSERT_EQ(lists.size(), kept.size()) << what;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    EXPECT_EQ(lists[i].listFile.str(), kept[i].listFile) << what << " #" << i + 1;
    EXPECT_EQ(lists[i].number, kept[i].number) << what << " #" << i + 1;
    EXPECT_EQ(lists[i].format, kept[i].format) << what << " #" << i + 1;
  }
}

TEST(NodelistConfig, ReadsBlocksKeysAndFormats) {
  struct Case {
    const char* what;
    std::vector<Text> lines;
    std::vector<Kept> kept;
  };
  // The format alone decides whether a block is kept. "listfile =" is an unknown key, so that list
  // stays with an empty name. "number=12x" counts as 0 and "format=+2" as 2, while "format=9" and
  // "format=-1" are clamped to 6 and 0 and drop their blocks. A lone "=" has an empty value and so
  // ends a block that has no format yet; the lines after it start a new one.
  const Case cases[] = {
      {"one list", {"listfile=NODELIST.###", "number=45", "format=1"}, {{"NODELIST.###", 45, 1}}},
      {"no format line", {"listfile=NODELIST.###", "number=45"}, {}},
      {"mixed-case keys",
       {"ListFile=NODELIST.###", "NUMBER=7", "Format=2"},
       {{"NODELIST.###", 7, 2}}},
      {"blank before the equals sign", {"listfile =NODELIST.###", "format=1"}, {{"", 0, 1}}},
      {"value kept untouched", {"listfile= Nodes.###", "format=1"}, {{" Nodes.###", 0, 1}}},
      {"several empty lines between blocks",
       {"listfile=A", "format=1", "", "", "", "listfile=B", "format=5"},
       {{"A", 0, 1}, {"B", 0, 5}}},
      {"empty value ends the block",
       {"listfile=A", "format=3", "process-by=", "listfile=B", "format=4"},
       {{"A", 0, 3}, {"B", 0, 4}}},
      {"empty format value ends the block and drops it",
       {"listfile=A", "format=3", "format=", "listfile=B", "format=4"},
       {{"B", 0, 4}}},
      {"dropped blocks do not count",
       {"listfile=A", "format=0", "", "listfile=B", "format=6", "", "listfile=C", "format=1"},
       {{"C", 0, 1}}},
      {"clamped numbers",
       {"listfile=A", "number=1234", "format=1", "", "listfile=B", "format=9", "", "listfile=C",
        "number=-5", "format=-1", "", "listfile=D", "number=12x", "format=+2"},
       {{"A", 999, 1}, {"D", 0, 2}}},
      {"list file cut to 12",
       {"listfile=NODELIST.###.EXTRA", "format=1"},
       {{"NODELIST.###", 0, 1}}},
      {"later key wins",
       {"listfile=A", "number=1", "format=1", "listfile=B", "number=2"},
       {{"B", 2, 1}}},
      {"lines without equals sign and unknown keys are skipped",
       {"; Kommentar", "listfile=A", "unknown=x", "updatefile=NODEDIFF.###", "dodiff=J", "zone=2",
        "address=2:2400/1", "format=1"},
       {{"A", 0, 1}}},
      {"a longer key is another key",
       {"listfile=A", "formatxxxxxxxxxxxxxxxxx=1", "", "listfile=B", "format=1"},
       {{"B", 0, 1}}},
      {"only separator", {"=", "listfile=A", "format=1"}, {{"A", 0, 1}}},
      {"empty file", {}, {}},
  };
  for (const Case& c : cases) {
    expectLists(parseNodelistConfig(c.lines), c.kept, c.what);
  }
}

TEST(NodelistConfig, KeepsAtMostAHundredListsAndIgnoresFurtherBlocks) {
  std::vector<Text> lines;
  // Three lines a block, 306 in all. The first hundred lists must be kept and not the last, hence
  // "L100" at the end.
  for (int i = 1; i <= 102; ++i) {
    lines.push_back("listfile=L" + std::to_string(i));
    lines.push_back("format=1");
    lines.push_back("");
  }
  const auto lists = parseNodelistConfig(lines);
  ASSERT_EQ(lists.size(), 100u);
  EXPECT_EQ(lists.back().listFile.str(), "L100");

  lines.resize(300);  // exactly a hundred blocks, the last followed by an empty line
  EXPECT_EQ(parseNodelistConfig(lines).size(), 100u);
}

// Written ::testing because inside jubilot the plain name finds jubilot::testing, the test
// helpers.
class OpenNodelist : public ::testing::Test {
 protected:
  void TearDown() override { closeNodelist(); }

  void writeConfig(std::string_view content) const { dir.write("FIDO/nodelst.cfg", content); }
  void writeIndex(std::string_view content) const { dir.write("FIDO/nodelist.idx", content); }

  testing::ScopedTempDir dir;
};

TEST_F(OpenNodelist, OpensConfigurationAndIndex) {
  writeConfig(
      "ListFile=NODELIST.###\r\nNumber=45\r\nFormat=1\r\n\r\nListFile=POINTS.PVT\r\n"
      "Number=7\r\nFormat=3\r\n");
  // The net table starts at 64 and holds two entries of 10 bytes (three 16-bit numbers and a
  // 32-bit offset), so it ends at 84, where the blocks begin. It must lie inside the 120 bytes, or
  // opening would stop the run.
  writeIndex(indexHeaderBytes(64, 2, 84, 120));
  ASSERT_TRUE(openNodelist(dir.path()));
  EXPECT_TRUE(nodelist.open);
  EXPECT_EQ(nodelist.directory, dir.path());
  ASSERT_EQ(nodelist.lists.size(), 2u);
  EXPECT_EQ(nodelist.index.header.netTablePosition, 64);
  EXPECT_EQ(nodelist.index.header.netTableCount, 2);
  EXPECT_EQ(nodelist.index.header.blockBase, 84);
  EXPECT_EQ(nodelist.index.file.size(), 120u);
  EXPECT_EQ(nodelist.index.netTable.size(), 2u);
  EXPECT_EQ(nodelistFileName(1).str(), "NODELIST.045");
  EXPECT_EQ(nodelistFileName(2).str(), "POINTS.PVT");

  closeNodelist();
  EXPECT_FALSE(nodelist.open);
  EXPECT_TRUE(nodelist.lists.empty());
  EXPECT_FALSE(nodelist.index.file.isOpen());
  EXPECT_EQ(nodelistFileName(1).str(), "");
  closeNodelist();  // closing twice does nothing
  EXPECT_FALSE(nodelist.open);
}

TEST_F(OpenNodelist, AppendsTheSlashAndFindsNamesInAnyCase) {
  dir.write("fido/NODELST.CFG", "listfile=A\nformat=1\n");
  dir.write("fido/NodeList.Idx", indexHeaderBytes(10, 0, 0, 64));
  std::string path = dir.path();
  // dir.path() ends in "/". Without it openNodelist has to add the slash itself, and the directory
  // it stores must equal the full path again.
  path.pop_back();
  ASSERT_TRUE(openNodelist(path));
  EXPECT_EQ(nodelist.directory, dir.path());
  EXPECT_EQ(nodelistFileName(1).str(), "A");
}

TEST_F(OpenNodelist, FailsAndKeepsNothingWhenAFileIsMissingOrTheIndexIsBad) {
  struct Case {
    const char* what;
    const char* config;  // nullptr: no file
    std::string index;   // empty: no file
  };
  // A net table at 10 with no entries in a file of 64 bytes is the smallest index these tests
  // open. Changing one byte of its signature is enough to have it refused.
  std::string badSignature = indexHeaderBytes(10, 0, 0, 64);
  badSignature[0] = 'X';
  // In the last case the table begins at 64 in a file of 64 bytes. The position must lie below the
  // size even for a table without entries, so the header is refused and openNodelist returns false
  // instead of ending the run.
  const Case cases[] = {
      {"no configuration", nullptr, indexHeaderBytes(10, 0, 0, 64)},
      {"no index", "listfile=A\nformat=1\n", ""},
      {"wrong signature", "listfile=A\nformat=1\n", badSignature},
      {"net table outside", "listfile=A\nformat=1\n", indexHeaderBytes(64, 0, 0, 64)},
  };
  for (const Case& c : cases) {
    // A directory of its own for each case, so that a file written for one case cannot stand in
    // for the one missing in the next.
    testing::ScopedTempDir scratch;
    if (c.config != nullptr) {
      scratch.write("FIDO/nodelst.cfg", c.config);
    }
    if (!c.index.empty()) {
      scratch.write("FIDO/nodelist.idx", c.index);
    }
    EXPECT_FALSE(openNodelist(scratch.path())) << c.what;
    EXPECT_FALSE(nodelist.open) << c.what;
    EXPECT_TRUE(nodelist.lists.empty()) << c.what;
    EXPECT_FALSE(nodelist.index.file.isOpen()) << c.what;
  }
}

TEST_F(OpenNodelist, DirectoriesInPlaceOfTheFilesCountAsMissing) {
  dir.makeDir("FIDO/nodelst.cfg");
  // The index is valid here, so the failure can come from the configuration alone; the second
  // directory turns this round.
  writeIndex(indexHeaderBytes(10, 0, 0, 64));
  EXPECT_FALSE(openNodelist(dir.path()));
  testing::ScopedTempDir other;
  other.write("FIDO/nodelst.cfg", "listfile=A\nformat=1\n");
  other.makeDir("FIDO/nodelist.idx");
  EXPECT_FALSE(openNodelist(other.path()));
}

TEST_F(OpenNodelist, AConfigurationWithoutListsStillOpens) {
  // Without a format line the block is dropped. That is no failure: the nodelist opens, but no
  // list number has a file name.
  writeConfig("listfile=NODELIST.###\r\nnumber=1\r\n");
  writeIndex(indexHeaderBytes(10, 0, 0, 64));
  ASSERT_TRUE(openNodelist(dir.path()));
  EXPECT_TRUE(nodelist.lists.empty());
  EXPECT_EQ(nodelistFileName(1).str(), "");
}

TEST_F(OpenNodelist, AFailedOpenClosesAnOpenNodelist) {
  writeConfig("listfile=A\nformat=1\n");
  writeIndex(indexHeaderBytes(10, 0, 0, 64));
  ASSERT_TRUE(openNodelist(dir.path()));
  testing::ScopedTempDir empty;
  // openNodelist closes the old nodelist before it looks for the new files, so a failed call does
  // not fall back to the one opened before.
  EXPECT_FALSE(openNodelist(empty.path()));
  EXPECT_FALSE(nodelist.open);
  EXPECT_TRUE(nodelist.lists.empty());
}

TEST_F(OpenNodelist, TheUsersStepStopsWithExitCode17) {
  testing::ScriptedConsole console;
  // The stop arrives as an exception, which lets the test read the exit code and go on. FAIL
  // covers the case that the call simply returns.
  try {
    openNodelistOrStop(dir.path());
    FAIL() << "no stop";
  } catch (const platform::RunStopped& stop) {
    EXPECT_EQ(stop.exitCode, 17);
  }
  EXPECT_EQ(console.output(), "Fehler: Nodelistenindex nicht gefunden\n");

  writeConfig("listfile=A\nformat=1\n");
  writeIndex(indexHeaderBytes(10, 0, 0, 64));
  // The console still holds the message of the failed attempt; without clearing it, the check for
  // silent success would fail.
  console.clearOutput();
  openNodelistOrStop(dir.path());
  EXPECT_TRUE(nodelist.open);
  EXPECT_EQ(console.output(), "");
}

TEST_F(OpenNodelist, FileNamesReplaceTheFirstPlaceholderOnly) {
  writeConfig(
      "listfile=NODELIST.###\nnumber=45\nformat=1\n\n"
      "listfile=A###B###\nnumber=0\nformat=1\n\n"
      "listfile=FIX.TXT\nnumber=999\nformat=1\n\n"
      "listfile=N.##\nnumber=5\nformat=1\n\n"
      "listfile=LIST.###\nnumber=999\nformat=1\n");
  writeIndex(indexHeaderBytes(10, 0, 0, 64));
  ASSERT_TRUE(openNodelist(dir.path()));
  struct Case {
    int n;
    const char* name;
  };
  // A number is filled up to three digits, so 0 gives "000", and the second "###" of a name stays
  // as it is. Two "#" are no placeholder. With five lists, the numbers 0, 6, -1 and 256 lie
  // outside 1..5 and give an empty name.
  const Case cases[] = {{1, "NODELIST.045"},
                        {2, "A000B###"},
                        {3, "FIX.TXT"},
                        {4, "N.##"},
                        {5, "LIST.999"},
                        {0, ""},
                        {6, ""},
                        {-1, ""},
                        {256, ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(nodelistFileName(c.n).str(), c.name) << c.n;
  }
}

// CrossPoint's own configuration and index.
TEST_F(OpenNodelist, OpensCrossPointsOwnFiles) {
  if (!std::filesystem::exists(testing::CROSSPOINT_FIXTURES)) {
    GTEST_SKIP() << "no CrossPoint fixtures";
  }
  ASSERT_TRUE(openNodelist(testing::CROSSPOINT_FIXTURES));
  expectLists(nodelist.lists,
              {{"NODELIST.###", 350, 1}, {"POINTLST.###", 350, 4}, {"2400_1.PVT", 0, 3}},
              "fixture");
  EXPECT_EQ(nodelistFileName(1).str(), "NODELIST.350");
  EXPECT_EQ(nodelistFileName(2).str(), "POINTLST.350");
  EXPECT_EQ(nodelistFileName(3).str(), "2400_1.PVT");
  // The numbers fit together: one net table entry of 10 bytes leads from 264 to 274, and 11
  // records of 12 bytes (132 bytes) from there to 406, the end of the file.
  EXPECT_EQ(nodelist.index.header.netTablePosition, 264);
  EXPECT_EQ(nodelist.index.header.netTableCount, 1);
  EXPECT_EQ(nodelist.index.header.blockBase, 274);
  EXPECT_EQ(nodelist.index.file.size(), 406u);
  ASSERT_EQ(nodelist.index.netTable.size(), 1u);
  EXPECT_EQ(nodelist.index.netTable[0].recordCount, 11);
}

}  // namespace
}  // namespace jubilot
