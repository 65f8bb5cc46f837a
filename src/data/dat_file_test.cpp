#include "data/dat_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "calendar/date_value.h"
#include "data/tables.h"
#include "platform/stop.h"
#include "state/settings.h"
#include "tests/support/cfg_occasions.h"
#include "tests/support/dat_reading.h"
#include "tests/support/fresh_run.h"
#include "tests/support/scoped_temp_dir.h"
#include "tests/support/scripted_console.h"

namespace jubilot {
namespace {

using testing::ScopedTempDir;
using testing::ScriptedConsole;
using testing::setOccasions;

constexpr std::string_view PATH = testing::DAT_TEST_PATH;

using testing::show;

using testing::errorBlock;
using testing::Stopped;
using testing::warningBlock;

using DatFile = testing::DatFileTest;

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
  EXPECT_EQ(show(hans.dates.front().date), "24.12.1980");
  EXPECT_EQ(hans.dates.front().leadDays, 7);
  EXPECT_FALSE(hans.dates.front().macroText.has_value());
  EXPECT_EQ(hans.dates.back().occasion, "geburtstag");  // as written
  EXPECT_EQ(show(hans.dates.back().date), "3.5.-");
  EXPECT_EQ(hans.dates.back().leadDays, 0);
  const AddressRecord& erika = server->addresses.back();
  EXPECT_EQ(erika.address, "Erika");
  EXPECT_EQ(erika.alias, "Eri, mit Komma # und Raute");
  ASSERT_EQ(erika.dates.size(), 1u);
  ++server;
  EXPECT_EQ(server->name, "");
  ASSERT_EQ(server->addresses.size(), 1u);
  EXPECT_EQ(server->addresses.front().address, "*Kalender");
  EXPECT_EQ(server->addresses.front().alias, "");
  EXPECT_TRUE(server->addresses.front().dates.empty());
  ++server;
  EXPECT_EQ(server->name, "");
  EXPECT_EQ(server->addresses.front().address, "Otto");
}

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
  EXPECT_EQ(macros.front().name, "$N");
  EXPECT_EQ(macros.front().value, "Name");
  EXPECT_EQ(macros.back().name, "$W");
  EXPECT_EQ(macros.back().value, "Wert");
  const DateEntry& entry = onlyDate();
  EXPECT_EQ(entry.occasion, "HOCHZEIT");
  EXPECT_EQ(show(entry.date), "24.12.1980");
  EXPECT_EQ(entry.leadDays, 7);
}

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
    freeAllTables();
    settings.logKeepDays = c.keepBefore;
    read({"S:B", "A:a", "D:X,1.1.," + Text(c.lead)});
    EXPECT_EQ(onlyDate().leadDays, c.stored);
    EXPECT_EQ(settings.logKeepDays, c.keepAfter);
  }
}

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
  const std::vector<Case> cases = {
      {false, false, {"Zeta", "alpha", "Mu"}, {"b", "a"}, {"3.3.-", "1.1.-", "2.2.2000"}},
      {false, true, {"Zeta", "alpha", "Mu"}, {"b", "a"}, {"3.3.-", "1.1.-", "2.2.2000"}},
      {true, false, {"alpha", "Mu", "Zeta"}, {"a", "b"}, {"1.1.-", "3.3.-", "2.2.2000"}},
      {true, true, {"Zeta", "Mu", "alpha"}, {"b", "a"}, {"2.2.2000", "3.3.-", "1.1.-"}},
  };
  for (const Case& c : cases) {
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
  std::mt19937 random(2412);
  for (int file = 0; file < 40; ++file) {
    std::vector<Text> lines;
    if (file % 4 == 3) {
      lines.push_back("M:$X=unused");  // every line then goes the general way
    }
    for (int server = 0; server < 3; ++server) {
      lines.push_back(Text("S:BOX" + std::to_string(2 - server)));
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
            AddressRecord& copy =
                insertAddress(inserted, newAddress(address.address, address.alias), mode);
            for (const DateEntry& entry : address.dates) {
              DateEntry date = newDateEntry(entry.occasion, entry.date, entry.nextDate,
                                            entry.leadDays, entry.daysSince);
              date.macroText = entry.macroText;
              insertDateEntry(copy.dates, std::move(date), mode);
            }
          }
          expected.emplace_back(server.name.str(), addressRows(inserted));
        }
        // The same file read sorted, into tables of its own.
        ServerTable inFileOrder = std::move(servers);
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
        freeServers();
        servers = std::move(inFileOrder);
        settings.sort = false;
      }
    }
  }
}

TEST_F(DatFile, TextMacrosApplyFromTheNextLineOn) {
  read({
      "M:$BOX=Meine Box",
      "S:$BOX",
      "M:$AB=zwei",
      "M:$A=eins",
      "A:$AB,$A",
      "D:$T,1.1.,1",
      "m:$t=klein",
      "M:$D=1.1.",
      "M:$L=5",
      "M:$S=S:Zweite",
      // One replacement after the kind word and one after each field.
      "D:$T,$D,$L",
      // After a record other than a macro the whole line gets one too.
      "$S",
  });
  ASSERT_EQ(macros.size(), 7u);
  EXPECT_EQ(macros.back().name, "$S");
  EXPECT_EQ(macros.back().value, "S:Zweite");
  ASSERT_EQ(servers.size(), 2u);
  const ServerRecord& first = servers.front();
  EXPECT_EQ(first.name, "Meine Box");
  const AddressRecord& address = first.addresses.front();
  EXPECT_EQ(address.address, "zwei");
  EXPECT_EQ(address.alias, "eins");
  ASSERT_EQ(address.dates.size(), 2u);
  // $T was not defined yet on its line.
  EXPECT_EQ(address.dates.front().occasion, "$T");
  EXPECT_EQ(address.dates.back().occasion, "klein");
  EXPECT_EQ(show(address.dates.back().date), "1.1.-");
  EXPECT_EQ(address.dates.back().leadDays, 5);
  EXPECT_EQ(servers.back().name, "Zweite");
}

TEST_F(DatFile, TheFirstMacroInTheTableIsFound) {
  // The name on a line of its own escapes the substitution of $A.
  read({"M:$A=eins", "M:", "$AB=zwei", "S:B", "A:$AB"});
  ASSERT_EQ(macros.size(), 2u);
  EXPECT_EQ(macros.back().name, "$AB");
  EXPECT_EQ(servers.front().addresses.front().address, "einsB");
}

TEST_F(DatFile, ProgressOutputAndHoldingTime) {
  const std::vector<Text> file = {"M:$X=1", "S:B", "A:a", "D:X,1.1.,40", "D:X,2.2.,3", "S:C"};
  struct Case {
    bool quiet;
    bool info;
    std::string output;
  };
  const std::vector<Case> cases = {
      {false, false, "Daten werden eingelesen ...\nMSADDS\n\n"},
      {true, false, ""},
      {false, true,
       "Daten werden eingelesen ...\nMSADDS\n\nLOG-Haltezeit nach Einlesen der Daten: 40 Tage.\n\n"},
      {true, true, "LOG-Haltezeit nach Einlesen der Daten: 40 Tage.\n\n"},
  };
  for (const Case& c : cases) {
    freeAllTables();
    settings.quiet = c.quiet;
    settings.info = c.info;
    settings.logKeepDays = 14;
    EXPECT_EQ(read(file), c.output);
  }
  freeAllTables();
  settings.quiet = false;
  settings.info = false;
  EXPECT_EQ(read({}), "Daten werden eingelesen ...\n\n\n");
}

TEST_F(DatFile, WarningsForPastAndFutureDatesGoOn) {
  EXPECT_EQ(read({
                "S:B",
                "A:a",
                "D:X,&TERMIN(20.12.2026),1",
                "D:X,&TAGE(7;1.1.2026),1",
                "D:X,&TAGE(*7;1.1.2026),1",
                "D:X,22.12.2026,1",
                "D:X,21.12.2026,1",
                "D:X,&termin(21.12.2026),1",
            }),
            warningBlock(3, "D:X,&TERMIN(20.12.2026),1", ": Datum liegt in der Vergangenheit.") +
                warningBlock(4, "D:X,&TAGE(7;1.1.2026),1", ": Datum liegt in der Vergangenheit.") +
                warningBlock(6, "D:X,22.12.2026,1", ": Datum liegt in der Zukunft."));
  EXPECT_EQ(servers.front().addresses.front().dates.size(), 6u);
  EXPECT_EQ(runState.reportEvents, 0);
  EXPECT_TRUE(reportLines.empty());
}

TEST_F(DatFile, WarningsGoIntoTheReport) {
  settings.report = true;
  settings.quiet = false;
  EXPECT_EQ(read({"S:B", "A:a", "D:X,1.1.2030,1"}),
            "Daten werden eingelesen ...\nSAD" +
                warningBlock(3, "D:X,1.1.2030,1", ": Datum liegt in der Zukunft.") + "\n\n");
  EXPECT_EQ(runState.reportEvents, 1);
  std::vector<std::string> lines;
  for (const TextLine& line : reportLines) {
    lines.push_back(line.text.str());
  }
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "", "Warnung in Zeile 3:", "D:X,1.1.2030,1", "",
                       "Warnung in /daten/JUBILOT.DAT: Datum liegt in der Zukunft.", ""}));
}

TEST_F(DatFile, ErrorsShowTheLineAndStop) {
  struct Case {
    std::vector<Text> lines;
    int code;
    int lineNumber;
    std::string_view shown;
    std::string_view tail;
  };
  const std::vector<Text> head = {"S:B", "A:a"};
  auto withHead = [&](std::vector<Text> more) {
    std::vector<Text> lines = head;
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
  };
  const std::vector<Case> cases = {
      // Where a record may stand.
      {{"A:a"}, 7, 1, "A:a", ": kein Servereintrag."},
      {{"# x", "D:X,1.1.,1"}, 7, 2, "D:X,1.1.,1", ": kein Servereintrag."},
      {{"Hallo Welt"}, 7, 1, "Hallo Welt", ": kein Servereintrag."},
      {{"S:B", "D:X,1.1.,1"}, 8, 2, "D:X,1.1.,1", ": kein Adresseintrag."},
      {{"S:B", "SERVE:x"}, 8, 2, "SERVE:x", ": kein Adresseintrag."},
      {withHead({"X:1"}), 9, 3, "X:1", ": kein Dateneintrag."},
      {withHead({"DATE:X,1.1.,1"}), 9, 3, "DATE:X,1.1.,1", ": kein Dateneintrag."},
      // Server records.
      {{"S:BOX # Kommentar"}, 4, 1, "S:BOX # Kommentar", "."},
      {{"S:#"}, 4, 1, "S:#", "."},
      // Address records.
      {{"S:B", "A:"}, 8, 2, "A:", ": kein Adresseintrag."},
      {{"S:B", "A"}, 8, 2, "A", ": kein Adresseintrag."},
      {{"S:B", "A: ,Alias"}, 8, 2, "A: ,Alias", ": kein Adresseintrag."},
      // Date records, in the order of their tests.
      {withHead({"D:"}), 9, 3, "D:", ": kein Dateneintrag."},
      {withHead({"D:,1.1.,1"}), 9, 3, "D:,1.1.,1", ": kein Dateneintrag."},
      {withHead({"D:HOCHZEIT"}), 4, 3, "D:HOCHZEIT", "."},
      {withHead({"D:HOCHZEIT,,7"}), 9, 3, "D:HOCHZEIT,,7", ": kein Dateneintrag."},
      {withHead({"D:X,1.X.2000,7"}), 10, 3, "D:X,1.X.2000,7", ": Datum ung\x81ltig."},
      {withHead({"D:X,1.X.2000"}), 10, 3, "D:X,1.X.2000", ": Datum ung\x81ltig."},
      {withHead({"D:X,32.1.,7"}), 10, 3, "D:X,32.1.,7", ": Datum ung\x81ltig."},
      {withHead({"D:X,29.02.,7"}), 10, 3, "D:X,29.02.,7", ": Datum ung\x81ltig."},
      {withHead({"D:X,24,7"}), 10, 3, "D:X,24,7", ": Datum ung\x81ltig."},
      {withHead({"D:X,1.1.1699,7"}), 10, 3, "D:X,1.1.1699,7", ": Datum ung\x81ltig."},
      {withHead({"D:X,1.1."}), 4, 3, "D:X,1.1.", "."},
      {withHead({"D:X,1.1.,"}), 9, 3, "D:X,1.1.,", ": kein Dateneintrag."},
      {withHead({"D:X,1.1.,7#"}), 4, 3, "D:X,1.1.,7#", "."},
      {withHead({"D:X,1.1.,7 8"}), 4, 3, "D:X,1.1.,7 8", "."},
      {withHead({"D:X,1.1.,sieben"}), 4, 3, "D:X,1.1.,sieben", "."},
      {withHead({"D:X,1.1.,7,8"}), 4, 3, "D:X,1.1.,7,8", "."},
      // The lead days are looked for on the next line, which is then shown.
      {withHead({"D:X,1.1.,", "S:C"}), 4, 4, "S:C", "."},
      // Date macros.
      {withHead({"D:X,&TERMIN(1.1.2027,7"}), 4, 3, "D:X,&TERMIN(1.1.2027,7",
       ": Fehler im Datumsmakro: \")\" erwartet"},
      {withHead({"D:X,&TERMIN(1.X.2027),7"}), 10, 3, "D:X,&TERMIN(1.X.2027),7",
       ": Datum ung\x81ltig."},
      {withHead({"D:X,&TERMIN(24.12.),7"}), 4, 3, "D:X,&TERMIN(24.12.),7",
       ": Fehler im Datumsmakro: Jahr erwartet"},
      {withHead({"D:X,&TAGE(71.1.2026),7"}), 4, 3, "D:X,&TAGE(71.1.2026),7",
       ": Fehler im Datumsmakro: \";\" erwartet"},
      {withHead({"D:X,&TAGE(*0;1.1.2026),7"}), 4, 3, "D:X,&TAGE(*0;1.1.2026),7",
       ": Fehler im Datumsmakro: Zahl erwartet"},
      {withHead({"D:X,&OSTERN+5-2,7"}), 4, 3, "D:X,&OSTERN+5-2,7",
       ": Fehler im Datumsmakro: +: Zahl erwartet"},
      {withHead({"D:X,&OSTERN-X,7"}), 4, 3, "D:X,&OSTERN-X,7",
       ": Fehler im Datumsmakro: -: Zahl erwartet"},
      {withHead({"D:X,&OSTERN+366,7"}), 4, 3, "D:X,&OSTERN+366,7",
       ": Fehler im Datumsmakro: DIFF > 365."},
      {withHead({"D:X,&SO5,7"}), 4, 3, "D:X,&SO5,7",
       ": Fehler im Datumsmakro: Parameterformat falsch"},
      {withHead({"D:X,&2SO13,7"}), 4, 3, "D:X,&2SO13,7",
       ": Fehler im Datumsmakro: Parameterformat falsch"},
      {withHead({"D:X,&5SO3,7"}), 4, 3, "D:X,&5SO3,7",
       ": Fehler im Datumsmakro: Wochentag im Monat zu gro\xE1"},
      // 29 February of a year without it.
      {withHead({"D:X,&TERMIN(29.02.2027),7"}), 10, 3, "D:X,&TERMIN(29.02.2027),7",
       ": Datum ung\x81ltig."},
      {withHead({"D:X,&TERMIN(29.02.2027)"}), 10, 3, "D:X,&TERMIN(29.02.2027)",
       ": Datum ung\x81ltig."},
      {withHead({"D:X,&TERMIN(29.02.2028)"}), 4, 3, "D:X,&TERMIN(29.02.2028)", "."},
      // Macro records.
      {{"M:X=1"}, 11, 1, "M:X=1", ": kein Makroeintrag."},
      {{"M:$=1"}, 11, 1, "M:$=1", ": kein Makroeintrag."},
      {{"M:=1"}, 11, 1, "M:=1", ": kein Makroeintrag."},
      {{"M:"}, 11, 1, "M:", ": kein Makroeintrag."},
      {{"M:$X"}, 4, 1, "M:$X", "."},
      {{"M:$X="}, 11, 1, "M:$X=", ": kein Makroeintrag."},
      {{"M:$X=a#b"}, 4, 1, "M:$X=a#b", "."},
      {{"M:$X=#"}, 11, 1, "M:$X=#", ": kein Makroeintrag."},
      // A macro can make a faulty line.
      {{"M:$D=D:X", "S:B", "A:a", "$D"}, 4, 4, "$D", "."},
      // A macro name is substituted like any other text: $AB becomes einsB.
      {{"M:$A=eins", "M:$AB=zwei"}, 11, 2, "M:$AB=zwei", ": kein Makroeintrag."},
      // The kind word right after a macro record is taken as it stands.
      {{"M:$S=S:B", "$S"}, 7, 2, "$S", ": kein Servereintrag."},
      // A last line without ":" is a record like any other.
      {withHead({"D:X,1.1.,1", "Ende"}), 9, 4, "Ende", ": kein Dateneintrag."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lines.back().view()));
    freeAllTables();
    const Stopped stopped = stop(c.lines);
    EXPECT_EQ(stopped.code, c.code);
    EXPECT_EQ(stopped.output, errorBlock(c.lineNumber, c.shown, c.tail));
  }
}

TEST_F(DatFile, ErrorAfterProgressOutput) {
  settings.quiet = false;
  const Stopped stopped = stop({"S:B", "A:a", "D:X,1.1.,1", "B:"});
  EXPECT_EQ(stopped.code, 9);
  EXPECT_EQ(stopped.output,
            "Daten werden eingelesen ...\nSAD\n\nFehler in Zeile 4:\nB:\n\n"
            "Fehler in /daten/JUBILOT.DAT: kein Dateneintrag.\n");
}

TEST_F(DatFile, ReadsTheFileInTheProgramDirectory) {
  ScopedTempDir dir;
  dir.write("jubilot.dat",
            "S:Box\r\nA:Anna,\x84rger\r\nD:GEBURTSTAG,1.2.1970,5\r\n\x1A"
            "D:\r\n");
  settings.programDir = dir.path();
  settings.datFileName = "JUBILOT.DAT";
  settings.quiet = false;
  ScriptedConsole console;
  setOccasions(cfg);
  readDatFile();
  EXPECT_EQ(console.output(), "Daten werden eingelesen ...\nSAD\n\n");
  ASSERT_EQ(servers.size(), 1u);
  EXPECT_EQ(servers.front().addresses.front().alias, "\x84rger");
  EXPECT_EQ(show(servers.front().addresses.front().dates.front().nextDate), "1.2.2027");
}

TEST_F(DatFile, AMissingFileIsEmptyOnlyInAnImportRun) {
  ScopedTempDir dir;
  settings.programDir = dir.path();
  settings.datFileName = "JUBILOT.DAT";
  settings.quiet = false;
  {
    settings.addMode = true;
    ScriptedConsole console;
    readDatFile();
    EXPECT_EQ(console.output(), "Daten werden eingelesen ...\n\n\n");
    EXPECT_TRUE(servers.empty());
  }
  settings.addMode = false;
  ScriptedConsole console;
  try {
    readDatFile();
    ADD_FAILURE() << "the run went on";
  } catch (const platform::RunStopped& stopped) {
    EXPECT_EQ(stopped.exitCode, 100);
  }
  EXPECT_EQ(console.output(),
            "Daten werden eingelesen ...\nFehler: Lesefehler bei " + dir.path() + "JUBILOT.DAT\n");
}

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

// Everything a reading leaves behind, as one text: the stop code and the
// console output, then every server, address and date entry, the report and
// the log holding time.
std::string outcomeOf(std::vector<Text> lines) {
  ScriptedConsole console;
  std::string outcome;
  try {
    parseDatLines(std::move(lines), PATH);
    outcome = "read\n";
  } catch (const platform::RunStopped& stopped) {
    outcome = "stopped " + std::to_string(stopped.exitCode) + "\n";
  }
  outcome += console.output();
  for (const ServerRecord& server : servers) {
    outcome += "S[" + std::string(server.name.view()) + "]\n";
    for (const AddressRecord& address : server.addresses) {
      outcome += " A[" + std::string(address.address.view()) + "][" +
                 std::string(address.alias.view()) + "]\n";
      for (const DateEntry& d : address.dates) {
        outcome += "  D[" + std::string(d.occasion.view()) + "][" +
                   (d.macroText ? std::string(d.macroText->view()) : std::string("-")) + "] " +
                   show(d.date) + " " + show(d.nextDate) + " " + std::to_string(d.leadDays) +
                   " " + std::to_string(d.daysSince) + "\n";
      }
    }
  }
  for (const TextLine& line : reportLines) {
    outcome += "R[" + std::string(line.text.view()) + "]\n";
  }
  outcome += "keep " + std::to_string(settings.logKeepDays) + "\n";
  return outcome;
}

TEST_F(DatFile, AMacroThatNoLineNamesChangesNoReading) {
  // Lines of every kind, well-formed and not: fields missing, empty, with
  // blanks, records going on over the next line, "#" behind a field, other
  // letter case, date macros, bad dates and lead days. Once a macro is
  // defined, every rest is looked at for it and must split as before.
  const std::vector<std::string> pieces = {
      "S:BOX", "S: BOX2 ", "S:", "S:BOX#x", "s:box", "SERVER : B", "S:B,C:D",
      "A:Hans@BOX", "A: Hans Meier , Hansi ", "A:Hans,", "A:,x", "A:", "A: ",
      "ADRESSE:x@y,z,w", "a:Hans:Meier@2:240/5,alias", "A:Mit\x81mlaut@BOX,\x84",
      "D:GEBURTSTAG,16.02.1932,11", "D: GEB , 01.02.1990 , 3 ", "D:GEB,1.2.1990,",
      "D:GEB,1.2.1990", "D:GEB,", "D:GEB", "D:,1.1.1990,3", "D:GEB,,3", "D:GEB,1.1.1990,3#",
      "D:GEB,1.1.1990,3 # x", "D:GEB,31.02.1990,3", "D:GEB,1.1.2030,3", "D:GEB,1.1.1990,x",
      "D:GEB,1.1.1990,-3", "D:GEB,1.1.1990,3 4", "DATUM:GEB,1.1.,0", "d:geb,1.1.1990,3",
      "D:GEB,1.1.1990,3,", "D:GEB,1.1.1990,70000", "D:GEB,29.02.,2", "D:GEB,&OSTERN+1,2",
      "D:TERMIN,&TERMIN(24.12.2026),1", "D:T,&TAGE(*7;1.1.2026),0", "D:T,&XYZ,1",
      "D:T,&TAGE(3;1.1.2020),1", "D:GEB , 1-2-1990 ,5", "D:GEB,1/2/90,5", "D:GEB,abc,5",
      "   ", "# comment", "", "X:foo", "nocolon", "1.1.1990,3", ":", "D::,1.1.1990,3",
      "D:GEB,1.1.1990,\t3\t", std::string(300, 'A'), "A:" + std::string(260, 'x') + ",y"};
  std::mt19937 random(20261224);
  for (int file = 0; file < 3000; ++file) {
    std::vector<Text> lines;
    if (random() % 4 != 0) {
      lines.emplace_back("S:BOX");
    }
    const std::size_t count = 1 + random() % 12;
    for (std::size_t i = 0; i < count; ++i) {
      lines.emplace_back(pieces[random() % pieces.size()]);
    }
    settings.report = random() % 2 == 0;
    // The same file twice, under the same line numbers: led by a comment,
    // and led by a macro that no line names.
    std::vector<Text> plain = {Text("# led by a comment")};
    std::vector<Text> general = {Text("M:$NIEMALS=nie")};
    plain.insert(plain.end(), lines.begin(), lines.end());
    general.insert(general.end(), lines.begin(), lines.end());
    const std::uint16_t keep = settings.logKeepDays;
    const std::string plainOutcome = outcomeOf(plain);
    freeAllTables();
    settings.logKeepDays = keep;
    const std::string generalOutcome = outcomeOf(general);
    freeAllTables();
    settings.logKeepDays = keep;
    std::string shown;
    for (const Text& line : lines) {
      shown += std::string(line.view()) + "\n";
    }
    ASSERT_EQ(plainOutcome, generalOutcome) << "file " << file << ":\n" << shown;
  }
}

}  // namespace
}  // namespace jubilot
