#include "data/cfg_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/tables.h"
#include "platform/stop.h"
#include "state/settings.h"
#include "tests/support/fresh_run.h"
#include "tests/support/scoped_temp_dir.h"
#include "tests/support/scripted_console.h"
#include "tests/support/text_lines.h"

namespace jubilot {
namespace {

using testing::linesOf;
using testing::ScopedTempDir;
using testing::ScriptedConsole;

struct Expected {
  std::string name;
  std::string description;
  std::vector<std::string> templateLines;
  bool operator==(const Expected&) const = default;
};

// Used by the test framework to print a mismatch. The brackets around each template line make
// empty lines and blanks at the ends visible.
std::ostream& operator<<(std::ostream& out, const Expected& e) {
  out << "{" << e.name << " = " << e.description << ":";
  for (const std::string& line : e.templateLines) {
    out << " [" << line << "]";
  }
  return out << "}";
}

// Keeps the order of the table, so the comparisons also check which block comes first.
std::vector<Expected> contents(const OccasionTable& table) {
  std::vector<Expected> result;
  for (const Occasion& occasion : table) {
    Expected e{occasion.name.str(), occasion.description.str(), {}};
    for (const TextLine& line : occasion.templateLines) {
      e.templateLines.push_back(line.text.str());
    }
    result.push_back(e);
  }
  return result;
}

class CfgFile : public testing::FreshRunTest {};

TEST_F(CfgFile, BlocksBecomeOccasionsInReverseFileOrder) {
  struct Case {
    const char* what;
    std::vector<Text> file;
    std::vector<Expected> occasions;
  };
  // An indented "#" line is skipped between blocks but kept inside a template, where only a "#" in
  // the first column drops the line: compare "   # einger..." with " # bleibt". Literals are split
  // after "\x81" where a "c" follows, because "c" is a hex digit and would extend the escape.
  const Case cases[] = {
      {"empty file", {}, {}},
      {"only comments and blank lines", {"# Anl\x84sse", "", "   # einger\x81" "ckt", "\t"}, {}},
      {"one block",
       {"Hochzeit = Alles Gute zum Hochzeitstag", "-*-", "Hallo $VORNAME,", "", "   ", "# weg",
        " # bleibt", "  einger\x81" "ckt  \t", "Gru\xE1", "-*-"},
       {{"HOCHZEIT",
         "Alles Gute zum Hochzeitstag",
         {"Hallo $VORNAME,", "", "", " # bleibt", "  einger\x81" "ckt", "Gru\xE1"}}}},
      {"blank lines and comments before the opening marker",
       {"  Geburtstag=Gl\x81" "ckwunsch  ", "", "#", "  ", "# noch einer", "-*-", "Text", "-*-"},
       {{"GEBURTSTAG", "Gl\x81" "ckwunsch", {"Text"}}}},
      {"markers with trailing blanks", {"a=b", "-*-  \t", "x", "-*- "}, {{"A", "b", {"x"}}}},
      {"an empty template", {"a=b", "-*-", "-*-"}, {{"A", "b", {}}}},
      {"a template of one empty line", {"a=b", "-*-", "", "-*-"}, {{"A", "b", {""}}}},
      {"lines that only look like markers",
       {"a=b", "-*-", "-*-x", "-*", "- * -", "-*-", "# -*-"},
       {{"A", "b", {"-*-x", "-*", "- * -"}}}},
      {"umlauts upper-cased, other letters kept",
       {"gl\x81" "ck\x84\x94 \x82t\xE1 = d", "-*-", "-*-"},
       {{"GL\x9A" "CK\x8E\x99 \x82T\xE1", "d", {}}}},
      {"empty name", {" = Ohne Namen", "-*-", "-*-"}, {{"", "Ohne Namen", {}}}},
      {"only the first = separates", {"a = b = c", "-*-", "-*-"}, {{"A", "b = c", {}}}},
      {"a header ending in = takes the next line as its description",
       {"Termin =", "", "Erinnerung", "-*-", "t", "-*-"},
       {{"TERMIN", "Erinnerung", {"t"}}}},
      {"two blocks with blank lines and comments between",
       {"Eins=1", "-*-", "e", "-*-", "", "  # Zwei folgt", "Zwei=2", "-*-", "z", "-*-", "",
        "# Ende"},
       {{"ZWEI", "2", {"z"}}, {"EINS", "1", {"e"}}}},
      {"the same name twice: the later block comes first",
       {"hochzeit=alt", "-*-", "-*-", "HochZeit=neu", "-*-", "-*-"},
       {{"HOCHZEIT", "neu", {}}, {"HOCHZEIT", "alt", {}}}},
  };
  for (const Case& c : cases) {
    OccasionTable table;
    ScriptedConsole console;
    try {
      parseCfgLines(c.file, "/p/JUBILOT.CFG", table);
    } catch (const platform::RunStopped&) {
      ADD_FAILURE() << c.what << ": stopped with " << console.output();
    }
    EXPECT_EQ(contents(table), c.occasions) << c.what;
    EXPECT_EQ(console.output(), "") << c.what;
  }
}

TEST_F(CfgFile, NewOccasionsGoInFrontOfTheTable) {
  OccasionTable table;
  // An entry that is already there stays and ends up behind the new one.
  table.push_back(newOccasion("ALT", "vorher"));
  parseCfgLines({"neu=n", "-*-", "-*-"}, "/p/JUBILOT.CFG", table);
  EXPECT_EQ(contents(table), (std::vector<Expected>{{"NEU", "n", {}}, {"ALT", "vorher", {}}}));
}

TEST_F(CfgFile, ErrorsShowTheLineAndStop) {
  struct Case {
    std::vector<Text> file;
    int exitCode;
    std::string output;
  };
  const std::string syntax = "\n\nFehler in /p/JUBILOT.CFG.\n";
  const std::string marker = "\n\nFehler in /p/JUBILOT.CFG: -*- fehlt.\n";
  const Case cases[] = {
      // Header lines.
      {{"# Kopf", "  Nur Text  "}, 4, "Fehler in Zeile 2:\nNur Text" + syntax},
      {{"-*-"}, 4, "Fehler in Zeile 1:\n-*-" + syntax},
      {{"a = b # Kommentar", "-*-", "-*-"}, 4, "Fehler in Zeile 1:\na = b # Kommentar" + syntax},
      {{"a = #"}, 4, "Fehler in Zeile 1:\na = #" + syntax},
      {{"a =", "", "Beschreibung # mit Kommentar"},
       4,
       "Fehler in Zeile 3:\nBeschreibung # mit Kommentar" + syntax},
      // The opening marker.
      {{"a = b"}, 5, "Fehler in Zeile 1:\na = b" + marker},
      {{"a = b", "", "  "}, 5, "Fehler in Zeile 3:\n" + marker},
      {{"a = b", "Text", "-*-"}, 5, "Fehler in Zeile 2:\nText" + marker},
      {{"a = b", "  -*-", "x", "-*-"}, 5, "Fehler in Zeile 2:\n  -*-" + marker},
      {{"a = b", "", "# ok", "   # nicht ok", "-*-"}, 5, "Fehler in Zeile 4:\n   # nicht ok" + marker},
      {{"a =", "-*-", "Text", "-*-"}, 5, "Fehler in Zeile 3:\nText" + marker},
      // The closing marker.
      {{"a = b", "-*-"}, 5, "Fehler in Zeile 2:\n-*-" + marker},
      {{"a = b", "-*-", "Text"}, 5, "Fehler in Zeile 3:\nText" + marker},
      {{"a = b", "-*-", "Text", ""}, 5, "Fehler in Zeile 4:\n" + marker},
      {{"a = b", "-*-", "Text", "# Schluss"}, 5, "Fehler in Zeile 4:\n# Schluss" + marker},
      {{"a = b", "-*-", "Text", " -*-"}, 5, "Fehler in Zeile 4:\n -*-" + marker},
      // Line numbers count template lines, comments and blank lines.
      {{"a=b", "-*-", "", "# c", "t", "-*-", "", "# zwischen", "b = #x"},
       4,
       "Fehler in Zeile 9:\nb = #x" + syntax},
  };
  for (const Case& c : cases) {
    OccasionTable table;
    ScriptedConsole console;
    try {
      parseCfgLines(c.file, "/p/JUBILOT.CFG", table);
      // Reached only when the parser returns instead of stopping.
      ADD_FAILURE() << "no stop: " << c.output;
    } catch (const platform::RunStopped& stopped) {
      EXPECT_EQ(stopped.exitCode, c.exitCode) << c.output;
    }
    EXPECT_EQ(console.output(), c.output);
  }
}

TEST_F(CfgFile, ReadsTheFileInTheProgramDirectory) {
  ScopedTempDir dir;
  settings.programDir = dir.path();
  settings.cfgFileName = "ANLASS.CFG";
  // CR LF and LF line ends, no line break after the last marker, Ctrl-Z ends the file.
  dir.write("anlass.cfg", "Geburtstag = Alles Gute\r\n-*-\r\nHallo,\n\r\n-*-\r\n\x1AKaputt ohne Gleich\r\n");
  dir.write("JUBILOT.CFG", "Falsch = nicht diese\n-*-\n-*-\n");
  // A leftover value that the parser has to reset: the five lines up to the closing marker must
  // give 5, not 47.
  runState.lineNumber = 42;
  readCfgFile();
  EXPECT_EQ(contents(occasions), (std::vector<Expected>{{"GEBURTSTAG", "Alles Gute", {"Hallo,", ""}}}));
  EXPECT_EQ(runState.lineNumber, 5);
  // readCfgFile adds to the global table without emptying it, so the first block would otherwise
  // show up in the second comparison.
  freeOccasions();

  dir.write("anlass.cfg", "Geburtstag = Alles Gute\r\n-*-\r\nHallo,\r\n-*-");
  readCfgFile();
  EXPECT_EQ(contents(occasions), (std::vector<Expected>{{"GEBURTSTAG", "Alles Gute", {"Hallo,"}}}));
}

TEST_F(CfgFile, AFileInUtfEightIsWarnedOfAndReadAsItStands) {
  ScopedTempDir dir;
  settings.programDir = dir.path();
  settings.report = true;
  // A template saved in UTF-8: its umlauts would reach every mail as
  // two characters of code page 437.
  dir.write("JUBILOT.CFG", "Geburtstag = Gl\xC3\xBC" "ckwunsch\r\n-*-\r\nHallo J\xC3\xBCrgen,\r\n-*-\r\n");
  ScriptedConsole console;
  readCfgFile();
  const std::string warning =
      "Warnung in " + dir.path() + "JUBILOT.CFG: Datei scheint UTF-8 statt Codepage 437 zu sein.";
  EXPECT_EQ(console.output(), "\n\n" + warning + "\n\n");
  EXPECT_EQ(contents(occasions), (std::vector<Expected>{{"GEBURTSTAG", "Gl\xC3\xBC" "ckwunsch",
                                                         {"Hallo J\xC3\xBCrgen,"}}}));
  EXPECT_EQ(runState.reportEvents, 1);
  EXPECT_EQ(linesOf(reportLines), (std::vector<std::string>{"", warning, ""}));
}

TEST_F(CfgFile, CodePage437IsReadWithoutAWord) {
  ScriptedConsole console;
  OccasionTable table;
  parseCfgLines({"Geburtstag = Gl\x81" "ckwunsch", "-*-", "Hallo J\x81rgen,", "-*-"}, "/p/J.CFG",
                table);
  EXPECT_EQ(console.output(), "");
}

TEST_F(CfgFile, MessagesNameTheFileAsTheProgramBuiltItsPath) {
  ScopedTempDir dir;
  settings.programDir = dir.path();
  // On disk the name is lower case, yet the message must show it in upper case as the settings
  // give it.
  dir.write("jubilot.cfg", "kaputt\r\n");
  ScriptedConsole console;
  EXPECT_THROW(readCfgFile(), platform::RunStopped);
  EXPECT_EQ(console.output(),
            "Fehler in Zeile 1:\nkaputt\n\nFehler in " + dir.path() + "JUBILOT.CFG.\n");
}

}  // namespace
}  // namespace jubilot
