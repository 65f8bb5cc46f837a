// The DAT reader's text macros: where a definition applies from, which
// macro a name finds, and that a macro no line names changes no reading.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "data/dat_file.h"
#include "data/tables.h"
#include "platform/stop.h"
#include "state/settings.h"
#include "tests/support/dat_reading.h"
#include "tests/support/scripted_console.h"

namespace jubilot {
namespace {

using testing::ScriptedConsole;

constexpr std::string_view PATH = testing::DAT_TEST_PATH;

using testing::show;

using DatFile = testing::DatFileTest;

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
