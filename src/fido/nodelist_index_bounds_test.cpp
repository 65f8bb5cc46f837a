// A nodelist index or list whose positions lie outside their files, an
// index cut at every length, and files of almost 2 GB: lookups stop with
// a read failure or find nothing, never read past the end, and read only
// what they need.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "fido/nodelist_config.h"
#include "fido/nodelist_index.h"
#include "tests/support/bytes_read.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/nodelist_lookups.h"
#include "tests/support/nodelist_writer.h"
#include "tests/support/scripted_console.h"

namespace jubilot {
namespace {

using testing::EXACT;
using testing::indexHeaderBytes;
using testing::IndexLayout;
using testing::LookupCase;
using testing::NODE;
using testing::NodelistWriter;
using testing::putS32;
using testing::putU16;
using testing::ScriptedConsole;
using testing::standardSet;
using testing::stopCode;

using NodelistLookup = testing::NodelistLookupTest;

// A part of the index or a list that lies outside its file is a read
// failure: the run stops with exit code 100, nothing is read past the end.
TEST_F(NodelistLookup, PositionsOutsideTheirFilesAreReadFailures) {
  const NodelistWriter w = standardSet();
  IndexLayout layout;
  const std::string good = w.indexBytes(&layout);
  const auto record = [&](int list, std::uint16_t net) {
    for (const IndexLayout::Record& r : layout.records) {
      if (r.list == list && r.net == net) {
        return r;
      }
    }
    throw std::logic_error("no such record");
  };
  const std::size_t listSize = w.listBytes(1).size();
  // The node table of 2:240 in the nodelist: nodes 0, 5, 6, 8, 30; the
  // point table of node 5 in the point list.
  const std::size_t node5 = record(1, 240).nodeTable + 6;
  const std::size_t pointTable5 =
      static_cast<std::size_t>(static_cast<std::uint8_t>(good[record(2, 240).nodeTable + 2]) |
                               static_cast<std::uint8_t>(good[record(2, 240).nodeTable + 3]) << 8);
  struct Case {
    const char* what;
    std::function<void(std::string&)> patch;
    const char* address;
    LookupMode mode;
    bool inList;  // the failure is the list's, not the index's
    const char* console;
  };
  const Case cases[] = {
      {"block offset past the end",
       [&](std::string& b) { putS32(b, layout.netEntries[0] + 6, 100000); }, "2:240/5", NODE, false,
       ""},
      {"block across the end",
       [&](std::string& b) {
         putS32(b, layout.netEntries[0] + 6,
                static_cast<std::int32_t>(good.size() - layout.blockBase - 10));
       },
       "1:100/1", NODE, false, ""},
      {"block record count beyond the file",
       [&](std::string& b) { putU16(b, layout.netEntries[0] + 4, 65535); }, "2:240/5", NODE, false,
       "Fehler in Nodelisten-Index!\a\n"},
      {"negative block base", [&](std::string& b) { putS32(b, 10, -12); }, "2:240/5", NODE, false,
       ""},
      {"block base and offset wrapping into the file",
       [&](std::string& b) {
         putS32(b, 10, INT32_MIN);
         putS32(b, layout.netEntries[0] + 6,
                INT32_MIN + static_cast<std::int32_t>(layout.blockBase));
       },
       "2:240/5", NODE, false, ""},
      {"node table past the end",
       [&](std::string& b) { putS32(b, record(1, 240).offset + 8, 1 << 30); }, "2:240/5", NODE,
       false, ""},
      {"negative node table", [&](std::string& b) { putS32(b, record(1, 240).offset + 8, -6); },
       "2:240/5", NODE, false, ""},
      {"node count beyond the file",
       [&](std::string& b) { putU16(b, record(1, 240).offset + 4, 65535); }, "2:240/5", NODE, false,
       ""},
      {"point table past the end",
       [&](std::string& b) { putS32(b, record(2, 240).nodeTable + 2, 1 << 24); }, "2:240/5.7",
       EXACT, false, ""},
      {"point table at the last byte",
       [&](std::string& b) {
         putS32(b, record(2, 240).nodeTable + 2, static_cast<std::int32_t>(good.size() - 1));
       },
       "2:240/5.7", EXACT, false, ""},
      {"point count beyond the file", [&](std::string& b) { putU16(b, pointTable5, 60000); },
       "2:240/5.7", EXACT, false, ""},
      {"line past the end of the list",
       [&](std::string& b) { putS32(b, node5 + 2, static_cast<std::int32_t>(listSize + 100)); },
       "2:240/5", NODE, true, ""},
      {"line at the end of the list",
       [&](std::string& b) { putS32(b, node5 + 2, static_cast<std::int32_t>(listSize)); },
       "2:240/5", NODE, true, ""},
  };
  for (const Case& c : cases) {
    std::string bytes = good;
    c.patch(bytes);
    w.writeTo(dir.path());
    dir.write("FIDO/nodelist.idx", bytes);
    ASSERT_TRUE(openNodelist(dir.path())) << c.what;
    ScriptedConsole console;
    EXPECT_EQ(stopCode([&] { lookupNode(c.address, c.mode); }), 100) << c.what;
    EXPECT_EQ(console.output(), std::string(c.console) + "Fehler: Lesefehler bei " +
                                    (c.inList ? dir.file("FIDO/NODELIST.001") : indexPath()) + "\n")
        << c.what;
    closeNodelist();
  }
}

TEST_F(NodelistLookup, ANetTableOutsideTheIndexStopsTheOpening) {
  const NodelistWriter w = standardSet();
  std::string bytes = w.indexBytes();
  putU16(bytes, 8, 60000);
  w.writeTo(dir.path());
  dir.write("FIDO/nodelist.idx", bytes);
  ScriptedConsole console;
  EXPECT_EQ(stopCode([&] { openNodelist(dir.path()); }), 100);
  EXPECT_EQ(console.output(), "Fehler: Lesefehler bei " + indexPath() + "\n");
  EXPECT_FALSE(nodelist.open);
}

// Every length of a cut index either fails to open, stops with a read
// failure, or looks up without a fault; the whole one finds everything.
TEST_F(NodelistLookup, EveryTruncationOfTheIndexEndsCleanly) {
  const NodelistWriter w = standardSet();
  IndexLayout layout;
  const std::string whole = w.indexBytes(&layout);
  w.writeTo(dir.path());
  const std::vector<LookupCase> cases = {
      {"2:240/5", NODE, true, false, "Hans Muster"},
      {"2:240/5.7", EXACT, true, true, "Hans Muster"},
      {"2:240/20", NODE, true, false, "Zeno Zwanzig"},
      {"2:2400/3.4", EXACT, true, true, "Bert Punkt"},
      {"3:1/1", NODE, true, false, "Dora Drei"},
  };
  const std::size_t netTableEnd = layout.netTablePosition + 10 * layout.netEntries.size();
  // Cut within the position field, the position's low byte alone is
  // already past the end.
  ASSERT_GE(layout.netTablePosition % 256, 5u);
  for (std::size_t length = 0; length <= whole.size(); ++length) {
    dir.write("FIDO/nodelist.idx", whole.substr(0, length));
    ScriptedConsole console;
    bool opened = false;
    const int openCode = stopCode([&] { opened = openNodelist(dir.path()); });
    if (length == 4) {
      // The signature alone: a zero-filled header, an empty net table.
      ASSERT_TRUE(opened);
      EXPECT_FALSE(lookupNode("2:240/5", NODE).found);
      closeNodelist();
      continue;
    }
    if (length <= layout.netTablePosition) {
      EXPECT_FALSE(opened) << length;
      EXPECT_EQ(openCode, 0) << length;
      continue;
    }
    if (length < netTableEnd) {
      EXPECT_EQ(openCode, 100) << length;
      continue;
    }
    ASSERT_TRUE(opened) << length;
    for (const LookupCase& c : cases) {
      NodelistEntry entry;
      const int code = stopCode([&] { entry = lookupNode(c.address, c.mode); });
      EXPECT_TRUE(code == 0 || code == 100) << length << " " << c.address;
      if (length == whole.size()) {
        EXPECT_EQ(entry.sysopName.str(), c.sysop) << c.address;
      }
    }
    closeNodelist();
  }
}

// A lookup reads its block, its tables and one line at their positions; an
// index and a list of almost 2 GB (sparse files) cost no more than small
// ones.
TEST_F(NodelistLookup, LookupsInHugeFilesReadOnlyWhatTheyNeed) {
  const std::int32_t far = 2000000000;
  const std::string line = ",5,Weit,Weg,Fritz_Fern,0,300\r\n";
  const std::string index =
      indexHeaderBytes(64, 1, far) + testing::netIndexEntryBytes(2, 240, 1, 0);
  const std::string block = testing::netRecordBytes(2, 240, 2, 1, false, far + 12) +
                            testing::tableEntryBytes(4, far - 1000) +
                            testing::tableEntryBytes(5, far);
  const auto at = static_cast<std::uint64_t>(far);
  if (!testing::writeSparseFile(dir.file("FIDO/nodelist.idx"), at + 100,
                                {{0, index}, {at, block}}) ||
      !testing::writeSparseFile(dir.file("FIDO/NODELIST.001"), at + 200, {{at, line}})) {
    GTEST_SKIP() << "no sparse files of 2 GB here";
  }
  dir.write("FIDO/nodelst.cfg", "ListFile=NODELIST.001\r\nFormat=1\r\n");
  const std::optional<std::uint64_t> before = testing::bytesReadSoFar();
  if (!before) {
    GTEST_SKIP() << "the kernel does not count the bytes read here";
  }
  ASSERT_TRUE(openNodelist(dir.path()));
  for (int i = 0; i < 200; ++i) {
    ASSERT_EQ(lookupNode("2:240/5", NODE).sysopName.str(), "Fritz Fern");
    ASSERT_FALSE(lookupNode("2:240/6", NODE).found);
  }
  // Either file is 2 GB; all 400 lookups together read a few kilobytes
  // each at the most.
  EXPECT_LT(*testing::bytesReadSoFar() - *before, 400u * 64 * 1024);
  // The line of node 4 lies in the zeros well before the line of node 5.
  const NodelistEntry zeros = lookupNode("2:240/4", NODE);
  EXPECT_TRUE(zeros.found);
  EXPECT_EQ(zeros.sysopName.str(), "");
}

}  // namespace
}  // namespace jubilot
