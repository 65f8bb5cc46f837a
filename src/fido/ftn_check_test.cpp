/*
 * Tests the verdict on single addresses through checkFtnAddress and the printed report of
 * runFtnCheck against a small nodelist written to a temporary directory. The fixture writes that
 * nodelist and points settings.xpPath at it; a report test then fills the server table with
 * addServer, runs the check under a ScriptedConsole and compares the captured output as one
 * string. checkFtnAddress reads the global nodelist, so a test that expects hits opens it first,
 * while runFtnCheck opens and closes it by itself. The expected totals count server names as
 * tested addresses too.
 */
#include "fido/ftn_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/tables.h"
#include "fido/nodelist_config.h"
#include "state/settings.h"
#include "tests/support/box_db_writer.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/fresh_run.h"
#include "tests/support/nodelist_writer.h"
#include "tests/support/scoped_temp_dir.h"
#include "tests/support/scripted_console.h"

namespace jubilot {
namespace {

using testing::NodelistWriter;
using testing::ScopedTempDir;
using testing::ScriptedConsole;
using testing::stopCode;

// A nodelist and a point list of 2:240 and 2:2400.
NodelistWriter checkSet() {
  NodelistWriter w;
  const int nodes = w.addList("NODELIST.123", false);
  const int points = w.addList("POINTS.PVT", true);
  // The text holds system, location, sysop, phone, baud and flags, the fields parseNodelistLine
  // takes after the keyword and the number. Underscores become blanks there, so "Hans_Muster" has
  // to be matched as "Hans Muster".
  w.addNode(nodes, 2, 240, 5, "Box_F\x81nf,Hamburg,Hans_Muster,49-40-555555,9600,CM");
  w.addNode(nodes, 2, 240, 6, "Sechs,Hamburg,Sven_Sechs,49-40-666666,2400");
  w.addNode(nodes, 2, 2400, 3, "Berlin_Drei,Berlin,J\x81rgen_M\x81ller,49-30-333333,9600");
  // Point 7 is added before point 1, but positionOf stops at the first number not below the wanted
  // one. The tests that find point 1 therefore need a written table that ascends by number.
  w.addPoint(points, 2, 240, 5, 7, "Hans_Point,Hamburg,Hans_Muster,-Unpublished-,9600");
  w.addPoint(points, 2, 240, 5, 1, "Punkt_Eins,Hamburg,Paul_Punkt,-Unpublished-,9600");
  return w;
}

// Both the nodelist and the server table outlive a test, so a test must start from the state set
// up here and not from what an earlier one left.
class FtnCheck : public testing::FreshRunTest {
 protected:
  void SetUp() override {
    FreshRunTest::SetUp();
    checkSet().writeTo(dir.path());
    settings.xpPath = dir.path();
  }
  void TearDown() override {
    // A test may have opened the global nodelist itself. It is closed here, while `dir` still
    // exists, so that no open index is carried into the next test.
    closeNodelist();
    FreshRunTest::TearDown();
  }

  // Static, so that it can be handed to addReportServers as a plain function pointer.
  static void addServer(const char* name, const std::vector<const char*>& addresses) {
    ServerRecord server;
    server.name = name;
    // The local record is moved from here, so the addresses must go into the stored one. Adding at
    // the end keeps the order in which the expected reports list them.
    ServerRecord& stored = insertServer(servers, std::move(server), InsertMode::AtEnd);
    for (const char* address : addresses) {
      AddressRecord record;
      record.address = address;
      insertAddress(stored.addresses, std::move(record), InsertMode::AtEnd);
    }
  }

  ScopedTempDir dir;
};

TEST_F(FtnCheck, FlagsAndListedNameOfEachKindOfAddress) {
  ASSERT_TRUE(openNodelist(dir.path()));
  struct Case {
    const char* address;
    std::uint8_t flags;
    const char* listed;
  };
  // Names match without regard to A-Z case, and blanks around the name and the address do not
  // count, but a blank inside the address makes it NotFtn. A missing point leads to a look at its
  // node: 2:240/5.9 gives 1 because node 5 is listed, 2:240/99.1 gives 1 + 4 = 5. The listed name
  // stays empty when the entry asked for is not found, even if its node is.
  const Case cases[] = {
      {"Hans Muster@2:240/5", 0, "Hans Muster"},
      {"hans muster@2:240/5", 0, "Hans Muster"},
      {" Hans Muster @ 2:240/5 ", 0, "Hans Muster"},
      {"Hans Mustermann@2:240/5", NodeNameDiffers, "Hans Muster"},
      {"@2:240/5", NodeNameDiffers, "Hans Muster"},
      {"Hans Muster@2:240/5.7", 0, "Hans Muster"},
      {"HANS MUSTER@2:240/5.7", 0, "Hans Muster"},
      {"Paula@2:240/5.1", PointNameDiffers, "Paul Punkt"},
      {"Otto@2:240/5.9", PointNotListed, ""},
      {"Otto@2:240/6.1", PointNotListed, ""},  // a listed node without points
      {"Otto@2:240/99", NodeNotListed, ""},
      {"Otto@2:240/99.1", PointNotListed | NodeNotListed, ""},
      {"Otto@2:241/5", NodeNotListed, ""},
      // Point 0 counts as a point: its exact lookup finds the node.
      {"Hans Muster@2:240/5.0", 0, "Hans Muster"},
      {"Fritz@2:240/5.0", PointNameDiffers, "Hans Muster"},
      {"j\x81rgen m\x81ller@2:2400/3", 0, "J\x81rgen M\x81ller"},
      {"Juergen Mueller@2:2400/3", NodeNameDiffers, "J\x81rgen M\x81ller"},
      {"Hans Muster", NoMailAddress, ""},
      {"2:240/5", NoMailAddress, ""},
      {"hans@example.com", NotFtn, ""},
      {"Hans@2:240/5@net", NotFtn, ""},
      {"Hans@240/5", NotFtn, ""},
      {"Hans@2:240/ 5", NotFtn, ""},
      {"Hans@", NotFtn, ""},
  };
  for (const Case& c : cases) {
    const FtnCheckResult result = checkFtnAddress(c.address);
    // EXPECT lets the loop go on after a mismatch; the address in the message tells which row
    // failed.
    EXPECT_EQ(result.flags, c.flags) << c.address;
    EXPECT_EQ(result.listedName.str(), c.listed) << c.address;
  }
}

// SetUp writes the files but does not open them. lookupNode then returns an entry that is not
// found, for the point as for its node, which gives 1 + 4 = 5 instead of a stop.
TEST_F(FtnCheck, AClosedNodelistListsNothing) {
  const FtnCheckResult result = checkFtnAddress("Hans Muster@2:240/5.7");
  EXPECT_EQ(result.flags, PointNotListed | NodeNotListed);
  EXPECT_EQ(result.listedName.str(), "");
}

// Three servers: a listed node with addresses of every kind, an unlisted
// node, a ZConnect box whose addresses are not checked.
void addReportServers(void (*add)(const char*, const std::vector<const char*>&)) {
  // Of these seven addresses one is right, two give warnings and four give errors. With the
  // unlisted server, its one address and ZBOX the errors come to 7. The total is 3 servers + 7 + 1
  // addresses = 11, since the address of ZBOX is not counted.
  add("2:240/5", {"Hans Muster@2:240/5", "Hans Mustermann@2:240/5", "Otto@2:240/5.9",
                  "Paula@2:240/5.1", "Otto@2:240/99.1", "Hans Muster", "eva@example.com"});
  add("2:240/99", {"Hans@2:240/99"});
  add("ZBOX", {"anna@zbox.de"});
}

std::string lines(const std::vector<std::string>& list) {
  std::string text;
  for (const std::string& line : list) {
    text += line + "\n";
  }
  return text;
}

std::vector<std::string> joined(const std::vector<std::vector<std::string>>& parts) {
  std::vector<std::string> all;
  for (const std::vector<std::string>& part : parts) {
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

// Level 1 prints errors, level 2 adds the warnings and level 3 the addresses that are in order.
// The report is cut into pieces so that the three levels can share them.
TEST_F(FtnCheck, TheReportOfEachLevel) {
  addReportServers(addServer);
  const std::vector<std::string> heading = {"", "FTN-Adress-Check:", "", "", "Server: 2:240/5"};
  // The literal is split after \x81 because a hex escape takes as many hex digits as follow, and
  // the "b" of "berein" is one.
  const std::vector<std::string> warnings = {"Hans Mustermann@2:240/5",
                                             " -> Warnung: Nodename stimmt nicht \x81"
                                             "berein: Hans Muster",
                                             "",
                                             "Otto@2:240/5.9",
                                             " -> Warnung: Point nicht in der Pointliste",
                                             ""};
  // Ends with the address 2:240/99.1, whose error line opens `rest`, so that the warning for its
  // missing point can be put between the two from level 2 on.
  const std::vector<std::string> pointName = {"Paula@2:240/5.1",
                                              " -> Fehler:  Pointname stimmt nicht \x81"
                                              "berein: Paul Punkt",
                                              "", "Otto@2:240/99.1"};
  const std::vector<std::string> rest = {" -> Fehler:  Node nicht in der Nodeliste",
                                         "",
                                         "Hans Muster",
                                         " -> Fehler:  keine Mailadresse",
                                         "",
                                         "eva@example.com",
                                         " -> Fehler:  keine Fido Adresse",
                                         "",
                                         "",
                                         "Server: 2:240/99",
                                         " -> Fehler:  Node nicht in der Nodeliste",
                                         "",
                                         "Hans@2:240/99",
                                         " -> Fehler:  Node nicht in der Nodeliste",
                                         "",
                                         "",
                                         "Server: ZBOX",
                                         " -> Fehler:  keine Fido Adresse",
                                         "",
                                         ""};
  const std::string pointMissing = " -> Warnung: Point nicht in der Pointliste";
  struct Case {
    int level;
    std::vector<std::string> report;
  };
  // At level 1 the warnings are neither printed nor counted, hence "0 Warnungen". At the higher
  // levels 2:240/99.1 shows a warning and an error line but counts once, as an error, which leaves
  // 2 warnings.
  const Case cases[] = {
      {1,
       joined(
           {heading, {""}, pointName, rest, {"11 Adressen getestet, 0 Warnungen, 7 Fehler.", ""}})},
      {2, joined({heading,
                  {""},
                  warnings,
                  pointName,
                  {pointMissing},
                  rest,
                  {"11 Adressen getestet, 2 Warnungen, 7 Fehler.", ""}})},
      {3, joined({heading,
                  {" -> ok, Sysop: Hans Muster", "", "Hans Muster@2:240/5", " -> ok.", ""},
                  warnings,
                  pointName,
                  {pointMissing},
                  rest,
                  {"11 Adressen getestet, 2 Warnungen, 7 Fehler.", ""}})},
  };
  for (const Case& c : cases) {
    // A new console for each level, so that the output compared holds one report.
    ScriptedConsole console;
    runFtnCheck(c.level);
    EXPECT_EQ(console.output(), lines(c.report)) << c.level;
    EXPECT_FALSE(nodelist.open) << c.level;
  }
}

TEST_F(FtnCheck, TheRunChecksAtTheLevelOfItsSwitch) {
  addServer("2:240/5", {"Hans Muster@2:240/5"});
  // runFtnCheck without an argument takes its level from this setting; the "ok" lines expected
  // below appear at level 3 and not at 2. The server name and its one address make the 2 tested.
  settings.ftnCheckLevel = 3;
  ScriptedConsole console;
  runFtnCheck();
  EXPECT_EQ(console.output(),
            lines({"", "FTN-Adress-Check:", "", "", "Server: 2:240/5", " -> ok, Sysop: Hans Muster",
                   "", "Hans Muster@2:240/5", " -> ok.", "", "",
                   "2 Adressen getestet, 0 Warnungen, 0 Fehler.", ""}));
}

TEST_F(FtnCheck, AnEmptyServerTableGivesHeadingAndZeros) {
  ScriptedConsole console;
  runFtnCheck(2);
  EXPECT_EQ(console.output(),
            "\nFTN-Adress-Check:\n\n\n0 Adressen getestet, 0 Warnungen, 0 Fehler.\n\n");
}

TEST_F(FtnCheck, APointServerAndAnEmptyBoxName) {
  // A box named after a point is checked like a point address; only a
  // missing node makes it an error. The default server has no name: "@"
  // alone is no FidoNet address.
  addServer("2:240/5.9", {"Hans Muster@2:240/5"});
  // The address under this server is not checked, because the server name is no FidoNet address.
  // That leaves two server names and one address, 3 tested. The sysop after "ok" is empty for
  // 2:240/5.9, as point 9 is not listed.
  addServer("", {"x@2:240/5"});
  ScriptedConsole console;
  runFtnCheck(3);
  EXPECT_EQ(console.output(), lines({"", "FTN-Adress-Check:", "", "", "Server: 2:240/5.9",
                                     " -> ok, Sysop: ", "", "Hans Muster@2:240/5", " -> ok.", "",
                                     "", "Server: ", " -> Fehler:  keine Fido Adresse", "", "",
                                     "3 Adressen getestet, 0 Warnungen, 1 Fehler.", ""}));
}

TEST_F(FtnCheck, PagingPromptsBeforeTheReportAndAfterEachPage) {
  settings.pageMode = true;
  settings.pageLength = 5;
  const std::string prompt =
      "--- Weiter --- Bitte die Any-Key-Taste dr\x81"
      "cken ... :-)";
  // The prompt is wiped in place: back to the start of the line, blanks over its whole length, and
  // back again, so that the next report line begins in the first column.
  const std::string page = prompt + "\r" + std::string(prompt.size(), ' ') + "\r";
  {
    // More keys than the run needs, so that keysRead shows how many prompts waited. Four heading
    // lines and the totals fill the page of 5, which puts the second prompt before the closing
    // empty line.
    ScriptedConsole console("abcdef");
    runFtnCheck(1);
    EXPECT_EQ(console.output(), page + "\nFTN-Adress-Check:\n\n\n" +
                                    "0 Adressen getestet, 0 Warnungen, 0 Fehler.\n" + page + "\n");
    EXPECT_EQ(console.keysRead(), 2u);
  }
  addServer("2:240/5", {"Paula@2:240/5.1"});
  ScriptedConsole console("abcdef");
  runFtnCheck(1);
  // The heading and the server line make the first 5 lines; the empty line, the address, its error
  // and two more empty lines make the next 5. With the prompt before the report that is three
  // keys.
  EXPECT_EQ(console.output(), page + "\nFTN-Adress-Check:\n\n\nServer: 2:240/5\n" + page +
                                  "\nPaula@2:240/5.1\n"
                                  " -> Fehler:  Pointname stimmt nicht \x81"
                                  "berein: Paul Punkt\n\n\n" +
                                  page + "2 Adressen getestet, 0 Warnungen, 1 Fehler.\n\n");
  EXPECT_EQ(console.keysRead(), 3u);
}

TEST_F(FtnCheck, AMissingIndexStopsBeforeTheReport) {
  // The configuration stays in place, so the index alone makes the opening fail. The message comes
  // without the heading, which shows that the nodelist is opened before anything is printed.
  std::filesystem::remove(dir.file("FIDO/nodelist.idx"));
  addReportServers(addServer);
  ScriptedConsole console;
  EXPECT_EQ(stopCode([] { runFtnCheck(3); }), 17);
  EXPECT_EQ(console.output(), "Fehler: Nodelistenindex nicht gefunden\n");
}

TEST_F(FtnCheck, AReadFailureStopsWithTheNodelistClosed) {
  std::string index = checkSet().indexBytes();
  // The header and the net table are still whole, so the nodelist opens and the heading is
  // printed. The failure comes with the first lookup, where readInside finds that the records
  // reach one byte past the end of the file.
  index.resize(index.size() - 1);  // the last record is cut
  dir.write("FIDO/nodelist.idx", index);
  // No addresses are needed: the server name itself is looked up.
  addServer("2:240/5", {});
  ScriptedConsole console;
  EXPECT_EQ(stopCode([] { runFtnCheck(1); }), 100);
  EXPECT_EQ(console.output(), "\nFTN-Adress-Check:\n\n\nServer: 2:240/5\nFehler: Lesefehler bei " +
                                  dir.file("FIDO/nodelist.idx") + "\n");
  // Tested before TearDown closes the nodelist anyway: a run that stops halfway must not leave it
  // open.
  EXPECT_FALSE(nodelist.open);
}

TEST_F(FtnCheck, CrossPointsOwnIndex) {
  if (!std::filesystem::exists(testing::CROSSPOINT_FIXTURES)) {
    GTEST_SKIP() << "no CrossPoint fixtures";
  }
  settings.xpPath = testing::CROSSPOINT_FIXTURES;
  addServer("2:240/5",
            {"Hans Muster@2:240/5.7", "Paul Punkt@2:240/5.1", "Karl Kurz@2:240/10", "@2:240/11",
             "Zenzi Zwei@2:2400/1.2", "Bert@2:2400/3.4", "Hans Muster@2:240/5.2",
             "Juergen Mueller@2:2400/3", "J\x81rgen M\x81ller@2:2400/3"});
  ScriptedConsole console;
  // At level 2 the addresses in order stay silent. Of the 10 tested, the server and six addresses
  // print no verdict, and the three others make the 2 warnings and 1 error.
  runFtnCheck(2);
  EXPECT_EQ(console.output(),
            lines({"", "FTN-Adress-Check:", "", "", "Server: 2:240/5", "", "Bert@2:2400/3.4",
                   " -> Fehler:  Pointname stimmt nicht \x81"
                   "berein: Bert Punkt",
                   "", "Hans Muster@2:240/5.2", " -> Warnung: Point nicht in der Pointliste", "",
                   "Juergen Mueller@2:2400/3",
                   " -> Warnung: Nodename stimmt nicht \x81"
                   "berein: J\x81rgen M\x81ller",
                   "", "", "10 Adressen getestet, 2 Warnungen, 1 Fehler.", ""}));
}

}  // namespace
}  // namespace jubilot
