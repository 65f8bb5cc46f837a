// The DAT reader's records: how servers, addresses and dates nest and go
// on over the next line, the lead days and the log holding time they
// raise, the order that the sort settings give the lists, and the file
// read from the program directory.
#include "data/dat_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "data/tables.h"
#include "platform/stop.h"
#include "state/settings.h"
#include "tests/support/cfg_occasions.h"
#include "tests/support/dat_reading.h"
#include "tests/support/scoped_temp_dir.h"
#include "tests/support/scripted_console.h"

namespace jubilot {
namespace {

using testing::ScopedTempDir;
using testing::ScriptedConsole;
using testing::setOccasions;

using testing::show;

using DatFile = testing::DatFileTest;

// A key word counts by its first letter or in full, in either case and with blanks around it, and
// only its first colon ends it, so the colon in "Hans Meier@1:2/3" stays in the address. Each
// record hangs on the last one opened above it: a date on the latest address, an address on the
// latest server.
TEST_F(DatFile, RecordsNestByPosition) {
  EXPECT_EQ(read({
                "# Kommentar",
                "",
                "S:BOX1",
                "A:Hans Meier@1:2/3,Hansi",
                "D:HOCHZEIT,24.12.1980,7",
                "  d : geburtstag , 3.5. , 0  ",
                "Adresse:   Erika   ,  Eri, mit Komma # und Raute ",
                "Datum:NAMENSTAG,1.1.,3",
                "server:",
                "a:*Kalender",
                "S",
                "a:Otto",
            }),
            "");
  ASSERT_EQ(servers.size(), 3u);
  auto server = servers.begin();
  EXPECT_EQ(server->name, "BOX1");
  ASSERT_EQ(server->addresses.size(), 2u);
  const AddressRecord& hans = server->addresses.front();
  EXPECT_EQ(hans.address, "Hans Meier@1:2/3");
  EXPECT_EQ(hans.alias, "Hansi");
  ASSERT_EQ(hans.dates.size(), 2u);
  EXPECT_EQ(hans.dates.front().occasion, "HOCHZEIT");
  // show() writes a date without a year with a dash in its place, so "3.5." comes back as "3.5.-"
  // further down.
  EXPECT_EQ(show(hans.dates.front().date), "24.12.1980");
  EXPECT_EQ(hans.dates.front().leadDays, 7);
  EXPECT_FALSE(hans.dates.front().macroText.has_value());
  EXPECT_EQ(hans.dates.back().occasion, "geburtstag");  // as written
  EXPECT_EQ(show(hans.dates.back().date), "3.5.-");
  EXPECT_EQ(hans.dates.back().leadDays, 0);
  const AddressRecord& erika = server->addresses.back();
  EXPECT_EQ(erika.address, "Erika");
  // Only the first comma separates address and alias. Later commas belong to the alias, and a #
  // begins a comment only at the start of a line, not inside a value.
  EXPECT_EQ(erika.alias, "Eri, mit Komma # und Raute");
  ASSERT_EQ(erika.dates.size(), 1u);
  ++server;
  // An empty name still opens a new server. Neither "server:" nor the bare "S" takes the following
  // line as its name, otherwise "a:*Kalender" and "a:Otto" would be lost as addresses.
  EXPECT_EQ(server->name, "");
  ASSERT_EQ(server->addresses.size(), 1u);
  EXPECT_EQ(server->addresses.front().address, "*Kalender");
  EXPECT_EQ(server->addresses.front().alias, "");
  EXPECT_TRUE(server->addresses.front().dates.empty());
  ++server;
  EXPECT_EQ(server->name, "");
  EXPECT_EQ(server->addresses.front().address, "Otto");
}

// A field that is still missing at the end of a line is taken from the next line that is neither
// empty nor a comment. This works after the key word, after the = of a macro and after each comma
// of a date, several times in one record.
TEST_F(DatFile, RecordsGoOnOverTheNextSignificantLine) {
  read({
      "M:",
      "# dazwischen",
      "$N = Name",
      "M:$W=",
      "",
      "Wert",
      "S:B",
      "A:a",
      "D:HOCHZEIT,",
      "24.12.1980,",
      "# noch einer",
      "7",
  });
  ASSERT_EQ(macros.size(), 2u);
  // Blanks around the = belong neither to the name nor to the value.
  EXPECT_EQ(macros.front().name, "$N");
  EXPECT_EQ(macros.front().value, "Name");
  EXPECT_EQ(macros.back().name, "$W");
  EXPECT_EQ(macros.back().value, "Wert");
  const DateEntry& entry = onlyDate();
  EXPECT_EQ(entry.occasion, "HOCHZEIT");
  EXPECT_EQ(show(entry.date), "24.12.1980");
  EXPECT_EQ(entry.leadDays, 7);
}

// The holding time becomes the larger of its old value and the lead days: 10 with a lead of 30
// gives 30, with a lead of 7 it stays 10. Zero is the exception and is not raised.
TEST_F(DatFile, LeadDaysFitSixteenBitsAndRaiseTheLogHoldingTime) {
  struct Case {
    std::string_view lead;
    std::uint16_t keepBefore;
    std::uint16_t stored;
    std::uint16_t keepAfter;
  };
  const std::vector<Case> cases = {
      {"7", 0, 7, 0},      // 0 keeps the log for ever and stays
      {"7", 10, 7, 10},    // below: unchanged
      {"10", 10, 10, 10},  // equal: unchanged
      {"30", 10, 30, 30}, {"-0", 10, 0, 10}, {" 5", 1, 5, 5}, {"65535", 1, 65535, 65535},
      {"007", 1, 7, 7},   {"-", 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lead));
    // The tables outlive a read, so they are emptied here for onlyDate() to find the date of this
    // case alone.
    freeAllTables();
    // The read changes this setting in place, so it is set anew before each read; a value raised
    // by one case would otherwise spoil the next.
    settings.logKeepDays = c.keepBefore;
    read({"S:B", "A:a", "D:X,1.1.," + Text(c.lead)});
    EXPECT_EQ(onlyDate().leadDays, c.stored);
    EXPECT_EQ(settings.logKeepDays, c.keepAfter);
  }
}

// The inverse setting has no effect while sorting is off, so the first two cases expect plain file
// order.
TEST_F(DatFile, InsertionModeFollowsSortSettings) {
  const std::vector<Text> file = {
      "S:Zeta", "A:b", "D:X,3.3.,1", "D:X,1.1.,1", "D:X,2.2.2000,1", "A:a", "S:alpha", "S:Mu",
  };
  struct Case {
    bool sort;
    bool inverse;
    std::vector<std::string> servers;
    std::vector<std::string> addresses;  // of Zeta
    std::vector<std::string> dates;      // of b
  };
  // Servers are ordered without regard to case: by bytes, "alpha" would come behind "Mu" and
  // "Zeta". Dates without a year rank below those with one, so 3.3. stands before 2.2.2000 when
  // ascending.
  const std::vector<Case> cases = {
      {false, false, {"Zeta", "alpha", "Mu"}, {"b", "a"}, {"3.3.-", "1.1.-", "2.2.2000"}},
      {false, true, {"Zeta", "alpha", "Mu"}, {"b", "a"}, {"3.3.-", "1.1.-", "2.2.2000"}},
      {true, false, {"alpha", "Mu", "Zeta"}, {"a", "b"}, {"1.1.-", "3.3.-", "2.2.2000"}},
      {true, true, {"Zeta", "Mu", "alpha"}, {"b", "a"}, {"2.2.2000", "3.3.-", "1.1.-"}},
  };
  for (const Case& c : cases) {
    // The trace shows both flags as digits, "10" for sorted and not inverse.
    SCOPED_TRACE(std::to_string(c.sort) + std::to_string(c.inverse));
    freeAllTables();
    settings.sort = c.sort;
    settings.sortInverse = c.inverse;
    read(file);
    std::vector<std::string> names;
    const ServerRecord* zeta = nullptr;
    for (const ServerRecord& server : servers) {
      names.push_back(server.name.str());
      if (server.name == "Zeta") {
        zeta = &server;
      }
    }
    EXPECT_EQ(names, c.servers);
    // The pointer is used below, so the test has to end here when the server was not found.
    ASSERT_NE(zeta, nullptr);
    std::vector<std::string> addresses;
    std::vector<std::string> dates;
    for (const AddressRecord& address : zeta->addresses) {
      addresses.push_back(address.address.str());
      if (address.address == "b") {
        for (const DateEntry& entry : address.dates) {
          dates.push_back(show(entry.date));
        }
      }
    }
    EXPECT_EQ(addresses, c.addresses);
    EXPECT_EQ(dates, c.dates);
  }
}

// One address of a server with its dates, as text, in list order.
std::vector<std::string> addressRows(const AddressList& addresses) {
  std::vector<std::string> rows;
  for (const AddressRecord& address : addresses) {
    // A row reads like "Hans Meier@B,Alias: GEB/1.1.1990/3", with a macro text straight behind the
    // lead days. Spelling, alias and lead days are included so that records equal under the order
    // can still be told apart.
    std::string row = address.address.str() + "," + address.alias.str() + ":";
    for (const DateEntry& entry : address.dates) {
      row += " " + entry.occasion.str() + "/" + show(entry.date) + "/" +
             std::to_string(entry.leadDays) + (entry.macroText ? entry.macroText->str() : "");
    }
    rows.push_back(row);
  }
  return rows;
}

// Reading sorted gives for every server the addresses, and for every
// address the dates, that inserting each record of the file one by one
// with the sorted mode gives: random files with many records equal under
// the order (the same name in other cases, the same date with another
// lead time or macro), macros between the records, both directions and
// both address keys.
TEST_F(DatFile, SortedReadingGivesTheListsOfTheSortedInsertions) {
  const std::vector<std::string> names = {"Hans Meier@B", "hans meier@B", "HANS MEIER@B",
                                          "Anna Meier@B", "Meier@B",      "anna@B",
                                          "Zoe Abel@B",   "zoe abel@B"};
  const std::vector<std::string> dates = {"D:GEB,1.1.1990,3", "D:geb,1.1.1990,5",
                                          "D:GEB,24.12.,3",   "D:TAG,&OSTERN,3",
                                          "D:TAG,&ostern+1,3", "D:GEB,1.1.1990,3"};
  // The fixed seed gives the same 40 files on every run, and the numbers are reduced with %
  // because the standard library's distributions may differ between platforms.
  std::mt19937 random(2412);
  for (int file = 0; file < 40; ++file) {
    std::vector<Text> lines;
    if (file % 4 == 3) {
      lines.push_back("M:$X=unused");  // every line then goes the general way
    }
    for (int server = 0; server < 3; ++server) {
      // The servers come as BOX2, BOX1, BOX0, so an ascending read has to turn them round; the
      // comparison below therefore looks them up by name.
      lines.push_back(Text("S:BOX" + std::to_string(2 - server)));
      // Up to 29 addresses are drawn from eight names, which makes repeated and equal ones common.
      const int addressCount = static_cast<int>(random() % 30);
      for (int a = 0; a < addressCount; ++a) {
        std::string address = "A:" + names[random() % names.size()];
        if (random() % 3 == 0) {
          address += random() % 2 == 0 ? ",Alias" : ",alias";
        }
        lines.push_back(Text(address));
        const int dateCount = static_cast<int>(random() % 4);
        for (int d = 0; d < dateCount; ++d) {
          lines.push_back(Text(dates[random() % dates.size()]));
        }
      }
    }
    // The lists as the one-by-one insertions build them from the records
    // in file order.
    settings.sort = false;
    freeAllTables();
    // This unsorted read is the source for all four combinations of direction and address key
    // below.
    read(lines);
    for (const bool inverse : {false, true}) {
      for (const bool lastName : {false, true}) {
        SCOPED_TRACE("file " + std::to_string(file) + (inverse ? ", inverse" : "") +
                     (lastName ? ", last name first" : ""));
        settings.sortInverse = inverse;
        settings.sortLastName = lastName;
        const InsertMode mode = inverse ? InsertMode::Descending : InsertMode::Ascending;
        std::vector<std::pair<std::string, std::vector<std::string>>> expected;
        for (const ServerRecord& server : servers) {
          AddressList inserted;
          for (const AddressRecord& address : server.addresses) {
            // The address goes in first and its dates follow through the returned reference.
            // Walking the source in file order matters, because of equal records the one inserted
            // last stands first, in both directions.
            AddressRecord& copy =
                insertAddress(inserted, newAddress(address.address, address.alias), mode);
            for (const DateEntry& entry : address.dates) {
              DateEntry date = newDateEntry(entry.occasion, entry.date, entry.nextDate,
                                            entry.leadDays, entry.daysSince);
              date.macroText = entry.macroText;
              insertDateEntry(copy.dates, std::move(date), mode);
            }
          }
          // Rows are kept as text, so they do not depend on the tables, which are moved and
          // refilled next.
          expected.emplace_back(server.name.str(), addressRows(inserted));
        }
        // The same file read sorted, into tables of its own.
        ServerTable inFileOrder = std::move(servers);
        // Every fourth file defines $X, which the second read would otherwise meet as already
        // present.
        freeMacros();
        settings.sort = true;
        read(lines);
        for (const auto& [name, rows] : expected) {
          const ServerRecord* found = nullptr;
          for (const ServerRecord& server : servers) {
            found = server.name.view() == name ? &server : found;
          }
          ASSERT_NE(found, nullptr) << name;
          EXPECT_EQ(addressRows(found->addresses), rows) << name;
        }
        // The sorted tables go before the file order comes back, and sorting is switched off
        // again, so each combination starts from the same state.
        freeServers();
        servers = std::move(inFileOrder);
        settings.sort = false;
      }
    }
  }
}

TEST_F(DatFile, ReadsTheFileInTheProgramDirectory) {
  ScopedTempDir dir;
  // The name on disk differs in case from the one in the settings and must still be found. Reading
  // stops at \x1A, so the incomplete date behind it does no harm. The literal is split there
  // because "\x1AD" would be read as one longer escape.
  dir.write("jubilot.dat",
            "S:Box\r\nA:Anna,\x84rger\r\nD:GEBURTSTAG,1.2.1970,5\r\n\x1A"
            "D:\r\n");
  settings.programDir = dir.path();
  settings.datFileName = "JUBILOT.DAT";
  settings.quiet = false;
  ScriptedConsole console;
  setOccasions(cfg);
  readDatFile();
  // While reading, one letter is printed per record, here S, A and D.
  EXPECT_EQ(console.output(), "Daten werden eingelesen ...\nSAD\n\n");
  ASSERT_EQ(servers.size(), 1u);
  EXPECT_EQ(servers.front().addresses.front().alias, "\x84rger");
  // The year 1970 gives way to that of the coming anniversary, so the expected value depends on
  // the day that counts as today.
  EXPECT_EQ(show(servers.front().addresses.front().dates.front().nextDate), "1.2.2027");
}

TEST_F(DatFile, AMissingFileIsEmptyOnlyInAnImportRun) {
  ScopedTempDir dir;
  settings.programDir = dir.path();
  settings.datFileName = "JUBILOT.DAT";
  settings.quiet = false;
  {
    // In this mode a missing file counts as one without records: no letters appear and the run
    // goes on.
    settings.addMode = true;
    ScriptedConsole console;
    readDatFile();
    EXPECT_EQ(console.output(), "Daten werden eingelesen ...\n\n\n");
    EXPECT_TRUE(servers.empty());
  }
  settings.addMode = false;
  ScriptedConsole console;
  // The exception is caught by hand because its exit code is checked too.
  try {
    readDatFile();
    ADD_FAILURE() << "the run went on";
  } catch (const platform::RunStopped& stopped) {
    EXPECT_EQ(stopped.exitCode, 100);
  }
  EXPECT_EQ(console.output(),
            "Daten werden eingelesen ...\nFehler: Lesefehler bei " + dir.path() + "JUBILOT.DAT\n");
}

// The error names the file as the settings spell it, not as it is spelled on disk, after the
// number and text of the offending line.
TEST_F(DatFile, MessagesNameTheFileAsBuilt) {
  ScopedTempDir dir;
  dir.write("JUBILOT.DAT", "A:x\n");
  settings.programDir = dir.path();
  settings.datFileName = "jubilot.dat";
  ScriptedConsole console;
  EXPECT_THROW(readDatFile(), platform::RunStopped);
  EXPECT_EQ(console.output(), "\n\nFehler in Zeile 1:\nA:x\n\nFehler in " + dir.path() +
                                  "jubilot.dat: kein Servereintrag.\n");
}

}  // namespace
}  // namespace jubilot
