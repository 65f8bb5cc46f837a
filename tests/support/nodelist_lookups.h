// A fixture for tests of nodelist lookups: a nodelist set of our own
// written into a scratch directory and opened (closed again after each
// test), and checks of the entries that lookups find, case by case.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fido/nodelist_config.h"
#include "fido/nodelist_index.h"
#include "tests/support/nodelist_writer.h"
#include "tests/support/scoped_temp_dir.h"

namespace jubilot::testing {

// Every field of an entry against its expected text, `what` naming the case.
inline void expectFields(const NodelistEntry& entry, const std::string& what, const char* system,
                         const char* location, const char* sysop, const char* phone,
                         std::uint16_t baud, const char* flags) {
  EXPECT_EQ(entry.systemName.str(), system) << what;
  EXPECT_EQ(entry.location.str(), location) << what;
  EXPECT_EQ(entry.sysopName.str(), sysop) << what;
  EXPECT_EQ(entry.phone.str(), phone) << what;
  EXPECT_EQ(entry.baud, baud) << what;
  EXPECT_EQ(entry.flags.str(), flags) << what;
}

// A nodelist set of our own: a nodelist, a point list and a second
// nodelist that shares the net 2:240 with the first.
inline NodelistWriter standardSet() {
  NodelistWriter w;
  const int nodes = w.addList("NODELIST.001", false);
  const int points = w.addList("POINTS.PVT", true);
  const int region = w.addList("REGION.LST", false);
  w.addNode(nodes, 1, 100, 1, "Node_One,Town_A,Bob_Smith,1-555-555-0102,2400,XA");
  w.addNode(nodes, 2, 240, 0, "Host,240,Net_240_Host,Hamburg,Horst_Host,49-40-111111,9600,CM",
            true);
  w.addNode(nodes, 2, 240, 5, "Box_F\x81nf,Hamburg,Hans_Muster,49-40-555555,9600,CM,XA,V32B");
  w.addNode(nodes, 2, 240, 6, "Sechs,Hamburg,Sven_Sechs,49-40-666666,2400");
  w.addNode(nodes, 2, 240, 8, "Doppelt_Eins,Hamburg,Anna_Eins,49-40-888888,2400");
  w.addNodeWithoutLine(nodes, 2, 240, 30);
  w.addNode(nodes, 2, 2400, 3, "Berlin_Drei,Berlin,J\x81rgen_M\x81ller,49-30-333333,14400,CM");
  w.addNode(nodes, 3, 1, 1, "Drei,Irgendwo,Dora_Drei,3-0,2400");
  w.addPoint(points, 2, 240, 5, 7, "Hans_Point,Hamburg,Hans_Muster,-Unpublished-,9600");
  w.addPoint(points, 2, 240, 5, 1, "Punkt_Eins,Hamburg,Paul_Punkt,-Unpublished-,9600");
  w.addPoint(points, 2, 240, 8, 2, "Punkt_Zwei,Hamburg,Paula_Zwei,-Unpublished-,2400");
  w.addPoint(points, 2, 2400, 3, 4, "Berlin_Punkt,Berlin,Bert_Punkt,-Unpublished-,2400");
  w.addNode(region, 2, 240, 8, "Doppelt_Zwei,Hamburg,Bea_Zwei,49-40-888889,2400");
  w.addNode(region, 2, 240, 20, "Zwanzig,Hamburg,Zeno_Zwanzig,49-40-202020,9600");
  return w;
}

// Writes a set into a scratch directory and opens it (open); the nodelist
// is closed again after each test.
class NodelistLookupTest : public ::testing::Test {
 protected:
  void TearDown() override { closeNodelist(); }

  void open(const NodelistWriter& writer) {
    writer.writeTo(dir.path());
    ASSERT_TRUE(openNodelist(dir.path()));
  }
  std::string indexPath() const { return dir.file("FIDO/nodelist.idx"); }

  ScopedTempDir dir;
};

// A lookup and what it must find: an entry or none, a point or a node, and
// the sysop's name ("" for none).
struct LookupCase {
  std::string address;
  LookupMode mode;
  bool found;
  bool isPoint;
  std::string sysop;
};

inline constexpr LookupMode NODE = LookupMode::NodeOnly;
inline constexpr LookupMode EXACT = LookupMode::Exact;

// Looks up each case's address in its mode against the open nodelist.
inline void expectLookups(const std::vector<LookupCase>& cases) {
  for (const LookupCase& c : cases) {
    const NodelistEntry entry = lookupNode(c.address, c.mode);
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

// Looks up each case's address and checks every field of the entry.
inline void expectWholeEntries(const std::vector<WholeEntryCase>& cases) {
  for (const WholeEntryCase& c : cases) {
    const NodelistEntry entry = lookupNode(c.address, c.mode);
    EXPECT_TRUE(entry.found) << c.address;
    EXPECT_EQ(entry.isPoint, c.isPoint) << c.address;
    expectFields(entry, c.address, c.system, c.location, c.sysop, c.phone, c.baud, c.flags);
  }
}

}  // namespace jubilot::testing
