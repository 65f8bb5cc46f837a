#include "data/compaction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "data/dat_file.h"
#include "data/redundancy.h"
#include "data/tables.h"
#include "state/settings.h"
#include "tests/support/dat_tables.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/fresh_run.h"
#include "tests/support/scoped_temp_dir.h"
#include "tests/support/scripted_console.h"

namespace jubilot {
namespace {

using testing::datTablesText;
using testing::FileSizeLimit;
using testing::ScopedTempDir;
using testing::ScriptedConsole;
using testing::stopCode;

using Lines = std::vector<std::string>;

// A Text keeps at most 255 bytes, so a longer test line would be cut here before the reader sees
// it.
std::vector<Text> texts(const Lines& lines) {
  return std::vector<Text>(lines.begin(), lines.end());
}

// Every line gets CR LF, the last one too; the closing empty string of an expected layout thus
// becomes a bare CR LF.
std::string fileOf(const Lines& lines) {
  std::string bytes;
  for (const std::string& line : lines) {
    bytes += line + "\r\n";
  }
  return bytes;
}

class Compaction : public testing::FreshRunTest {
 protected:
  // The fixed date decides which occurrence comes next: with 21.12.2026 as today, "24.12." falls
  // in 2026 and "10.03." in 2027.
  void SetUp() override {
    FreshRunTest::SetUp();
    settings.today = makeDate(2026, 12, 21);
    settings.sort = true;
    settings.compact = true;
    settings.quiet = true;
  }

  // Reads the lines as a /C run does and cleans the tables.
  static void read(const Lines& lines) {
    // The reader appends to the tables, so records of an earlier call would otherwise turn up in
    // this result.
    freeAllTables();
    ScriptedConsole console;
    // The path serves for messages; no file is opened.
    parseDatLines(texts(lines), "/daten/JUBILOT.DAT");
    removeRedundancies();
  }

  // The compacted lines of a file read from `lines`.
  static Lines compacted(const Lines& lines) {
    // The same lines are needed twice: the tables supply the records, while the comment lines are
    // taken from the old lines themselves.
    read(lines);
    return compactedDatLines(texts(lines));
  }
};

TEST_F(Compaction, WritesTheUniformLayout) {
  const Lines dat = {
      "# Jubilot-Daten",
      "M:$ORT=Berlin",
      "S:MEINBOX",
      "A:Hans Meier@2:240/5,Hansi",
      "D:HOCHZEIT,24.12.1980,7",
      "\t # einger\x81"
      "ckt  ",
      "D:namenstag,2.11.,1",
      "",
      "S:",
      "a:  *Kalender  ",
      "D:TERMIN,&termin(10.03.2027),0",
      "D:RUHE,1.1.2000,65535",
      "M: $x = Gr\x81\xE1"
      "e aus $ORT",
      "S:meinbox",
      "A:hans meier@2:240/5,HANSI",
      "D:HOCHZEIT,24.12.1980,7",
      "Datum:GEBURTSTAG,",
      "  3.4.1950  ,  2",
      "#Ende",
  };
  EXPECT_EQ(compacted(dat), (Lines{
                                "# Jubilot-Daten",
                                "# einger\x81"
                                "ckt",
                                "#Ende",
                                "",
                                "Makro: $ORT = Berlin",
                                "",
                                "Makro: $X = Gr\x81\xE1"
                                "e aus Berlin",
                                "",
                                "Server: ",
                                "",
                                "A: *Kalender",
                                "D: TERMIN, &TERMIN(10.03.2027), 0",
                                "D: RUHE, 01.01.2000, 65535",
                                "",
                                "Server: meinbox",
                                "",
                                "A: Hans Meier@2:240/5, Hansi",
                                "D: namenstag, 02.11., 1",
                                "D: GEBURTSTAG, 03.04.1950, 2",
                                "D: HOCHZEIT, 24.12.1980, 7",
                                "",
                            }));
}

TEST_F(Compaction, AnEmptyFileGetsOneEmptyLine) {
  EXPECT_EQ(compacted({}), (Lines{""}));
  EXPECT_EQ(compacted({"# nur ein Kommentar", "", "   "}), (Lines{"# nur ein Kommentar", ""}));
}

// Compacting the compacted file changes nothing, also where records with
// equal sort keys differ (the reader turns such runs round): they read back
// in the order they had, which is their order in the first file.
TEST_F(Compaction, ACompactedFileStaysAsItIs) {
  const Lines dat = {
      "# Kopf",
      "S:BOX",
      "A:AB,C",
      "D:GEB,1.1.1961,1",
      "A:A,BC",
      "D:GEB,2.2.1962,2",
      "A:anna@box",
      "D:TERMIN,&TERMIN(10.03.2028),3",
      "D:TERMIN,&TERMIN(10.03.2027),3",
      "D:TERMIN,&TERMIN(10.03.2029),3",
      "D:FEST,&TERMIN(24.12.2026),1",
      "D:FEST,24.12.,1",
      "D:MUELL,&TAGE(*14;2.1.2026),0",
      "D:MUELL,&TAGE(*7;2.1.2026),0",
      "S:box",
      "A:anna@box",
      "D:TERMIN,&TERMIN(10.03.2027),3",
  };
  for (const bool inverse : {false, true}) {
    SCOPED_TRACE(inverse ? "descending" : "ascending");
    settings.sortInverse = inverse;
    const Lines once = compacted(dat);
    const std::string tables = datTablesText();
    EXPECT_EQ(compacted(once), once);
    EXPECT_EQ(datTablesText(), tables);
    EXPECT_EQ(compacted(compacted(once)), once);
  }
  settings.sortInverse = false;
  EXPECT_EQ(compacted(dat), (Lines{
                                "# Kopf",
                                "",
                                "Server: box",
                                "",
                                "A: A, BC",
                                "D: GEB, 02.02.1962, 2",
                                "",
                                "A: AB, C",
                                "D: GEB, 01.01.1961, 1",
                                "",
                                "A: anna@box",
                                "D: TERMIN, &TERMIN(10.03.2028), 3",
                                "D: TERMIN, &TERMIN(10.03.2029), 3",
                                "D: TERMIN, &TERMIN(10.03.2027), 3",
                                "D: FEST, &TERMIN(24.12.2026), 1",
                                "D: FEST, 24.12., 1",
                                "D: MUELL, &TAGE(*14;2.1.2026), 0",
                                "D: MUELL, &TAGE(*7;2.1.2026), 0",
                                "",
                            }));
}

// A record whose layout would not fit the 255 bytes of a line goes on over
// the next line where the record allows it, or loses the blanks of the
// layout; it reads back whole either way.
TEST_F(Compaction, ALongRecordStillReadsBackWhole) {
  // Address and occasion as long as a log line allows: 240 bytes together.
  const std::string occasion(239, 'O');
  const std::string alias(251, 'a');  // "A:a," + alias: 255 bytes
  const std::string server(253, 'S');
  const std::string value(248, 'v');
  const Lines dat = {
      "M:$W=" + value,       "S:" + server,  "A:a," + alias,
      "D:" + occasion + ",", "24.12.1980,7", "D:" + std::string(239, 'K') + ",24.12.,1",
  };
  const Lines once = compacted(dat);
  EXPECT_EQ(once, (Lines{
                      "",
                      "Makro: $W =",
                      value,
                      "",
                      "S:" + server,
                      "",
                      "A:a," + alias,
                      "D: " + std::string(239, 'K') + ", 24.12., 1",
                      "D: " + occasion + ", 24.12.1980,",
                      "7",
                      "",
                  }));
  for (const std::string& line : once) {
    EXPECT_LE(line.size(), 255u);
  }
  read(once);
  ASSERT_EQ(macros.size(), 1u);
  EXPECT_EQ(macros.front().value.str(), value);
  ASSERT_EQ(servers.size(), 1u);
  EXPECT_EQ(servers.front().name.str(), server);
  ASSERT_EQ(servers.front().addresses.size(), 1u);
  const AddressRecord& address = servers.front().addresses.front();
  EXPECT_EQ(address.alias.str(), alias);
  ASSERT_EQ(address.dates.size(), 2u);
  EXPECT_EQ(address.dates.back().occasion.str(), occasion);
  EXPECT_EQ(address.dates.back().date, makeDate(1980, 12, 24));
  EXPECT_EQ(address.dates.back().leadDays, 7);
  EXPECT_EQ(compactedDatLines(texts(once)), once);
}

// A macro that a record names because it was defined after that record
// ("A:Kasse$1@ZBOX" before "M:$1=Hans") stands below the records, and so do
// all macros after it: above them it would change the address.
TEST_F(Compaction, MacrosThatRecordsNameStandBelowThem) {
  const Lines dat = {
      "M:$ORT=Berlin",
      "S:ZBOX",
      "A:Kasse$1@ZBOX,$ORT",
      "D:GEBURTSTAG,1.2.1960,3",
      "M:$1=Hans",
      "A:Kasse$1@ZBOX",
      "M:$2=Otto",
  };
  read(dat);
  const std::string tables = datTablesText();
  const Lines once = compactedDatLines(texts(dat));
  EXPECT_EQ(once, (Lines{
                      "",
                      "Makro: $ORT = Berlin",
                      "",
                      "Server: ZBOX",
                      "",
                      "A: Kasse$1@ZBOX, Berlin",
                      "D: GEBURTSTAG, 01.02.1960, 3",
                      "",
                      "A: KasseHans@ZBOX",
                      "",
                      "Makro: $1 = Hans",
                      "",
                      "Makro: $2 = Otto",
                      "",
                  }));
  read(once);
  EXPECT_EQ(datTablesText(), tables);
}

// A macro record that names a macro before it is written with its name and
// its value on lines of their own, which the reader takes as they stand.
TEST_F(Compaction, AMacroNamingAnEarlierOneGetsLinesOfItsOwn) {
  const Lines dat = {"M:$A=x", "M:", "$AB=", "y$A", "M:$C=$A", "S:BOX", "A:anna@box"};
  read(dat);
  ASSERT_EQ(macros.size(), 3u);
  EXPECT_EQ(macros.back().value.str(), "x");
  const std::string tables = datTablesText();
  const Lines once = compactedDatLines(texts(dat));
  EXPECT_EQ(once, (Lines{"", "Makro: $A = x", "", "Makro:", "$AB =", "y$A", "", "Makro: $C = x", "",
                         "Server: BOX", "", "A: anna@box", ""}));
  read(once);
  EXPECT_EQ(datTablesText(), tables);
}

// A first line that is one byte too long in the layout loses its blanks.
// (An occasion long enough to fill a first line the same way is refused by
// the reader already: the log could not hold its line.)
TEST_F(Compaction, AFirstLineAtTheLimitLosesItsBlanks) {
  const std::string name = "$" + std::string(253, 'N');  // name + "=": 255 bytes
  const Lines dat = {"M:", name + "=", "v", "S:BOX", "A:anna@box", "D:GEB,1.2.,3"};
  read(dat);
  const std::string tables = datTablesText();
  const Lines once = compactedDatLines(texts(dat));
  EXPECT_EQ(once, (Lines{"", "Makro:", name + "=", "v", "", "Server: BOX", "", "A: anna@box",
                         "D: GEB, 01.02., 3", ""}));
  read(once);
  EXPECT_EQ(datTablesText(), tables);
}

class CompactionFile : public Compaction {
 protected:
  void SetUp() override {
    Compaction::SetUp();
    // Directory and file name are joined as they stand, so the path has to end with its separator.
    settings.programDir = dir_.path();
  }

  // Unlike read(), this does not empty the tables first, so it suits one call per test.
  void readFile() {
    ScriptedConsole console;
    readDatFile();
    removeRedundancies();
  }

  ScopedTempDir dir_;
};

const Lines OLD_DAT = {"# Meine Daten", "S:BOX",      "A:anna@box",      "D:GEB,1.2.1960,3",
                       "S:box",         "A:anna@box", "D:GEB,1.2.1960,3"};
const Lines NEW_DAT = {"# Meine Daten",         "", "Server: box", "", "A: anna@box",
                       "D: GEB, 01.02.1960, 3", ""};

TEST_F(CompactionFile, ReplacesTheFileAndKeepsTheOldOneAsBackup) {
  dir_.write("JUBILOT.DAT", fileOf(OLD_DAT));
  dir_.write("JUBILDAT.BAK", "eine alte Sicherung\r\n");
  readFile();
  compactDatFile();
  EXPECT_EQ(dir_.read("JUBILOT.DAT"), fileOf(NEW_DAT));
  EXPECT_EQ(dir_.read("JUBILDAT.BAK"), fileOf(OLD_DAT));
  EXPECT_FALSE(dir_.exists("JUBILTMP.$$$"));
}

// The DAT file of the INI file, found whatever the letter case of its name.
TEST_F(CompactionFile, WritesTheFileOfTheConfiguredNameInItsOwnCase) {
  settings.datFileName = "ADRESSEN.DAT";
  dir_.write("adressen.dat", fileOf(OLD_DAT));
  readFile();
  compactDatFile();
  EXPECT_EQ(dir_.read("adressen.dat"), fileOf(NEW_DAT));
  // A second file under the spelling of the settings would leave the user's own file stale.
  EXPECT_FALSE(dir_.exists("ADRESSEN.DAT"));
  EXPECT_EQ(dir_.read("JUBILDAT.BAK"), fileOf(OLD_DAT));
}

TEST_F(CompactionFile, AMissingFileIsWrittenNewWithoutBackup) {
  dir_.write("JUBILDAT.BAK", "eine alte Sicherung\r\n");
  // Parsed from memory because readDatFile ends the run with 100 on a missing file unless an /ADD:
  // run is set.
  parseDatLines(texts({"S:BOX", "A:anna@box", "D:GEB,1.2.1960,3"}), "unused");
  compactDatFile();
  EXPECT_EQ(dir_.read("JUBILOT.DAT"),
            fileOf({"", "Server: BOX", "", "A: anna@box", "D: GEB, 01.02.1960, 3", ""}));
  // A backup left from before would not belong to the new file, so it goes as well.
  EXPECT_FALSE(dir_.exists("JUBILDAT.BAK"));
  EXPECT_FALSE(dir_.exists("JUBILTMP.$$$"));
}

// A record that a text macro made longer than any line can hold ends the
// run before anything is written. The line after a macro record gets its
// substitution behind the kind word, so it can grow to 255 bytes there: a
// server name of 254 bytes, an address of 250 with an alias of 3, an
// occasion of 253.
TEST_F(CompactionFile, ARecordTooLongForALineLeavesTheFileAsItWas) {
  const std::string value(250, 'v');
  const std::string macro = "M:$L=" + value;
  struct Case {
    Lines dat;
    std::string shown;  // the record's first 255 bytes
  };
  const Case cases[] = {
      {{macro, "S:$Lxxxx"}, "S:" + value + "xxx"},
      {{"S:BOX", macro, "A:$L,abc"}, "A:" + value + ",ab"},
      // A date's occasion that long is refused by the reader already (the
      // log could not hold its line).
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    Lines dat = {"# alt"};
    dat.insert(dat.end(), c.dat.begin(), c.dat.end());
    const std::string old = fileOf(dat);
    dir_.write("JUBILOT.DAT", old);
    freeAllTables();
    readFile();
    ScriptedConsole console;
    EXPECT_EQ(stopCode([] { compactDatFile(); }), 4);
    EXPECT_EQ(console.output(), c.shown + "\n\nFehler in " + dir_.path() +
                                    "JUBILOT.DAT: Eintrag zu lang f\x81r eine Zeile.\n");
    EXPECT_EQ(dir_.read("JUBILOT.DAT"), old);
    EXPECT_FALSE(dir_.exists("JUBILDAT.BAK"));
    EXPECT_FALSE(dir_.exists("JUBILTMP.$$$"));
  }
}

// The new content does not fit: the DAT file and its old backup stay as
// they were, the work file goes, and the run ends with 101.
TEST_F(CompactionFile, AFullDiskLeavesTheFileAsItWas) {
  // The layout adds 8 bytes per person (an empty line, a blank after "A:", and five bytes in the
  // date line), about 400 in all, so the new content is sure to exceed the size of the old.
  Lines dat = {"S:BOX"};
  for (int i = 0; i < 50; ++i) {
    dat.push_back("A:person" + std::to_string(i) + "@box");
    dat.push_back("D:GEB,1.2.1960,3");
  }
  const std::string old = fileOf(dat);
  dir_.write("JUBILOT.DAT", old);
  dir_.write("JUBILDAT.BAK", "eine alte Sicherung\r\n");
  readFile();
  // Created after the reading, so that the output compared below holds the error message alone.
  ScriptedConsole console;
  {
    // The limit equals the old size and lasts for this block, so the larger work file is what runs
    // into it.
    FileSizeLimit limit(old.size());
    EXPECT_EQ(stopCode([] { compactDatFile(); }), 101);
  }
  EXPECT_EQ(console.output(), "Fehler: Schreibfehler bei " + dir_.path() + "JUBILTMP.$$$\n");
  EXPECT_EQ(dir_.read("JUBILOT.DAT"), old);
  EXPECT_EQ(dir_.read("JUBILDAT.BAK"), "eine alte Sicherung\r\n");
  EXPECT_FALSE(dir_.exists("JUBILTMP.$$$"));
}

}  // namespace
}  // namespace jubilot
