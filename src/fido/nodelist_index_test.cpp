/*
 * Checks nodelist lookups from the raw bytes up to whole addresses: first the header, the tables
 * and single list lines go through their parsers in memory, then sets of lists and an index are
 * written to a temporary directory, opened and queried through lookupNode. The opened nodelist is
 * global state, so openNodelist has to come before the lookups and closeNodelist after them, which
 * the fixtures do in TearDown. Damaged indexes are made by patching or cutting good bytes and must
 * end in exit code 100, an unopened nodelist or an empty entry. The last group reads a ready-made
 * index in place and is skipped where its directory does not exist.
 */
#include "fido/nodelist_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "fido/nodelist_config.h"
#include "platform/stop.h"
#include "tests/support/box_db_writer.h"
#include "tests/support/bytes_read.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/nodelist_writer.h"
#include "tests/support/scoped_temp_dir.h"
#include "tests/support/scripted_console.h"

namespace jubilot {
namespace {

using testing::indexHeaderBytes;
using testing::IndexLayout;
using testing::NodelistWriter;
using testing::putS32;
using testing::putU16;
using testing::ScopedTempDir;
using testing::ScriptedConsole;
using testing::stopCode;

// The file size is handed over apart from the bytes, so the range check on the net table position
// can be tested without building files of that size.
TEST(NodelistIndexHeader, NeedsSignatureAndANetTableInsideTheFile) {
  struct Case {
    const char* what;
    std::string bytes;
    std::uint64_t size;
    bool valid;
  };
  // Only the fourth byte is spoilt, so the letters IDX alone must not be enough to accept a
  // header.
  std::string wrongSignature = indexHeaderBytes(64, 1, 0);
  wrongSignature[3] = ' ';
  // The position must be below the size: 99 of 100 is the last byte and passes, 100 does not. A
  // four-byte file passes as well, since its missing position reads as 0 and 0 is below 4.
  const Case cases[] = {
      {"net table behind the header", indexHeaderBytes(64, 3, 70), 100, true},
      {"position at the last byte", indexHeaderBytes(99, 0, 0), 100, true},
      {"position at the end", indexHeaderBytes(100, 0, 0), 100, false},
      {"position beyond the end", indexHeaderBytes(5000, 0, 0), 100, false},
      {"negative position", indexHeaderBytes(-1, 0, 0), 100, false},
      {"wrong signature", wrongSignature, 100, false},
      {"empty file", "", 0, false},
      {"short file with position inside", indexHeaderBytes(6, 0, 0, 8), 8, true},
      {"short file, zero-filled position 0", std::string("IDX\x1A", 4), 4, true},
      {"three bytes of the signature", "IDX", 3, false},
  };
  // The case name goes into the failure message, because all cases share one line of code and
  // could not be told apart otherwise.
  for (const Case& c : cases) {
    EXPECT_EQ(parseNodelistIndexHeader(c.bytes, c.size).has_value(), c.valid) << c.what;
  }
  // 0x1234 has two different bytes, so a swapped byte order would show up as 0x3412. The block
  // base of -20 must come through with its sign: parsing checks the net table position only, and a
  // bad base shows when a block is looked up.
  const auto header = parseNodelistIndexHeader(indexHeaderBytes(64, 0x1234, -20), 100);
  ASSERT_TRUE(header.has_value());
  EXPECT_EQ(header->netTablePosition, 64);
  EXPECT_EQ(header->netTableCount, 0x1234);
  EXPECT_EQ(header->blockBase, -20);
}

TEST(NodelistIndexTables, DecodeLittleEndianEntriesAndIgnoreAShortRest) {
  // The helper takes zone before net, while the entry stores net first, so equal values would hide
  // a mix-up; 2 and 2400 do not. Two entries of 10 bytes and the 4 bytes of "rest" make 24 bytes,
  // which gives two entries and no third.
  const std::vector<NetIndexEntry> nets =
      parseNetTable(testing::netIndexEntryBytes(2, 2400, 11, -5) +
                    testing::netIndexEntryBytes(65535, 1, 0, 0x12345678) + "rest");
  ASSERT_EQ(nets.size(), 2u);
  EXPECT_EQ(nets[0].zone, 2);
  EXPECT_EQ(nets[0].net, 2400);
  EXPECT_EQ(nets[0].recordCount, 11);
  EXPECT_EQ(nets[0].blockOffset, -5);
  EXPECT_EQ(nets[1].zone, 65535);
  EXPECT_EQ(nets[1].blockOffset, 0x12345678);

  // The tail is 11 bytes long, one short of a 12-byte record, the longest rest that must still be
  // ignored. List number 255 checks that the byte is read as unsigned, and position -1 that the
  // position is read as signed.
  const std::vector<NetRecord> records =
      parseNetRecords(testing::netRecordBytes(2, 240, 8, 3, true, 406) +
                      testing::netRecordBytes(1, 100, 3, 255, false, -1) + "12345678901");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].zone, 2);
  EXPECT_EQ(records[0].net, 240);
  EXPECT_EQ(records[0].nodeCount, 8);
  EXPECT_EQ(records[0].listNumber, 3);
  EXPECT_TRUE(records[0].isPointList());
  EXPECT_EQ(records[0].nodeTablePosition, 406);
  EXPECT_EQ(records[1].listNumber, 255);
  EXPECT_FALSE(records[1].isPointList());
  EXPECT_EQ(records[1].nodeTablePosition, -1);
  // Only bit 0 of the list flags tells a point list.
  EXPECT_FALSE(
      parseNetRecords(std::string(7, '\0') + "\xFE" + std::string(4, '\0')).front().isPointList());

  // Position -1 is a legal value that means "no entry", so the parser has to hand it on unchanged;
  // leaving such an entry out is up to the lookup.
  const std::vector<TableEntry> nodes =
      parseTableEntries(testing::tableEntryBytes(5, 220) + testing::tableEntryBytes(9, -1) + "x");
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes[0].number, 5);
  EXPECT_EQ(nodes[0].position, 220);
  EXPECT_EQ(nodes[1].position, -1);
}

// Every field of an entry against its expected text, `what` naming the case.
void expectFields(const NodelistEntry& entry, const std::string& what, const char* system,
                  const char* location, const char* sysop, const char* phone, std::uint16_t baud,
                  const char* flags) {
  EXPECT_EQ(entry.systemName.str(), system) << what;
  EXPECT_EQ(entry.location.str(), location) << what;
  EXPECT_EQ(entry.sysopName.str(), sysop) << what;
  EXPECT_EQ(entry.phone.str(), phone) << what;
  EXPECT_EQ(entry.baud, baud) << what;
  EXPECT_EQ(entry.flags.str(), flags) << what;
}

// The input is a std::string, since some cases are put together at run time; the expected fields
// are plain literals and therefore must not contain a zero byte.
struct LineCase {
  const char* what;
  std::string bytes;
  const char* system;
  const char* location;
  const char* sysop;
  const char* phone;
  std::uint16_t baud;
  const char* flags;
};

TEST(NodelistLine, FieldsUnderscoresAndFlags) {
  // The first two fields, keyword and number, are not part of the entry, so the expected texts
  // start at the third. Bytes such as \x81 stand in the middle of literals: a hex escape swallows
  // every hex digit behind it, which works here because the next letters, n and r, are none. In
  // the cut case 60 flag characters become 40 and then lose the last one, leaving 39.
  const LineCase cases[] = {
      {"a whole line with the next one behind it",
       ",5,Box_F\x81nf,Hamburg,Hans_Muster,49-40-555555,9600,CM,XA,V32B,V42B\r\n,6,Next",
       "Box F\x81nf", "Hamburg", "Hans Muster", "49-40-555555", 9600, "CM,XA,V32B,V42B"},
      {"keyword line", "Host,240,Net_240_Host,Hamburg,Horst_Host,49-40-111111,9600,CM,XA\r\n",
       "Net 240 Host", "Hamburg", "Horst Host", "49-40-111111", 9600, "CM,XA"},
      {"no flags", "Pvt,7,Privat,Hamburg,Petra_Privat,-Unpublished-,9600\r\n", "Privat", "Hamburg",
       "Petra Privat", "-Unpublished-", 9600, ""},
      {"three fields after the number", ",10,Kurz,Hamburg,Karl_Kurz\r\n", "Kurz", "Hamburg",
       "Karl Kurz", "", 0, ""},
      {"one field after the number", ",11,Ganz_Kurz\r\n", "Ganz Kurz", "", "", "", 0, ""},
      {"nothing after the number", ",12\r\n", "", "", "", "", 0, ""},
      {"no second comma", "Zone\r\n", "", "", "", "", 0, ""},
      {"empty line", "\r\n,5,A,B,C,D,300\r\n", "", "", "", "", 0, ""},
      {"nothing read", "", "", "", "", "", 0, ""},
      {"line ending in a comma", ",1,A,B,C,D,300,CM,\r\n", "A", "B", "C", "D", 300, "CM"},
      {"line ending in a comma after the baud", ",1,A,B,C,D,300,\r\n", "A", "B", "C", "D", 300, ""},
      {"empty fields", ",1,,,,,,\r\n", "", "", "", "", 0, ""},
      {"baud not a number", ",1,A,B,C,D,96OO,CM\r\n", "A", "B", "C", "D", 0, "CM"},
      {"baud above 65535 is clamped", ",1,A,B,C,D,99999\r\n", "A", "B", "C", "D", 65535, ""},
      {"negative baud is clamped", ",1,A,B,C,D,-300\r\n", "A", "B", "C", "D", 0, ""},
      {"underscores in the flags", ",1,A,B,C,D,300,U_ENC,XA\r\n", "A", "B", "C", "D", 300,
       "U ENC,XA"},
      {"a lone LF does not end the line", ",1,A,B,C\nD,E,300\r\n", "A", "B", "C\nD", "E", 300, ""},
      {"fields cut to their lengths",
       ",1," + std::string(45, 's') + "," + std::string(41, 'l') + "," + std::string(50, 'n') +
           "," + std::string(31, '9') + ",300," + std::string(60, 'F') + "\r\n",
       "ssssssssssssssssssssssssssssssssssssssss", "llllllllllllllllllllllllllllllllllllllll",
       "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn", "999999999999999999999999999999", 300,
       "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"},
  };
  // Even an empty input must give found = true: the parser reports only what the line holds, and
  // whether there is a line at all has been decided before it is called.
  for (const LineCase& c : cases) {
    const NodelistEntry entry = parseNodelistLine(c.bytes);
    EXPECT_TRUE(entry.found) << c.what;
    expectFields(entry, c.what, c.system, c.location, c.sysop, c.phone, c.baud, c.flags);
  }
}

TEST(NodelistLine, A255ByteLineWithoutCrIsTheWholeLine) {
  // 255 bytes and no CR: no room is left for the closing comma, so the
  // last flag loses its last character instead.
  const std::string line = ",1,A,B,C,D,300," + std::string(240, 'X');
  // The prefix ",1,A,B,C,D,300," has 15 characters, and 240 more make exactly 255, the most that
  // is read of a list. The assertion guards this sum, because with a shorter line the test would
  // no longer cover the limit.
  ASSERT_EQ(line.size(), 255u);
  const NodelistEntry entry = parseNodelistLine(line);
  EXPECT_EQ(entry.sysopName.str(), "C");
  // The 240 characters are first cut to 40, then the last one is removed, which leaves 39.
  EXPECT_EQ(entry.flags.str(), std::string(39, 'X'));
  // With a short flags field the comma fits and is removed again.
  EXPECT_EQ(parseNodelistLine(",1,A,B,C,D,300,CM,XA").flags.str(), "CM,XA");
}

// A nodelist set of our own: a nodelist, a point list and a second
// nodelist that shares the net 2:240 with the first.
NodelistWriter standardSet() {
  // The order of the addList calls is part of the contract with the tests below: they refer to
  // NODELIST.001 as list 1 and to POINTS.PVT as list 2, both in the index records and in
  // listBytes. A new list belongs at the end.
  NodelistWriter w;
  const int nodes = w.addList("NODELIST.001", false);
  const int points = w.addList("POINTS.PVT", true);
  const int region = w.addList("REGION.LST", false);
  // The numbers are zone, net and node, and the text starts at the system name. Most tests compare
  // the sysop name alone, so it has to differ between entries that could be confused.
  w.addNode(nodes, 1, 100, 1, "Node_One,Town_A,Bob_Smith,1-555-555-0102,2400,XA");
  // This text brings its own keyword and number, "Host,240,", which the closing true announces;
  // the other texts leave that part out.
  w.addNode(nodes, 2, 240, 0, "Host,240,Net_240_Host,Hamburg,Horst_Host,49-40-111111,9600,CM",
            true);
  w.addNode(nodes, 2, 240, 5, "Box_F\x81nf,Hamburg,Hans_Muster,49-40-555555,9600,CM,XA,V32B");
  w.addNode(nodes, 2, 240, 6, "Sechs,Hamburg,Sven_Sechs,49-40-666666,2400");
  w.addNode(nodes, 2, 240, 8, "Doppelt_Eins,Hamburg,Anna_Eins,49-40-888888,2400");
  // Node 30 stands in the node table but has no line, so a lookup must treat it like a node that
  // is not listed instead of reading at a negative position.
  w.addNodeWithoutLine(nodes, 2, 240, 30);
  w.addNode(nodes, 2, 2400, 3, "Berlin_Drei,Berlin,J\x81rgen_M\x81ller,49-30-333333,14400,CM");
  w.addNode(nodes, 3, 1, 1, "Drei,Irgendwo,Dora_Drei,3-0,2400");
  // Node 5 and this point share the sysop Hans Muster, so for these two only isPoint and the
  // system name tell which of them was found.
  w.addPoint(points, 2, 240, 5, 7, "Hans_Point,Hamburg,Hans_Muster,-Unpublished-,9600");
  w.addPoint(points, 2, 240, 5, 1, "Punkt_Eins,Hamburg,Paul_Punkt,-Unpublished-,9600");
  w.addPoint(points, 2, 240, 8, 2, "Punkt_Zwei,Hamburg,Paula_Zwei,-Unpublished-,2400");
  w.addPoint(points, 2, 2400, 3, 4, "Berlin_Punkt,Berlin,Bert_Punkt,-Unpublished-,2400");
  // Node 8 is in the first nodelist too, under another sysop, so the name found tells which record
  // of the net answered. Node 20 is only here and is reached only if the search goes on after the
  // first list.
  w.addNode(region, 2, 240, 8, "Doppelt_Zwei,Hamburg,Bea_Zwei,49-40-888889,2400");
  w.addNode(region, 2, 240, 20, "Zwanzig,Hamburg,Zeno_Zwanzig,49-40-202020,9600");
  return w;
}

// GoogleTest builds a new fixture object for each test, so each one starts with an empty directory
// of its own.
class NodelistLookup : public ::testing::Test {
 protected:
  // The nodelist is global and would stay open into the next test, pointing at a directory that is
  // gone. TearDown also runs after a failed assertion. Some tests have closed the nodelist by
  // then, so closing twice must do no harm.
  void TearDown() override { closeNodelist(); }

  // Settings of the writer, such as the records per block, have to be made before this call, since
  // the files are written here. ASSERT_TRUE needs a function returning void, and when it fails it
  // leaves this helper only, not the test that called it.
  void open(const NodelistWriter& writer) {
    writer.writeTo(dir.path());
    ASSERT_TRUE(openNodelist(dir.path()));
  }
  // The path is built just as the program is expected to print it in its read failure message,
  // where it is compared character by character.
  std::string indexPath() const { return dir.file("FIDO/nodelist.idx"); }

  ScopedTempDir dir;
};

// isPoint is expected even when nothing is found: it tells how the address was looked up, not what
// came of it. For a failed lookup the sysop is the empty string.
struct LookupCase {
  std::string address;
  LookupMode mode;
  bool found;
  bool isPoint;
  std::string sysop;
};

constexpr LookupMode NODE = LookupMode::NodeOnly;
constexpr LookupMode EXACT = LookupMode::Exact;

void expectLookups(const std::vector<LookupCase>& cases) {
  for (const LookupCase& c : cases) {
    const NodelistEntry entry = lookupNode(c.address, c.mode);
    // The mode is part of the label because many tables query the same address in both modes.
    const std::string what = c.address + (c.mode == LookupMode::Exact ? " exact" : " node only");
    EXPECT_EQ(entry.found, c.found) << what;
    EXPECT_EQ(entry.isPoint, c.isPoint) << what;
    EXPECT_EQ(entry.sysopName.str(), c.sysop) << what;
  }
}

// A lookup that finds its entry, and every field of the line found.
struct WholeEntryCase {
  std::string address;
  LookupMode mode;
  bool isPoint;
  const char* system;
  const char* location;
  const char* sysop;
  const char* phone;
  std::uint16_t baud;
  const char* flags;
};

void expectWholeEntries(const std::vector<WholeEntryCase>& cases) {
  for (const WholeEntryCase& c : cases) {
    const NodelistEntry entry = lookupNode(c.address, c.mode);
    EXPECT_TRUE(entry.found) << c.address;
    EXPECT_EQ(entry.isPoint, c.isPoint) << c.address;
    expectFields(entry, c.address, c.system, c.location, c.sysop, c.phone, c.baud, c.flags);
  }
}

TEST_F(NodelistLookup, FindsNodesAndPointsOfOurOwnIndex) {
  open(standardSet());
  // An exact point address that is not found must not fall back to its node: 2:240/5.9 stays empty
  // although node 5 exists. Point 0 counts as the node itself. The misses cover different ways to
  // fail: nodes 4 and 7 lie in gaps of the table, 99 behind its end, 2:241 between two nets, and
  // 1:100/1.1 in a net that the point list does not have. The address without a zone is answered
  // from zone 2.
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
  // One case comes from the nodelist and one from the point list, so both paths through the index
  // are checked down to the last field. The point's line ends after the baud rate, hence its empty
  // flags.
  expectWholeEntries({
      {"2:240/5", NODE, false, "Box F\x81nf", "Hamburg", "Hans Muster", "49-40-555555", 9600,
       "CM,XA,V32B"},
      {"2:240/5.1", EXACT, true, "Punkt Eins", "Hamburg", "Paul Punkt", "-Unpublished-", 9600, ""},
  });
}

TEST_F(NodelistLookup, NothingIsFoundWhenTheNodelistIsClosed) {
  open(standardSet());
  closeNodelist();
  // With no open nodelist the address is not even sorted into node or point: isPoint stays false
  // for 2:240/5.7 in exact mode, unlike a failed point lookup in an open one.
  for (const LookupMode mode : {NODE, EXACT}) {
    const NodelistEntry entry = lookupNode("2:240/5.7", mode);
    EXPECT_FALSE(entry.found);
    EXPECT_FALSE(entry.isPoint);
    EXPECT_EQ(entry.sysopName.str(), "");
    EXPECT_EQ(entry.systemName.str(), "");
    EXPECT_EQ(entry.flags.str(), "");
  }
}

TEST_F(NodelistLookup, ANetInTwoListsGivesTheFirstRecordInIndexOrder) {
  NodelistWriter w = standardSet();
  open(w);
  expectLookups({{"2:240/8", NODE, true, false, "Anna Eins"}});
  closeNodelist();
  // The same lists are written again with only the order of the records changed, so the different
  // answer for node 8 can come from that order alone.
  w.setReverseListOrder(true);
  open(w);
  // Node 5 is only in the first nodelist, whose record now comes later. Finding it shows that a
  // record without the node does not end the search.
  expectLookups(
      {{"2:240/8", NODE, true, false, "Bea Zwei"}, {"2:240/5", NODE, true, false, "Hans Muster"}});
}

TEST_F(NodelistLookup, AMissingListFileYieldsNothingAndTheNextRecordIsTried) {
  open(standardSet());
  // The file is removed after the opening, so it is the lookup that has to cope with its absence.
  std::filesystem::remove(dir.file("FIDO/NODELIST.001"));
  // Node 8 moves on to its record in REGION.LST, while node 5 has no second nodelist record and is
  // not found. The point 5.7 still is, because its line is in POINTS.PVT and the nodelist is not
  // needed for it.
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
  // This first opening puts the lists and the list configuration in place; the index it writes is
  // replaced below.
  open(w);
  std::string index = w.indexBytes(&layout);
  // The list number is byte 6 of a record, behind net, zone and node count of two bytes each. The
  // two patches cover both sides of the valid range 1 to 3: 9 lies above it, and 0 below it
  // because the numbers start at 1.
  for (const IndexLayout::Record& record : layout.records) {
    if (record.list == 1 && record.net == 240) {
      index[record.offset + 6] = 9;  // no ninth list
    }
    if (record.list == 1 && record.net == 2400) {
      index[record.offset + 6] = 0;
    }
  }
  dir.write("FIDO/nodelist.idx", index);
  // The patched index needs an opening of its own, since header and net table are held in memory
  // from the previous one.
  ASSERT_TRUE(openNodelist(dir.path()));
  // 2:240/8 is still answered by the untouched record of the third list, and 1:100/1 by a record
  // of list 1 that was not patched: a bad number spoils its own record only.
  expectLookups({{"2:240/8", NODE, true, false, "Bea Zwei"},
                 {"2:240/5", NODE, false, false, ""},
                 {"2:2400/3", NODE, false, false, ""},
                 {"1:100/1", NODE, true, false, "Bob Smith"}});
}

TEST_F(NodelistLookup, ManySmallBlocksFindEveryNode) {
  NodelistWriter w;
  const int nodes = w.addList("NODELIST.001", false);
  const int second = w.addList("NODELIST.002", false);
  for (std::uint16_t net = 1; net <= 60; ++net) {
    for (std::uint16_t node = 1; node <= 5; ++node) {
      // The zone changes with each net (net 1 is in zone 2, net 2 in zone 3, net 3 in zone 1), so
      // the nodes are added in another order than the index needs, which is by zone first.
      const std::uint16_t zone = net % 3 + 1;
      // The sysop number is unique: net 1, node 1 gives 2 * 1000 + 10 + 1 = 2011. Net and node
      // together stay at 605 or below and cannot run into the thousands of the zone.
      w.addNode(net % 2 == 0 ? nodes : second, zone, net, node,
                "S,L,Sysop_" + std::to_string(zone * 1000 + net * 10 + node) + ",P,300");
    }
  }
  w.setRecordsPerBlock(3);
  open(w);
  // Each net is in one list only, so 60 records in blocks of 3 give 20 full blocks. A zone has 20
  // nets, which 3 does not divide, so some blocks span two zones: the seventh holds 1:57, 1:60 and
  // 2:1. To find 2:1, the search has to choose a block whose first net is in another zone.
  ASSERT_EQ(nodelist.index.netTable.size(), 20u);
  for (std::uint16_t net = 1; net <= 60; ++net) {
    const std::uint16_t zone = net % 3 + 1;
    // Nodes 0 and 6 are the direct neighbours of the listed range 1 to 5 and must not be found,
    // which catches a search that settles for the nearest entry.
    for (std::uint16_t node = 0; node <= 6; ++node) {
      const std::string address =
          std::to_string(zone) + ":" + std::to_string(net) + "/" + std::to_string(node);
      const NodelistEntry entry = lookupNode(address, NODE);
      if (node == 0 || node == 6) {
        EXPECT_FALSE(entry.found) << address;
      } else {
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
  // One record per block makes the net table as long as possible.
  w.setRecordsPerBlock(1);
  open(w);
  // The nets 300 to 719 are 420 entries, and 2:240 adds one. It has two records, nodes and points,
  // but a single entry: the records of one net stay together in a block even beyond the set size,
  // otherwise there would be 422.
  ASSERT_EQ(nodelist.index.netTable.size(), 421u);
  // The addresses lie on both sides of each capacity, such as node 3000 and 3001 or point 700 and
  // 701, and at the true end of each table. 2:719 is in the last block; 2:720 is led to that same
  // block and must not match there.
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
  // 200 is the largest count without a message and 201 the smallest with one.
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
    // The console is set up inside the loop and after the opening, so each count starts with empty
    // output and only the two lookups write to it.
    ScriptedConsole console;
    const std::string last = std::to_string(nets);
    // The last net is the record at the very end of the block, for 201 the first one beyond the
    // limit, so a search that stopped at 200 would miss it. 2:999 does not exist but sorts behind
    // the block's first net, so it leads into the same block and causes the second message.
    expectLookups({{"2:" + last + "/1", NODE, true, false, "Net" + last},
                   {"2:999/1", NODE, false, false, ""}});
    EXPECT_EQ(console.output(), nets == 200 ? ""
                                            : "Fehler in Nodelisten-Index!\a\n"
                                              "Fehler in Nodelisten-Index!\a\n")
        << nets;
    closeNodelist();
  }
}

// A part of the index or a list that lies outside its file is a read
// failure: the run stops with exit code 100, nothing is read past the end.
TEST_F(NodelistLookup, PositionsOutsideTheirFilesAreReadFailures) {
  const NodelistWriter w = standardSet();
  IndexLayout layout;
  const std::string good = w.indexBytes(&layout);
  // The record is searched by list and net, so the patches below do not depend on where the writer
  // places it. The exception stops the test if the pair does not exist, instead of letting a patch
  // hit some other bytes.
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
  // Node 5 is the first node of the point list's table, so its position starts 2 bytes into the
  // table, behind the node number. Only the two low bytes are joined, low byte first: 96h 01h
  // would give 406. This holds as long as the index is smaller than 65536 bytes.
  const std::size_t pointTable5 =
      static_cast<std::size_t>(static_cast<std::uint8_t>(good[record(2, 240).nodeTable + 2]) |
                               static_cast<std::uint8_t>(good[record(2, 240).nodeTable + 3]) << 8);
  // `console` holds what must be printed before the failure message. `inList` chooses the path in
  // that message, as a wrong line position is blamed on the list and everything else on the index.
  struct Case {
    const char* what;
    std::function<void(std::string&)> patch;
    const char* address;
    LookupMode mode;
    bool inList;  // the failure is the list's, not the index's
    const char* console;
  };
  // The patched offsets follow the layout of the index: 10 in the header is the block base, 4 and
  // 6 in a net table entry are record count and block offset, 4 and 8 in a record are node count
  // and node table position. In the point table case at the last byte, one byte is left where the
  // count needs two. A line position equal to the list size is already outside, since the last
  // byte is at size - 1.
  const Case cases[] = {
      {"block offset past the end",
       [&](std::string& b) { putS32(b, layout.netEntries[0] + 6, 100000); }, "2:240/5", NODE, false,
       ""},
      {"block across the end",
       [&](std::string& b) {
         // Base and offset add up to the file size minus 10, so the block starts inside the file
         // but has no room for even one record of 12 bytes.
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
         // Base and offset add up to the true block position minus 2^32. In 32-bit arithmetic the
         // sum would wrap round to the real block and the lookup would succeed, so the failure
         // expected here needs a sum in a wider type.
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
    // Each case starts from a fresh copy, so the damage of one case does not carry over to the
    // next.
    std::string bytes = good;
    c.patch(bytes);
    // writeTo also writes an intact index, so the damaged one has to be written after it.
    w.writeTo(dir.path());
    dir.write("FIDO/nodelist.idx", bytes);
    // Opening must still succeed, because header and net table lie inside the file in all these
    // cases; the failure belongs to the lookup that first needs the damaged part.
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
  // Offset 8 of the header is the net table count. 60000 entries of 10 bytes would need 600000
  // bytes, far more than the index has, while the header itself stays valid.
  putU16(bytes, 8, 60000);
  w.writeTo(dir.path());
  dir.write("FIDO/nodelist.idx", bytes);
  // Here the console has to exist before openNodelist, since the message comes from the opening
  // itself.
  ScriptedConsole console;
  EXPECT_EQ(stopCode([&] { openNodelist(dir.path()); }), 100);
  EXPECT_EQ(console.output(), "Fehler: Lesefehler bei " + indexPath() + "\n");
  // A run that stops during the opening must not leave a half-read nodelist marked as open.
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
  // The lengths fall into ranges with different results: up to the net table position the header
  // is refused, from there to this end the table is incomplete, and from here on the opening
  // succeeds.
  const std::size_t netTableEnd = layout.netTablePosition + 10 * layout.netEntries.size();
  // Cut within the position field, the position's low byte alone is
  // already past the end.
  ASSERT_GE(layout.netTablePosition % 256, 5u);
  // The upper bound is included, so the last pass uses the complete index.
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
    // Equality belongs to this range, because a table position equal to the file size is not
    // inside the file. Refusing a header is an ordinary false, not a stop, hence code 0.
    if (length <= layout.netTablePosition) {
      EXPECT_FALSE(opened) << length;
      EXPECT_EQ(openCode, 0) << length;
      continue;
    }
    // The position now lies in the file, so the header is valid, but the table does not fit, and
    // that is a read failure instead of a refusal.
    if (length < netTableEnd) {
      EXPECT_EQ(openCode, 100) << length;
      continue;
    }
    ASSERT_TRUE(opened) << length;
    for (const LookupCase& c : cases) {
      NodelistEntry entry;
      const int code = stopCode([&] { entry = lookupNode(c.address, c.mode); });
      // Which of the two happens depends on whether the cut hits a part this address needs, so
      // both are accepted; any other exit code is an error.
      EXPECT_TRUE(code == 0 || code == 100) << length << " " << c.address;
      // Names are compared for the complete index only. This keeps the loop from passing when
      // lookups merely end without a fault and find nothing.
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
  // The value stays below 2147483647, the largest position the signed 32-bit fields of the index
  // can hold.
  const std::int32_t far = 2000000000;
  const std::string line = ",5,Weit,Weg,Fritz_Fern,0,300\r\n";
  // The net table follows the header at 64, and the block base carries the whole distance, so the
  // entry's block offset is 0 and the block starts at 2000000000.
  const std::string index =
      indexHeaderBytes(64, 1, far) + testing::netIndexEntryBytes(2, 240, 1, 0);
  // The node table comes right behind its record of 12 bytes, hence its position far + 12. Record
  // and two entries of 6 bytes take 24 bytes, which fit into the 100 left at the end of the file.
  const std::string block = testing::netRecordBytes(2, 240, 2, 1, false, far + 12) +
                            testing::tableEntryBytes(4, far - 1000) +
                            testing::tableEntryBytes(5, far);
  // Widened before the sizes are added up, as the helper is given 64-bit file sizes and positions.
  const auto at = static_cast<std::uint64_t>(far);
  if (!testing::writeSparseFile(dir.file("FIDO/nodelist.idx"), at + 100,
                                {{0, index}, {at, block}}) ||
      !testing::writeSparseFile(dir.file("FIDO/NODELIST.001"), at + 200, {{at, line}})) {
    GTEST_SKIP() << "no sparse files of 2 GB here";
  }
  dir.write("FIDO/nodelst.cfg", "ListFile=NODELIST.001\r\nFormat=1\r\n");
  // Taken before the opening, so the reads of header and net table count towards the limit too.
  const std::optional<std::uint64_t> before = testing::bytesReadSoFar();
  if (!before) {
    GTEST_SKIP() << "the kernel does not count the bytes read here";
  }
  ASSERT_TRUE(openNodelist(dir.path()));
  // Each round makes two lookups, one that reads a line and one that ends in the node table, 400
  // in all. The limit of 64 KB for each comes to about 26 MB, which a single pass over either file
  // would exceed many times over.
  for (int i = 0; i < 200; ++i) {
    ASSERT_EQ(lookupNode("2:240/5", NODE).sysopName.str(), "Fritz Fern");
    ASSERT_FALSE(lookupNode("2:240/6", NODE).found);
  }
  // Either file is 2 GB; all 400 lookups together read a few kilobytes
  // each at the most.
  EXPECT_LT(*testing::bytesReadSoFar() - *before, 400u * 64 * 1024);
  // The line of node 4 lies in the zeros well before the line of node 5.
  const NodelistEntry zeros = lookupNode("2:240/4", NODE);
  // The line of node 5 starts 1000 bytes further on, out of reach of the 255 bytes read. Those are
  // all zero, with no CR and no comma, so the entry counts as found but its fields are empty.
  EXPECT_TRUE(zeros.found);
  EXPECT_EQ(zeros.sysopName.str(), "");
}

// CrossPoint's own index of the fixture lists, read in place.
class GenuineNodelist : public ::testing::Test {
 protected:
  // A skip in SetUp keeps the test body from running, but TearDown is still called, so
  // closeNodelist then runs without anything having been opened.
  void SetUp() override {
    if (!std::filesystem::exists(testing::CROSSPOINT_FIXTURES)) {
      GTEST_SKIP() << "no CrossPoint fixtures";
    }
    // The fixture directory is opened directly and not copied, so tests of this group must not
    // write to it.
    ASSERT_TRUE(openNodelist(testing::CROSSPOINT_FIXTURES));
  }
  void TearDown() override { closeNodelist(); }
};

TEST_F(GenuineNodelist, FindsNodesAndPointsOfEveryList) {
  // 2:240/11 is found with an empty sysop because its line ends after the system name; found and a
  // filled name are separate things. 2:240/12 is not found at all.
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

TEST_F(GenuineNodelist, LinesWithTooFewFieldsAndAllFields) {
  // Lines may end early: node 10 stops after the sysop and node 11 after the system name. The
  // missing fields come out as empty texts and the baud rate as 0, not as a failure.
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
  // Like 2:240/0.1 above this asks for a point of a node-0 entry, but here the position lies
  // outside the index. The other one leads to bytes inside it and so merely finds nothing, while
  // this one must end the run.
  EXPECT_EQ(stopCode([] { lookupNode("2:2400/0.1", EXACT); }), 100);
  EXPECT_EQ(console.output(), "Fehler: Lesefehler bei " +
                                  std::string(testing::CROSSPOINT_FIXTURES) +
                                  "FIDO/nodelist.idx\n");
}

}  // namespace
}  // namespace jubilot
