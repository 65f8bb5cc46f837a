// What the DAT reader tells the user: the progress output and the log
// holding time, the warnings for past and future dates and their place in
// the report, and the error block that shows the faulty line and stops the
// run with its exit code.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "data/dat_file.h"
#include "data/tables.h"
#include "state/settings.h"
#include "tests/support/dat_reading.h"

namespace jubilot {
namespace {

using testing::errorBlock;
using testing::Stopped;
using testing::warningBlock;

using DatFile = testing::DatFileTest;

TEST_F(DatFile, ProgressOutputAndHoldingTime) {
  // One letter is expected per record, in file order: M, S, A, D, D, S. The lead time of 40 raises
  // the holding time, and the later 3 must not lower it again.
  const std::vector<Text> file = {"M:$X=1", "S:B", "A:a", "D:X,1.1.,40", "D:X,2.2.,3", "S:C"};
  struct Case {
    bool quiet;
    bool info;
    std::string output;
  };
  // The two settings act independently: quiet drops the progress text and its two line ends, but
  // not the holding time that info asks for.
  const std::vector<Case> cases = {
      {false, false, "Daten werden eingelesen ...\nMSADDS\n\n"},
      {true, false, ""},
      {false, true,
       "Daten werden eingelesen ...\nMSADDS\n\nLOG-Haltezeit nach Einlesen der Daten: 40 Tage.\n\n"},
      {true, true, "LOG-Haltezeit nach Einlesen der Daten: 40 Tage.\n\n"},
  };
  for (const Case& c : cases) {
    // The tables are global and readings append to them, so every case would otherwise start with
    // the entries and the macro of the one before.
    freeAllTables();
    settings.quiet = c.quiet;
    settings.info = c.info;
    // Set again for each case because the reading before has raised it to 40. It must not be 0,
    // which would switch the raising off.
    settings.logKeepDays = 14;
    EXPECT_EQ(read(file), c.output);
  }
  // The last case left quiet and info on, so both are reset before the empty input is read. With
  // no records the heading and the two line ends still appear.
  freeAllTables();
  settings.quiet = false;
  settings.info = false;
  EXPECT_EQ(read({}), "Daten werden eingelesen ...\n\n\n");
}

// The expected warnings place the run on 21.12.2026. A macro date of 20.12. is past and a plain
// date of 22.12. is future, while the day itself gives neither warning, not even through a macro
// in lower case. The two TAGE lines differ only in the "*": without it the date counts as past,
// with it there is no warning.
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
  // All six dates are kept, the three warned ones included.
  EXPECT_EQ(servers.front().addresses.front().dates.size(), 6u);
  // With the report off, warnings reach the console only and are not counted as events.
  EXPECT_EQ(runState.reportEvents, 0);
  EXPECT_TRUE(reportLines.empty());
}

TEST_F(DatFile, WarningsGoIntoTheReport) {
  settings.report = true;
  settings.quiet = false;
  // The warning stands directly behind the D of its record, and the two line ends that close the
  // progress output still follow it.
  EXPECT_EQ(read({"S:B", "A:a", "D:X,1.1.2030,1"}),
            "Daten werden eingelesen ...\nSAD" +
                warningBlock(3, "D:X,1.1.2030,1", ": Datum liegt in der Zukunft.") + "\n\n");
  EXPECT_EQ(runState.reportEvents, 1);
  std::vector<std::string> lines;
  for (const TextLine& line : reportLines) {
    lines.push_back(line.text.str());
  }
  // The report holds the same texts as the console, but as separate lines without line ends, with
  // an empty one before, between and after the two messages.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "", "Warnung in Zeile 3:", "D:X,1.1.2030,1", "",
                       "Warnung in /daten/JUBILOT.DAT: Datum liegt in der Zukunft.", ""}));
}

TEST_F(DatFile, ErrorsShowTheLineAndStop) {
  // One faulty file with the expected exit code and error block. The texts are views of string
  // literals, so they stay valid for as long as the table is used.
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
  // The order of the tests decides the code when a line has several faults. "D:X,1.X.2000" has a
  // bad date and no lead days and gives 10, so the date is judged first. The accepted date
  // &TERMIN(29.02.2028) gets as far as the missing lead days and gives 4. A missing comma is a
  // syntax error (4), whereas an empty field between or after commas is a missing entry (9).
  // "D:X,1.1.," gives 9 at the end of the file, but 4 when a next line exists that is no number.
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
    // Names the case by its last line, which in most cases is the faulty one.
    SCOPED_TRACE(std::string(c.lines.back().view()));
    // Needed because the case before stopped in the middle: a server left over from it would turn
    // an expected 7 into another code.
    freeAllTables();
    const Stopped stopped = stop(c.lines);
    EXPECT_EQ(stopped.code, c.code);
    // Compares the whole output, so a progress text or a warning ahead of the error would fail the
    // case as well.
    EXPECT_EQ(stopped.output, errorBlock(c.lineNumber, c.shown, c.tail));
  }
}

// An error in the middle of the progress output. The unknown record "B:" gets no letter, and the
// two line ends after SAD belong to the error block, as the closing ones are not reached.
TEST_F(DatFile, ErrorAfterProgressOutput) {
  settings.quiet = false;
  const Stopped stopped = stop({"S:B", "A:a", "D:X,1.1.,1", "B:"});
  EXPECT_EQ(stopped.code, 9);
  // Written out in full instead of using errorBlock, so that the layout of the block is checked
  // independently of that helper.
  EXPECT_EQ(stopped.output,
            "Daten werden eingelesen ...\nSAD\n\nFehler in Zeile 4:\nB:\n\n"
            "Fehler in /daten/JUBILOT.DAT: kein Dateneintrag.\n");
}

}  // namespace
}  // namespace jubilot
