// Lookups of nodes and points in an opened nodelist: in indexes of our
// own (nets in several lists, missing lists, many blocks, tables beyond
// the small capacities, an oversized block) and in CrossPoint's own index
// of the fixture lists.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fido/nodelist_config.h"
#include "fido/nodelist_index.h"
#include "tests/support/box_db_writer.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/nodelist_lookups.h"
#include "tests/support/nodelist_writer.h"
#include "tests/support/scripted_console.h"

namespace jubilot {
namespace {

using testing::EXACT;
using testing::expectLookups;
using testing::expectWholeEntries;
using testing::IndexLayout;
using testing::NODE;
using testing::NodelistWriter;
using testing::ScriptedConsole;
using testing::standardSet;
using testing::stopCode;

using NodelistLookup = testing::NodelistLookupTest;

// A point address without a match still comes back with `isPoint` set, as 2:240/5.9 shows. Point 0
// means the node itself, so 2:240/5.0 goes to the nodelists even in Exact mode.
TEST_F(NodelistLookup, FindsNodesAndPointsOfOurOwnIndex) {
  open(standardSet());
  // The columns are address, mode, found, isPoint and sysop name. The address 240/5 has no zone
  // and is found in zone 2.
  expectLookups({
      {"2:240/5", NODE, true, false, "Hans Muster"},
      {"2:240/5", EXACT, true, false, "Hans Muster"},
      {"2:240/5.7", NODE, true, false, "Hans Muster"},
      {"2:240/5.7", EXACT, true, true, "Hans Muster"},
      {"2:240/5.1", EXACT, true, true, "Paul Punkt"},
      {"2:240/5.9", EXACT, false, true, ""},
      {"2:240/5.0", EXACT, true, false, "Hans Muster"},
      {"2:240/5.0", NODE, true, false, "Hans Muster"},
      {"2:240/6.1", EXACT, false, true, ""},  // a node without a point table
      {"2:240/6.1", NODE, true, false, "Sven Sechs"},
      {"2:240/0", NODE, true, false, "Horst Host"},
      {"2:240/4", NODE, false, false, ""},
      {"2:240/7", NODE, false, false, ""},
      {"2:240/99", NODE, false, false, ""},
      {"2:240/30", NODE, false, false, ""},  // listed without a line
      {"2:241/5", NODE, false, false, ""},
      {"2:239/5", NODE, false, false, ""},
      {"2:2400/3", NODE, true, false, "J\x81rgen M\x81ller"},
      {"2:2400/3.4", EXACT, true, true, "Bert Punkt"},
      {"1:100/1", NODE, true, false, "Bob Smith"},
      {"1:100/1.1", EXACT, false, true, ""},
      {"0:100/1", NODE, false, false, ""},  // before the first net of the index
      {"3:1/1", NODE, true, false, "Dora Drei"},
      {"4:1/1", NODE, false, false, ""},  // behind the last net
      {"240/5", NODE, true, false, "Hans Muster"},
      {"2:240/8", NODE, true, false, "Anna Eins"},
      {"2:240/8.2", EXACT, true, true, "Paula Zwei"},
      {"2:240/20", NODE, true, false, "Zeno Zwanzig"},  // only in the second nodelist
  });
}

TEST_F(NodelistLookup, AnEntryHoldsEveryFieldOfItsLine) {
  open(standardSet());
  expectWholeEntries({
      {"2:240/5", NODE, false, "Box F\x81nf", "Hamburg", "Hans Muster", "49-40-555555", 9600,
       "CM,XA,V32B"},
      {"2:240/5.1", EXACT, true, "Punkt Eins", "Hamburg", "Paul Punkt", "-Unpublished-", 9600, ""},
  });
}

TEST_F(NodelistLookup, NothingIsFoundWhenTheNodelistIsClosed) {
  open(standardSet());
  closeNodelist();
  for (const LookupMode mode : {NODE, EXACT}) {
    // The result is the default entry: `isPoint` stays false even for 5.7 in Exact mode, whereas
    // an unsuccessful point lookup in an open nodelist sets it.
    const NodelistEntry entry = lookupNode("2:240/5.7", mode);
    EXPECT_FALSE(entry.found);
    EXPECT_FALSE(entry.isPoint);
    EXPECT_EQ(entry.sysopName.str(), "");
    EXPECT_EQ(entry.systemName.str(), "");
    EXPECT_EQ(entry.flags.str(), "");
  }
}

// Node 2:240/8 stands in both nodelists under different sysops, so the name tells which record was
// taken. Node 5 is only in the first nodelist; with the order reversed, its lookup has to pass a
// record of net 240 that lacks it and go on to the next.
TEST_F(NodelistLookup, ANetInTwoListsGivesTheFirstRecordInIndexOrder) {
  NodelistWriter w = standardSet();
  open(w);
  expectLookups({{"2:240/8", NODE, true, false, "Anna Eins"}});
  closeNodelist();
  w.setReverseListOrder(true);
  open(w);
  expectLookups(
      {{"2:240/8", NODE, true, false, "Bea Zwei"}, {"2:240/5", NODE, true, false, "Hans Muster"}});
}

TEST_F(NodelistLookup, AMissingListFileYieldsNothingAndTheNextRecordIsTried) {
  open(standardSet());
  // The file is removed after the nodelist was opened, and the lookups still notice, because a
  // list is opened only when one of its lines is needed. Node 5 has no other record and is not
  // found, without ending the run; point 5.7 comes from the point list, a file of its own.
  std::filesystem::remove(dir.file("FIDO/NODELIST.001"));
  expectLookups({{"2:240/8", NODE, true, false, "Bea Zwei"},
                 {"2:240/5", NODE, false, false, ""},
                 {"2:240/5.7", EXACT, true, true, "Hans Muster"}});
  // A directory in place of a list cannot be opened as a list either.
  dir.makeDir("FIDO/NODELIST.001");
  expectLookups({{"2:240/8", NODE, true, false, "Bea Zwei"}});
}

TEST_F(NodelistLookup, AListNumberWithoutAListYieldsNothing) {
  IndexLayout layout;
  NodelistWriter w = standardSet();
  open(w);
  // This call fills `layout` with the byte offsets of the records, so it has to come before the
  // loop that patches them.
  std::string index = w.indexBytes(&layout);
  for (const IndexLayout::Record& record : layout.records) {
    if (record.list == 1 && record.net == 240) {
      // Byte 6 of a record is the list number, behind net, zone and node count of two bytes each.
      index[record.offset + 6] = 9;  // no ninth list
    }
    if (record.list == 1 && record.net == 2400) {
      // List numbers start at 1, so 0 names no list and must not become an index of -1. Node
      // 2:2400/3 has no record in another nodelist and is lost, while 1:100/1 keeps its list
      // number and is still found.
      index[record.offset + 6] = 0;
    }
  }
  dir.write("FIDO/nodelist.idx", index);
  ASSERT_TRUE(openNodelist(dir.path()));
  expectLookups({{"2:240/8", NODE, true, false, "Bea Zwei"},
                 {"2:240/5", NODE, false, false, ""},
                 {"2:2400/3", NODE, false, false, ""},
                 {"1:100/1", NODE, true, false, "Bob Smith"}});
}

// The zone is net % 3 + 1, so neighbouring net numbers fall into different zones, and even and odd
// nets go to different lists. Sorted by zone and net, with three records to a block, the seventh
// block holds 1:57, 1:60 and 2:1. The lookup of 2:1 must therefore land in a block whose table
// entry names another zone.
TEST_F(NodelistLookup, ManySmallBlocksFindEveryNode) {
  NodelistWriter w;
  const int nodes = w.addList("NODELIST.001", false);
  const int second = w.addList("NODELIST.002", false);
  for (std::uint16_t net = 1; net <= 60; ++net) {
    for (std::uint16_t node = 1; node <= 5; ++node) {
      const std::uint16_t zone = net % 3 + 1;
      // The number is unique to its node because net * 10 + node stays below 1000: 2:58/4 becomes
      // 2584.
      w.addNode(net % 2 == 0 ? nodes : second, zone, net, node,
                "S,L,Sysop_" + std::to_string(zone * 1000 + net * 10 + node) + ",P,300");
    }
  }
  w.setRecordsPerBlock(3);
  open(w);
  // 60 nets with one record each, three to a block, make 20 blocks.
  ASSERT_EQ(nodelist.index.netTable.size(), 20u);
  for (std::uint16_t net = 1; net <= 60; ++net) {
    const std::uint16_t zone = net % 3 + 1;
    for (std::uint16_t node = 0; node <= 6; ++node) {
      const std::string address =
          std::to_string(zone) + ":" + std::to_string(net) + "/" + std::to_string(node);
      const NodelistEntry entry = lookupNode(address, NODE);
      if (node == 0 || node == 6) {
        EXPECT_FALSE(entry.found) << address;
      } else {
        // `found` needs no check of its own here: a miss leaves the sysop name empty and fails the
        // comparison.
        EXPECT_EQ(entry.sysopName.str(), "Sysop " + std::to_string(zone * 1000 + net * 10 + node))
            << address;
      }
    }
  }
}

TEST_F(NodelistLookup, TablesBeyondTheSmallCapacitiesAreReadWhole) {
  NodelistWriter w;
  const int nodes = w.addList("NODELIST.001", false);
  const int points = w.addList("POINTS.PVT", true);
  for (std::uint16_t node = 1; node <= 5000; ++node) {  // capacity 3000
    w.addNode(nodes, 2, 240, node, "S,L,N" + std::to_string(node) + ",P,300");
  }
  for (std::uint16_t point = 1; point <= 1000; ++point) {  // capacity 700
    w.addPoint(points, 2, 240, 1, point, "S,L,P" + std::to_string(point) + ",P,300");
  }
  for (std::uint16_t net = 300; net < 720; ++net) {  // 420 blocks, capacity 300
    w.addNode(nodes, 2, net, 1, "S,L,Net" + std::to_string(net) + ",P,300");
  }
  w.setRecordsPerBlock(1);
  open(w);
  // These are the 420 nets from 300 to 719 and net 240. Net 240 has two records, one for its nodes
  // and one for its points, yet adds a single entry, so both lie in the same block although one
  // record per block is set.
  ASSERT_EQ(nodelist.index.netTable.size(), 421u);
  // Numbers on both sides of a capacity, 3000 and 3001 or 700 and 701, show that nothing is cut
  // there, and the number behind the last entry must still miss.
  expectLookups({{"2:240/1", NODE, true, false, "N1"},
                 {"2:240/3000", NODE, true, false, "N3000"},
                 {"2:240/3001", NODE, true, false, "N3001"},
                 {"2:240/5000", NODE, true, false, "N5000"},
                 {"2:240/5001", NODE, false, false, ""},
                 {"2:240/1.700", EXACT, true, true, "P700"},
                 {"2:240/1.701", EXACT, true, true, "P701"},
                 {"2:240/1.1000", EXACT, true, true, "P1000"},
                 {"2:240/1.1001", EXACT, false, true, ""},
                 {"2:300/1", NODE, true, false, "Net300"},
                 {"2:719/1", NODE, true, false, "Net719"},
                 {"2:720/1", NODE, false, false, ""}});
}

// A block of more than 200 records gives the console line with the bell at
// each lookup into it and is searched whole; one of 200 is no fault.
TEST_F(NodelistLookup, ABlockOfMoreThan200RecordsIsReportedAndSearchedWhole) {
  for (const int count : {200, 201, 250}) {
    const auto nets = static_cast<std::uint16_t>(count);
    NodelistWriter w;
    const int nodes = w.addList("NODELIST.001", false);
    for (std::uint16_t net = 1; net <= nets; ++net) {
      w.addNode(nodes, 2, net, 1, "S,L,Net" + std::to_string(net) + ",P,300");
    }
    w.setRecordsPerBlock(nets);
    open(w);
    ASSERT_EQ(nodelist.index.netTable.size(), 1u);
    ScriptedConsole console;
    // The highest net is the last record of the block, so with 201 or 250 records a search that
    // stopped after 200 would miss it. Net 999 lies behind the block's first net and is sought in
    // this one block too, which is why the message comes twice.
    const std::string last = std::to_string(nets);
    expectLookups({{"2:" + last + "/1", NODE, true, false, "Net" + last},
                   {"2:999/1", NODE, false, false, ""}});
    EXPECT_EQ(console.output(), nets == 200 ? ""
                                            : "Fehler in Nodelisten-Index!\a\n"
                                              "Fehler in Nodelisten-Index!\a\n")
        << nets;
    closeNodelist();
  }
}

// CrossPoint's own index of the fixture lists, read in place.
class GenuineNodelist : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, but TearDown still runs, so closeNodelist
    // is then called with no nodelist opened by this test.
    if (!std::filesystem::exists(testing::CROSSPOINT_FIXTURES)) {
      GTEST_SKIP() << "no CrossPoint fixtures";
    }
    ASSERT_TRUE(openNodelist(testing::CROSSPOINT_FIXTURES));
  }
  void TearDown() override { closeNodelist(); }
};

TEST_F(GenuineNodelist, FindsNodesAndPointsOfEveryList) {
  expectLookups({
      {"1:1/0", NODE, true, false, "Zelda Zone"},
      {"1:100/0", NODE, true, false, "Alice Host"},
      {"1:100/2", NODE, true, false, "Carol Jones"},
      {"1:100/3", NODE, false, false, ""},
      {"2:2/0", NODE, true, false, "Zacharias Zwei"},
      {"2:24/0", NODE, true, false, "Rita Region"},
      {"2:240/0", NODE, true, false, "Horst Host"},
      {"2:240/100", NODE, true, false, "Hubert Hub"},
      {"2:240/5", NODE, true, false, "Hans Muster"},
      {"2:240/7", NODE, true, false, "Petra Privat"},
      {"2:240/8", NODE, true, false, "Hanna Hold"},
      {"2:240/9", NODE, true, false, "Dieter Down"},
      {"2:240/10", NODE, true, false, "Karl Kurz"},
      {"2:240/11", NODE, true, false, ""},
      {"2:240/12", NODE, false, false, ""},
      {"2:2400/1", NODE, true, false, "Erika Eins"},
      {"2:2400/3", NODE, true, false, "J\x81rgen M\x81ller"},
      {"2:2400/2", NODE, false, false, ""},
      {"2:240/5.1", EXACT, true, true, "Paul Punkt"},
      {"2:240/5.7", EXACT, true, true, "Hans Muster"},
      {"2:240/5.12", EXACT, true, true, "Zora Zwoelf"},
      {"2:240/5.2", EXACT, false, true, ""},
      {"2:240/9.2", EXACT, true, true, "Paula Zwei"},
      {"2:240/7.1", EXACT, false, true, ""},
      {"2:2400/3.4", EXACT, true, true, "Bert Punkt"},
      {"2:2400/1.1", EXACT, true, true, "Ernst Eins"},  // the private point list, list 3
      {"2:2400/1.2", EXACT, true, true, "Zenzi Zwei"},
      {"2:2400/1.3", EXACT, false, true, ""},
      {"2:240/0.1", EXACT, false, true, ""},  // a node-0 entry: a garbage point table
      {"2:241/1", NODE, false, false, ""},
      {"3:1/1", NODE, false, false, ""},
      {"1:1/1", NODE, false, false, ""},
  });
}

// Missing fields come out as empty texts and baud 0 and do not make the entry invalid: the line of
// node 10 stops after the sysop name, that of node 11 after the system name.
TEST_F(GenuineNodelist, LinesWithTooFewFieldsAndAllFields) {
  expectWholeEntries({
      {"2:240/5", NODE, false, "Box F\x81nf", "Hamburg", "Hans Muster", "49-40-555555", 9600,
       "CM,XA,V32B,V42B"},
      {"2:240/10", NODE, false, "Kurz", "Hamburg", "Karl Kurz", "", 0, ""},
      {"2:240/11", NODE, false, "Ganz Kurz", "", "", "", 0, ""},
      {"2:2400/1.2", EXACT, true, "Zwei Punkt", "Berlin", "Zenzi Zwei", "-Unpublished-", 2400,
       ""},
  });
}

TEST_F(GenuineNodelist, ATablePositionPastTheEndOfTheIndexIsAReadFailure) {
  ScriptedConsole console;
  // The point table position stored for node 0 of net 2400 leads outside the index, while
  // 2:240/0.1 in the test above ends in a plain miss. What decides is whether the table lies
  // inside the file, not whether its content makes sense.
  EXPECT_EQ(stopCode([] { lookupNode("2:2400/0.1", EXACT); }), 100);
  // The path is joined without a separator, so CROSSPOINT_FIXTURES has to end in one. The message
  // names the index, not a list, as the file that failed.
  EXPECT_EQ(console.output(), "Fehler: Lesefehler bei " +
                                  std::string(testing::CROSSPOINT_FIXTURES) +
                                  "FIDO/nodelist.idx\n");
}

}  // namespace
}  // namespace jubilot
