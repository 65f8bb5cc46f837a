/*
 * Checks the merging of servers, addresses and dates by feeding DAT lines through the real parser,
 * running removeRedundancies on the global table and comparing a text dump of what is left. Box
 * fields are set by hand between reading and merging, since no box database is read here. The
 * console tests compare the marks character by character, which needs a known state of the
 * progress character. Settings and tables are global, so a loop over several cases has to empty
 * the tables and set the sort options before it reads the next case.
 */
#include "data/redundancy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "calendar/date_value.h"
#include "data/dat_file.h"
#include "data/tables.h"
#include "state/settings.h"
#include "support/console.h"
#include "tests/support/cfg_occasions.h"
#include "tests/support/fresh_run.h"
#include "tests/support/scripted_console.h"

namespace jubilot {
namespace {

using testing::ScriptedConsole;
using testing::setOccasions;

// Writes day and month without leading zeros, so 01.02.1960 and 1.2.1960 look alike in a dump. A
// date without a year ends in "-", as in "24.12.-", which keeps it apart from the same day with a
// year.
std::string showDate(DateValue d) {
  const unsigned year = yearOf(d);
  return std::to_string(dayOf(d)) + "." + std::to_string(monthOf(d)) + "." +
         (year == NO_YEAR ? std::string("-") : std::to_string(year));
}

// The servers table, one record a line: "S name", with the box file name in
// brackets when the server has one, " A address,alias" and
// " D occasion date lead [macro]".
std::string dump() {
  std::string out;
  for (const ServerRecord& server : servers) {
    out += "S " + server.name.str();
    // Only the file name or the net type brings out the brackets. A server that has just a user
    // name or a script value looks like one without a box, so a test of those fields must look at
    // the record itself.
    if (!server.fileName.empty() || server.netType != 0) {
      out += " [" + server.fileName.str() + " " + std::to_string(server.netType) + "]";
    }
    out += "\n";
    for (const AddressRecord& address : server.addresses) {
      out += " A " + address.address.str() + "," + address.alias.str() + "\n";
      for (const DateEntry& entry : address.dates) {
        out += "  D " + entry.occasion.str() + " " + showDate(entry.date) + " " +
               std::to_string(entry.leadDays);
        if (entry.macroText) {
          out += " " + entry.macroText->str();
        }
        out += "\n";
      }
    }
  }
  return out;
}

// Brings the turning progress character round to "-" as its next step, so
// that the output of a test does not depend on the tests before it.
void startProgressTurn() {
  ScriptedConsole console;
  // The empty check comes first because back() must not be called on an empty string. The steps
  // run "-", "\", "|", "/", so stopping after "/" makes "-" the next one. The loop ends only if
  // showProgress really writes, so it needs a console that counts as a terminal.
  while (console.output().empty() || console.output().back() != '/') {
    showProgress();
  }
}

// Gives each test a fixed day, sorting switched on and a quiet console, plus helpers to fill the
// table. A test that checks output switches quiet off itself, after reading its lines.
class Redundancy : public testing::FreshRunTest {
 protected:
  void SetUp() override {
    // The base class goes first, so that the values below stand whatever it sets.
    FreshRunTest::SetUp();
    // A fixed day keeps the computed dates independent of the day on which the tests run;
    // &TERMIN(24.12.2026) lies three days after it.
    settings.today = makeDate(2026, 12, 21);
    // Merging servers compares neighbours only, so the table has to be read in sorted order.
    settings.sort = true;
    settings.quiet = true;
  }

  // Reads the DAT lines as the sorted reader does, without its output.
  void read(std::vector<Text> lines) {
    ScriptedConsole console;
    // The caller's quiet setting is put back after parsing, so read can be called before or after
    // a test changes it.
    const bool quiet = settings.quiet;
    settings.quiet = true;
    // Holds every occasion that the DAT lines of these tests name, in any spelling.
    setOccasions({"FEST", "GEB", "GEBURTSTAG", "HOCHZEIT", "MUELL", "NAMENSTAG", "TERMIN"});
    parseDatLines(std::move(lines), "/daten/JUBILOT.DAT");
    settings.quiet = quiet;
    EXPECT_EQ(console.output(), "") << "the lines must read without a warning";
  }

  // Gives the named server the fields of a box, as readServerBoxes does for
  // a box of that exact name.
  static void giveBox(std::string_view name, std::string_view fileName, std::uint8_t netType) {
    for (ServerRecord& server : servers) {
      // The comparison is exact, unlike the folded one of the merge: giving "MEINBOX" a box leaves
      // "MeinBox" without one.
      if (server.name == name) {
        server.userName = "jan";
        server.fileName = fileName;
        server.netType = netType;
      }
    }
  }
};

// One table to read and the dump expected after merging. The two flags come last and default to
// false, so most cases leave them out; a case that needs only lastName must still write out
// inverse before it.
struct MergeCase {
  const char* what;
  std::vector<Text> dat;
  const char* expected;
  bool inverse = false;
  bool lastName = false;
};

// Among records with equal keys the one read last stands first, which decides the spelling that
// survives. "AB,C", "A,BC" and "ab,c" all have the sort key "ABC", so the table holds ab,c, then
// A,BC, then AB,C. The equal pair is separated by a different address, and a comparison of
// neighbours alone would miss it. Here ab,c stays and takes the 1961 date of AB,C.
TEST_F(Redundancy, MergesEqualRecordsOfEveryKind) {
  // \x81 is the ü of code page 437. A hex escape takes in all hex digits that follow it, so a
  // letter from a to f right after it would need a split string literal.
  const std::vector<MergeCase> cases = {
      {"one server twice: one server with both addresses",
       {"S:Box1", "A:anna@box", "D:GEB,1.2.1960,3", "S:Box1", "A:bernd@box", "D:GEB,3.4.1970,3"},
       "S Box1\n"
       " A anna@box,\n"
       "  D GEB 1.2.1960 3\n"
       " A bernd@box,\n"
       "  D GEB 3.4.1970 3\n"},
      {"server names equal after folding; the newest stands first and stays",
       {"S:box1", "A:anna@box", "S:BOX1", "A:bernd@box", "S:box2", "A:otto@box"},
       "S BOX1\n"
       " A anna@box,\n"
       " A bernd@box,\n"
       "S box2\n"
       " A otto@box,\n"},
      {"umlauts fold: M\x81ller and MUELLER with equal aliases are one address",
       {"S:BOX", "A:M\x81ller@x,J\x81rgen", "D:GEB,1.2.1960,3", "A:MUELLER@x,JUERGEN",
        "D:NAMENSTAG,5.6.,1", "D:GEB,1.2.1960,3"},
       "S BOX\n"
       " A MUELLER@x,JUERGEN\n"
       "  D NAMENSTAG 5.6.- 1\n"
       "  D GEB 1.2.1960 3\n"},
      {"equal addresses with different aliases stay apart",
       {"S:BOX", "A:anna@box,Anni", "A:anna@box,Annchen"},
       "S BOX\n"
       " A anna@box,Annchen\n"
       " A anna@box,Anni\n"},
      {"the same birthday with 2 and 3 lead days stays twice",
       {"S:BOX", "A:anna@box", "D:GEB,1.2.1960,2", "D:GEB,1.2.1960,3"},
       "S BOX\n"
       " A anna@box,\n"
       "  D GEB 1.2.1960 2\n"
       "  D GEB 1.2.1960 3\n"},
      {"the same birthday with equal lead days stays once",
       {"S:BOX", "A:anna@box", "D:GEB,1.2.1960,3", "D:GEB,01.02.1960,3"},
       "S BOX\n"
       " A anna@box,\n"
       "  D GEB 1.2.1960 3\n"},
      {"occasions fold, also when another entry sorts between them",
       {"S:BOX", "A:anna@box", "D:Geburtstag,1.2.1960,3", "D:GEBURTSTAG,1.2.1960,5",
        "D:GEBURTSTAG,1.2.1960,3"},
       "S BOX\n"
       " A anna@box,\n"
       "  D GEBURTSTAG 1.2.1960 3\n"
       "  D GEBURTSTAG 1.2.1960 5\n"},
      {"a date without a year is not the same date as one with a year",
       {"S:BOX", "A:anna@box", "D:GEB,1.2.,3", "D:GEB,1.2.1960,3"},
       "S BOX\n"
       " A anna@box,\n"
       "  D GEB 1.2.- 3\n"
       "  D GEB 1.2.1960 3\n"},
      {"appointments of different years have one origin and stay; a repeated one goes",
       {"S:BOX", "A:anna@box", "D:TERMIN,&TERMIN(10.03.2027),3", "D:TERMIN,&TERMIN(10.03.2028),3",
        "D:TERMIN,&termin(10.03.2027),3"},
       "S BOX\n"
       " A anna@box,\n"
       "  D TERMIN 10.3.- 3 &TERMIN(10.03.2027)\n"
       "  D TERMIN 10.3.- 3 &TERMIN(10.03.2028)\n"},
      {"a plain date and an appointment on its day stay both",
       {"S:BOX", "A:anna@box", "D:FEST,24.12.,1", "D:FEST,&TERMIN(24.12.2026),1"},
       "S BOX\n"
       " A anna@box,\n"
       "  D FEST 24.12.- 1 &TERMIN(24.12.2026)\n"
       "  D FEST 24.12.- 1\n"},
      {"series of one start and different steps stay both",
       {"S:BOX", "A:anna@box", "D:MUELL,&TAGE(*7;2.1.2026),0", "D:MUELL,&TAGE(*14;2.1.2026),0",
        "D:MUELL,&TAGE(*7;2.1.2026),0"},
       "S BOX\n"
       " A anna@box,\n"
       "  D MUELL 2.1.2026 0 &TAGE(*7;2.1.2026)\n"
       "  D MUELL 2.1.2026 0 &TAGE(*14;2.1.2026)\n"},
      {"address and alias run together in the sort key but are compared apart",
       {"S:BOX", "A:AB,C", "D:GEB,1.1.1961,1", "A:A,BC", "D:GEB,2.2.1962,2", "A:ab,c",
        "D:GEB,3.3.1963,3"},
       "S BOX\n"
       " A ab,c\n"
       "  D GEB 1.1.1961 1\n"
       "  D GEB 3.3.1963 3\n"
       " A A,BC\n"
       "  D GEB 2.2.1962 2\n"},
      {"descending: merged the same way, moved records go in descending order",
       {"S:Box1", "A:anna@box", "D:GEB,1.2.1960,3", "S:BOX1", "A:bernd@box", "D:GEB,3.4.1970,3",
        "A:ANNA@BOX", "D:HOCHZEIT,5.5.1985,3", "D:GEB,1.2.1960,3"},
       "S BOX1\n"
       " A bernd@box,\n"
       "  D GEB 3.4.1970 3\n"
       " A anna@box,\n"
       "  D HOCHZEIT 5.5.1985 3\n"
       "  D GEB 1.2.1960 3\n",
       true},
      {"sorted by last name: moved addresses take their place by it",
       {"S:BOX", "A:Hans Meier@x", "S:BOX", "A:Anna Zander@x", "A:Bernd Adam@x", "A:hans meier@x"},
       "S BOX\n"
       " A Bernd Adam@x,\n"
       " A Hans Meier@x,\n"
       " A Anna Zander@x,\n",
       false,
       true},
      {"nothing equal: nothing changes",
       {"S:A", "A:x@a", "D:GEB,1.1.1960,1", "S:B", "A:x@a", "D:GEB,1.1.1960,1"},
       "S A\n"
       " A x@a,\n"
       "  D GEB 1.1.1960 1\n"
       "S B\n"
       " A x@a,\n"
       "  D GEB 1.1.1960 1\n"},
  };
  for (const MergeCase& c : cases) {
    SCOPED_TRACE(c.what);
    freeAllTables();
    // Both options must be set before reading: the parser sorts by them, and the merge inserts
    // moved records by the same order.
    settings.sortInverse = c.inverse;
    settings.sortLastName = c.lastName;
    read(c.dat);
    removeRedundancies();
    EXPECT_EQ(dump(), c.expected);
  }
}

// The merge of servers starts by looking at the first server, so an empty table has to return
// before that.
TEST_F(Redundancy, AnEmptyTableStaysEmpty) {
  removeRedundancies();
  EXPECT_TRUE(servers.empty());
}

// Box names are compared exactly, server names folded: of two servers that
// become one, the one that matched a box stays, whichever stood first.
TEST_F(Redundancy, KeepsTheServerThatMatchedABox) {
  // `boxes` lists the exact server names that get box fields once the lines are read; an empty
  // list leaves every server unmatched.
  struct BoxCase {
    const char* what;
    std::vector<Text> dat;
    std::vector<const char*> boxes;
    const char* expected;
  };
  // In the three-name case the table stands as MeinBox, MEINBOX, meinbox. MEINBOX first replaces
  // MeinBox because only it has a box, then takes over meinbox as well, so the choice must hold
  // across a chain of merges.
  const std::vector<BoxCase> cases = {
      {"the box named first, the other one stands first in the table",
       {"S:MEINBOX", "A:anna@box", "S:MeinBox", "A:bernd@box"},
       {"MEINBOX"},
       "S MEINBOX [MBOX 2]\n A anna@box,\n A bernd@box,\n"},
      {"the box named last",
       {"S:MeinBox", "A:anna@box", "S:MEINBOX", "A:bernd@box"},
       {"MEINBOX"},
       "S MEINBOX [MBOX 2]\n A anna@box,\n A bernd@box,\n"},
      {"three names, the box in the middle",
       {"S:meinbox", "A:anna@box", "S:MEINBOX", "A:bernd@box", "S:MeinBox", "A:clara@box"},
       {"MEINBOX"},
       "S MEINBOX [MBOX 2]\n A anna@box,\n A bernd@box,\n A clara@box,\n"},
      {"both matched a box: the first stays",
       {"S:MEINBOX", "A:anna@box", "S:MeinBox", "A:bernd@box"},
       {"MEINBOX", "MeinBox"},
       "S MeinBox [MBOX 2]\n A anna@box,\n A bernd@box,\n"},
      {"neither matched a box: the first stays",
       {"S:MEINBOX", "A:anna@box", "S:MeinBox", "A:bernd@box"},
       {},
       "S MeinBox\n A anna@box,\n A bernd@box,\n"},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.what);
    freeAllTables();
    read(c.dat);
    for (const char* box : c.boxes) {
      giveBox(box, "MBOX", 2);
    }
    removeRedundancies();
    EXPECT_EQ(dump(), c.expected);
  }
}

// A box of net type 0 may hold only a user name, or only a script value:
// any box field counts.
TEST_F(Redundancy, AnyBoxFieldMarksAMatchedBox) {
  read({"S:MEINBOX", "A:anna@box", "S:MeinBox", "A:bernd@box"});
  for (ServerRecord& server : servers) {
    if (server.name == "MEINBOX") {
      // MeinBox was read last and stands first, so MEINBOX can survive only if the script value
      // alone counts as a match.
      server.script = 4;
    }
  }
  removeRedundancies();
  ASSERT_EQ(servers.size(), 1u);
  EXPECT_EQ(servers.front().name, "MEINBOX");
  EXPECT_EQ(servers.front().script, 4);
  EXPECT_EQ(servers.front().addresses.size(), 2u);
}

// Follows a merge on a terminal, where each moved record turns the progress character and the end
// of a merge puts the "!" back. The first address and the first date of a list get no mark, as
// nothing stands before them.
TEST_F(Redundancy, ShowsOneMarkPerComparison) {
  read({"S:BOX1", "A:anna@x", "D:GEB,1.2.1960,3", "D:GEB,1.2.1960,3", "S:BOX2", "A:otto@y",
        "S:box1", "A:ANNA@X", "D:NAMENSTAG,5.6.,1", "D:HOCHZEIT,7.8.1990,2"});
  settings.quiet = false;
  // Has to run before the console of this test is created, so that its own steps stay out of the
  // output compared below.
  startProgressTurn();
  ScriptedConsole console;
  removeRedundancies();
  // Servers: box1 takes the address of BOX1 ("!", one turn, "!"), then
  // differs from BOX2. Addresses: anna@x takes the two dates of ANNA@X.
  // Dates of anna@x: NAMENSTAG, GEB, GEB (goes), HOCHZEIT.
  EXPECT_EQ(console.output(),
            "Redundanzen werden entfernt ...\n"
            "!\b-\b!s"
            "!\b\\\b|\b!"
            "d!d"
            "\n\n");
  // anna@x came from BOX1 and was put in front of the equal ANNA@X, so its spelling is the one
  // that stays.
  EXPECT_EQ(dump(),
            "S box1\n"
            " A anna@x,\n"
            "  D NAMENSTAG 5.6.- 1\n"
            "  D GEB 1.2.1960 3\n"
            "  D HOCHZEIT 7.8.1990 2\n"
            "S BOX2\n"
            " A otto@y,\n");
}

TEST_F(Redundancy, ShowsEachMarkOnceOnAPipe) {
  read({"S:BOX1", "A:anna@x", "D:GEB,1.2.1960,3", "D:GEB,1.2.1960,3", "S:BOX2", "A:otto@y",
        "S:box1", "A:ANNA@X", "D:NAMENSTAG,5.6.,1", "D:HOCHZEIT,7.8.1990,2"});
  settings.quiet = false;
  ScriptedConsole console;
  // Without a terminal no turning step is written, so the state of the progress character does not
  // matter here.
  console.setTerminal(false);
  removeRedundancies();
  // The marks of the terminal, without the turning steps and without the
  // "!" put back after each merge.
  EXPECT_EQ(console.output(),
            "Redundanzen werden entfernt ...\n"
            "!s"
            "!"
            "d!d"
            "\n\n");
}

TEST_F(Redundancy, ShowsOnlyTheHeadingForAnEmptyTable) {
  settings.quiet = false;
  ScriptedConsole console;
  removeRedundancies();
  // One line end belongs to the heading and two close the run, even when no record was compared.
  EXPECT_EQ(console.output(), "Redundanzen werden entfernt ...\n\n\n");
}

TEST_F(Redundancy, QuietShowsNothing) {
  // Holds a repeated server, address and date, so each of the three passes removes something and
  // would show a mark if it ignored quiet.
  read({"S:BOX", "A:anna@x", "S:box", "A:anna@x", "D:GEB,1.2.1960,3", "D:GEB,1.2.1960,3"});
  ScriptedConsole console;
  removeRedundancies();
  EXPECT_EQ(console.output(), "");
  EXPECT_EQ(dump(), "S box\n A anna@x,\n  D GEB 1.2.1960 3\n");
}

// Large lists: duplicates far apart in file order meet in the sorted table
// and every one of them goes.
TEST_F(Redundancy, RemovesEveryCopyOfManyDuplicates) {
  std::vector<Text> dat;
  for (int copy = 0; copy < 3; ++copy) {
    // The middle copy spells the name differently, so the three servers become one only if names
    // are compared folded.
    dat.push_back(copy == 1 ? "S:Box" : "S:BOX");
    for (int i = 0; i < 300; ++i) {
      dat.push_back("A:person" + std::to_string(i % 100) + "@box");
      // For person 0, i is 0, 100 and 200, which gives the days 1, 17 and 5 with the lead days 0,
      // 1 and 2.
      dat.push_back("D:GEB," + std::to_string(1 + i % 28) + ".1.1960," + std::to_string(i % 3));
    }
  }
  read(dat);
  removeRedundancies();
  ASSERT_EQ(servers.size(), 1u);
  const AddressList& addresses = servers.front().addresses;
  EXPECT_EQ(addresses.size(), 100u);
  std::size_t dates = 0;
  for (const AddressRecord& address : addresses) {
    dates += address.dates.size();
    for (auto it = address.dates.begin(); it != address.dates.end(); ++it) {
      auto next = it;
      if (++next != address.dates.end()) {
        // All entries share one occasion, so a strict order of date and lead days shows both that
        // the moved dates were sorted in and that no neighbours are equal.
        EXPECT_TRUE(it->date < next->date ||
                    (it->date == next->date && it->leadDays < next->leadDays));
      }
    }
  }
  // person k gets the days i = k, k + 100, k + 200: three distinct pairs of
  // day and lead days, each read three times.
  EXPECT_EQ(dates, 300u);
}

}  // namespace
}  // namespace jubilot
