// The DAT reader's checks of what the rest of a run relies on: lead days
// that fit their field, log lines that the log can read back, occasions
// that the CFG file has, and a file in code page 437.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "calendar/calendar.h"
#include "data/dat_file.h"
#include "data/records.h"
#include "data/tables.h"
#include "platform/stop.h"
#include "state/settings.h"
#include "tests/support/cfg_occasions.h"
#include "tests/support/dat_reading.h"
#include "tests/support/fresh_run.h"
#include "tests/support/scoped_temp_dir.h"
#include "tests/support/scripted_console.h"
#include "tests/support/text_lines.h"

namespace jubilot {
namespace {

using testing::linesOf;
using testing::ScopedTempDir;
using testing::ScriptedConsole;
using testing::setOccasions;

// Path passed to parseDatLines. The literal texts below that name /daten/JUBILOT.DAT depend on it,
// so a changed constant means changing them too.
constexpr std::string_view PATH = testing::DAT_TEST_PATH;
using testing::errorBlock;
using testing::Stopped;
using testing::warningBlock;

// Expected warning block for one date. The occasion has to be passed as the record spells it,
// because the message is not upper-cased: "D:Leer" is reported as "Leer" although the comparison
// finds "LEER".
std::string missing(int line, std::string_view text, std::string_view occasion) {
  return warningBlock(line, text, ": Anlass " + std::string(occasion) + " nicht in CFG vorhanden.");
}

class DatChecks : public testing::DatReadingTest {
 protected:
  // Sums the dates over all servers and addresses, so a test can tell that a warned date was still
  // stored and not dropped.
  std::size_t dateCount() const {
    std::size_t count = 0;
    for (const ServerRecord& server : servers) {
      for (const AddressRecord& address : server.addresses) {
        count += address.dates.size();
      }
    }
    return count;
  }
};

// ------------------------------------------------------------ lead days

TEST_F(DatChecks, LeadDaysOutsideSixteenBitsStopTheRun) {
  // Each was kept wrapped before (-1 as 65535, 65537 as 1, 99999999999 as
  // 59391) and raised the log holding time so.
  for (std::string_view lead :
       {"-1", "-65535", "65536", "65537", "70000", "99999999999", "4294967297"}) {
    // Negative values and values above 65535 must fail by their full value. 4294967297 is 2^32 +
    // 1, so it would pass as 1 if it were cut to 32 bits before the range check.
    SCOPED_TRACE(std::string(lead));
    // A stopped reading leaves its server and address in the global tables, and the next reading
    // appends to them, so each round starts by clearing them.
    freeAllTables();
    // Has to be non-zero, since a holding time of 0 is not raised by lead days and the check at
    // the end of the round would then prove nothing.
    settings.logKeepDays = 10;
    const std::string line = "D:X,1.1.," + std::string(lead);
    const Stopped stopped = stop({"S:B", "A:a", Text(line)});
    EXPECT_EQ(stopped.code, 9);
    // \x81 is the u umlaut in code page 437. The escape ends there because the following "l" is
    // not a hex digit.
    EXPECT_EQ(stopped.output, errorBlock(3, line, ": Vorlauftage ung\x81ltig."));
    EXPECT_EQ(settings.logKeepDays, 10);
  }
  // A form the reader never took stays a syntax error, whatever its value.
  for (std::string_view lead : {"+3", "-1x", "99999999999x"}) {
    // The form is tested before the range: 99999999999x is too large as well, yet it gives exit
    // code 4 and not 9.
    SCOPED_TRACE(std::string(lead));
    freeAllTables();
    const std::string line = "D:X,1.1.," + std::string(lead);
    const Stopped stopped = stop({"S:B", "A:a", Text(line)});
    EXPECT_EQ(stopped.code, 4);
    EXPECT_EQ(stopped.output, errorBlock(3, line, "."));
  }
}

// ------------------------------------------------------------ log lines

TEST_F(DatChecks, AnEntryWhoseLogLineTheLogCannotHoldStopsTheRun) {
  const std::string tooLong = ": Adresse und Anlass zu lang f\x81r das Log.";
  const std::string a200(200, 'a');
  // With the 150 bytes of the macro, 87 more in the address and the 3 of GEB, the sum is exactly
  // 240. The case with 88 reaches 241 and stops.
  const std::string value(150, 'v');
  cfg = {std::string_view("O"), "GEB", "$G"};
  struct Case {
    const char* name;
    std::vector<Text> lines;
    int line;  // of the error, 0 when the file reads
    // The line as it stands in the file, before macro substitution. For a record spread over two
    // lines it is the last one read.
    std::string shown;
  };
  // The limit is tested from both sides: 200 + 40 = 240 bytes reads, 200 + 41 = 241 stops. The
  // calendar case gets its 200 from the "*" and 199 letters. An address of 253 bytes passes while
  // no date stands under it, because the sum is checked at the date record. The macro cases show
  // that the substituted text is measured, not the shorter text in the file.
  const std::vector<Case> cases = {
      {"240 bytes together", {"S:B", "A:" + a200, "D:" + std::string(40, 'O') + ",1.1.,1"}, 0, ""},
      {"241 bytes together",
       {"S:B", "A:" + a200, "D:" + std::string(41, 'O') + ",1.1.,1"},
       3,
       "D:" + std::string(41, 'O') + ",1.1.,1"},
      {"a calendar entry, its * counted",
       {"S:", "A:*" + std::string(199, 'k'), "D:" + std::string(41, 'O') + ",1.1.,1"},
       3,
       "D:" + std::string(41, 'O') + ",1.1.,1"},
      {"a long address without dates", {"S:B", "A:" + std::string(253, 'a')}, 0, ""},
      {"the address as text macros make it",
       {"M:$V=" + value, "S:B", "A:$V" + std::string(87, 'a'), "D:GEB,1.1.,1"},
       0,
       ""},
      {"one byte more after the substitution",
       {"M:$V=" + value, "S:B", "A:$V" + std::string(88, 'a'), "D:GEB,1.1.,1"},
       4,
       "D:GEB,1.1.,1"},
      {"the occasion as a text macro makes it",
       {"M:$G=" + std::string(41, 'O'), "S:B", "A:" + a200, "D:$G,1.1.,1"},
       4,
       "D:$G,1.1.,1"},
      {"a record over two lines shows its last",
       {"S:B", "A:" + a200, "D:" + std::string(41, 'O') + ",", "1.1.,1"},
       4,
       "1.1.,1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freeAllTables();
    if (c.line == 0) {
      // Looks for the error word only, so a warning about an occasion outside the CFG list does
      // not fail a case that is meant to read.
      EXPECT_EQ(read(c.lines).find("Fehler"), std::string::npos);
      continue;
    }
    const Stopped stopped = stop(c.lines);
    EXPECT_EQ(stopped.code, 9);
    EXPECT_EQ(stopped.output, errorBlock(c.line, c.shown, tooLong));
  }
}

// ------------------------------------------------------------ occasions

TEST_F(DatChecks, EachDateOfAnOccasionTheCfgFileLacksIsWarnedOf) {
  // Empties the list first, so that the three occasions added here are the only ones the reader
  // can find.
  freeOccasions();
  occasions.push_front(newOccasion("GEB", "Alles Gute"));
  occasions.push_front(newOccasion("LEER", ""));
  occasions.push_front(newOccasion("*MUELL", "Tonne raus"));
  const std::vector<Text> lines = {
      "S:B",
      "A:a",
      "D:GEB,1.1.,1",
      "D:geb,2.1.,1",       // compared upper-cased
      "D:HOCHZEIT,3.1.,1",  // not there
      "D:HOCHZEIT,4.1.,1",  // each date again
      "D:GEB,5.1.,1",
      "D:Leer,6.1.,1",        // there, but without a description
      "D:*MUELL,&OSTERN,1",   // a remind occasion that is there
      "D:*ALTPAPIER,7.1.,1",  // one that is not
      "S:",
      "A:*Kalender",
      "D:ZAHNARZT,8.1.,1",  // calendar entries are listed, not mailed
      "A:Otto",
      "D:GEBURTSTAG,9.1.,1",
  };
  ScriptedConsole console;
  // Called directly, so that the reader meets the occasions set up above.
  parseDatLines(lines, PATH);
  EXPECT_EQ(console.output(), missing(5, "D:HOCHZEIT,3.1.,1", "HOCHZEIT") +
                                  missing(6, "D:HOCHZEIT,4.1.,1", "HOCHZEIT") +
                                  missing(8, "D:Leer,6.1.,1", "Leer") +
                                  missing(10, "D:*ALTPAPIER,7.1.,1", "*ALTPAPIER") +
                                  missing(15, "D:GEBURTSTAG,9.1.,1", "GEBURTSTAG"));
  EXPECT_EQ(dateCount(), 10u);
  EXPECT_EQ(runState.reportEvents, 0);
}

TEST_F(DatChecks, TheOccasionWarningFollowsTheOthersAndGoesIntoTheReport) {
  settings.report = true;
  settings.quiet = false;
  cfg = {"GEB"};
  // The progress letter comes before the warnings of its record: the first D precedes both blocks,
  // the second D follows them.
  EXPECT_EQ(read({"S:B", "A:a", "D:TERMIN,1.1.2030,1", "D:GEB,1.1.,1"}),
            "Daten werden eingelesen ...\nSAD" +
                warningBlock(3, "D:TERMIN,1.1.2030,1", ": Datum liegt in der Zukunft.") +
                missing(3, "D:TERMIN,1.1.2030,1", "TERMIN") + "D\n\n");
  EXPECT_EQ(runState.reportEvents, 2);
  // Each warning adds six report lines, the first and last of them empty, so two empty lines meet
  // between the two warnings.
  EXPECT_EQ(linesOf(reportLines),
            (std::vector<std::string>{
                "", "Warnung in Zeile 3:", "D:TERMIN,1.1.2030,1", "",
                "Warnung in /daten/JUBILOT.DAT: Datum liegt in der Zukunft.", "", "",
                "Warnung in Zeile 3:", "D:TERMIN,1.1.2030,1", "",
                "Warnung in /daten/JUBILOT.DAT: Anlass TERMIN nicht in CFG vorhanden.", ""}));
}

// ------------------------------------------------------------ encoding

TEST_F(DatChecks, AFileInUtfEightIsWarnedOfOnceAfterItsLastLine) {
  settings.quiet = false;
  const std::string warning =
      "\n\nWarnung in /daten/JUBILOT.DAT: Datei scheint UTF-8 statt Codepage 437 zu sein.\n\n";
  // Two lines hold UTF-8 bytes, but the warning comes once, after the last progress letter and
  // before the two closing line ends.
  EXPECT_EQ(read({"S:B", "A:J\xC3\xBCrgen M\xC3\xBCller@B", "D:GEB,1.1.,1", "A:\xC3\x84gir"}),
            "Daten werden eingelesen ...\nSADA" + warning + "\n\n");
  freeAllTables();
  EXPECT_EQ(read({"S:B", "A:J\x81rgen M\x81ller@B", "D:GEB,1.1.,1"}),
            "Daten werden eingelesen ...\nSAD\n\n");
  freeAllTables();
  settings.quiet = true;
  // Comment lines count for the encoding check too, and quiet does not hold the warning back. The
  // literal is split because the "e" would otherwise be read as part of the \x9F escape.
  EXPECT_EQ(read({"# Gr\xC3\xBC\xC3\x9F"
                  "e",
                  "S:B"}),
            warning);
}

TEST_F(DatChecks, ReadDatFileWarnsOfTheFileItReads) {
  ScopedTempDir dir;
  dir.write("JUBILOT.DAT", "S:B\r\nA:J\xC3\xBCrgen@B\r\nD:GEB,1.1.,1\r\n");
  // The file name is appended without a separator, so the directory has to end in one.
  settings.programDir = dir.path();
  settings.datFileName = "JUBILOT.DAT";
  ScriptedConsole console;
  // readDatFile looks occasions up in the global list, so it must be filled first. Without GEB in
  // it, a second warning would join the output.
  setOccasions(cfg);
  readDatFile();
  EXPECT_EQ(console.output(), "\n\nWarnung in " + dir.path() +
                                  "JUBILOT.DAT: Datei scheint UTF-8 statt Codepage 437 zu sein."
                                  "\n\n");
}

}  // namespace
}  // namespace jubilot
