/*
 * Checks the line reader by handing it lines, mostly from memory and in three tests from files in
 * a temporary directory, and comparing both the results and the traces the calls leave behind.
 * Those traces are shared state: runState.lineNumber and lastLineText move with the lines taken,
 * and warnings add to reportLines and reportEvents. Macro substitution depends on the shared
 * macros table. Tests that stop the run catch platform::RunStopped and compare the console text,
 * so the exact wording and empty lines of the blocks are fixed here too.
 */
#include "data/line_reader.h"

#include <gtest/gtest.h>

#include <memory>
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

using testing::ScopedTempDir;
using testing::ScriptedConsole;

// Puts lines into a source without a file. The members not named keep their defaults, so the
// source is not streamed and its encoding is not watched.
LineSource source(std::vector<Text> lines) {
  return LineSource{std::move(lines), 0};
}

using testing::linesOf;

class LineReader : public testing::FreshRunTest {};

TEST_F(LineReader, OnlyCommentsAndBlankLinesGiveNothingAndCountEveryLine) {
  // Trimming comes before the look for "#", so "  # auch" is a comment here, unlike in a template
  // line. One call runs through all six lines.
  LineSource file = source({"# Kommentar", "", "   ", "\t", "  # auch", "#"});
  EXPECT_EQ(readDataLine(file), "");
  EXPECT_TRUE(isFinished(file, Text()));
  EXPECT_EQ(runState.lineNumber, 6);
  EXPECT_EQ(runState.lastLineText, "#");
}

TEST_F(LineReader, DataLinesAreTrimmedAndCounted) {
  LineSource file = source({"", "  \tEins = 1 \t", "# zwei", "   #drei", "vier#", ""});
  EXPECT_EQ(readDataLine(file), "Eins = 1");
  EXPECT_EQ(runState.lineNumber, 2);
  EXPECT_EQ(runState.lastLineText, "Eins = 1");
  EXPECT_FALSE(isFinished(file, Text()));
  EXPECT_EQ(readDataLine(file), "vier#");
  EXPECT_EQ(runState.lineNumber, 5);
  EXPECT_FALSE(isFinished(file, Text()));  // one blank line left
  // Both conditions must hold: a source without lines is still unfinished while text of a record
  // is left in the rest.
  EXPECT_FALSE(isFinished(source({}), Text("rest")));
  EXPECT_EQ(readDataLine(file), "");
  EXPECT_EQ(runState.lineNumber, 6);
  EXPECT_TRUE(isFinished(file, Text()));
}

TEST_F(LineReader, TemplateLinesKeepLeadingBlanksAndEmptyLines) {
  // The literal is split after \x81 because a hex escape takes every hex digit that follows; the
  // "c" of "ckt" would become part of it.
  LineSource file = source({"#weg", "   # Wort  ", "", "  \t ",
                            "\tEinger\x81"
                            "ckt \t",
                            "#", "# weg", "Ende"});
  struct Step {
    bool found;
    const char* line;
    int lineNumber;
  };
  const Step steps[] = {
      {true, "   # Wort", 2},  // a "#" after blanks is not a comment here
      {true, "", 3},
      {true, "", 4},  // only blanks: an empty template line
      {true,
       "\tEinger\x81"
       "ckt",
       5},
      {true, "Ende", 8},
      {false, "", 8},
      {false, "", 8},
  };
  for (const Step& step : steps) {
    // A value that no line holds, so the last two steps prove that a read returning false empties
    // the variable instead of leaving it alone.
    Text line = "unchanged";
    EXPECT_EQ(readTemplateLine(file, line), step.found) << step.line;
    EXPECT_EQ(line, step.line);
    EXPECT_EQ(runState.lineNumber, step.lineNumber) << step.line;
  }
  EXPECT_EQ(runState.lastLineText, "Ende");
}

TEST_F(LineReader, TemplateLineAtTheEndIsEmptyAfterTrailingComments) {
  LineSource file = source({"Text", "# Schluss"});
  EXPECT_EQ(readTemplateLine(file), "Text");
  // atEnd looks at physical lines, and the comment is still to come. A loop on !atEnd can
  // therefore get one last empty result that is no template line; the bool overload tells the two
  // apart.
  EXPECT_FALSE(atEnd(file));
  EXPECT_EQ(readTemplateLine(file), "");
  EXPECT_TRUE(atEnd(file));
  EXPECT_EQ(runState.lineNumber, 2);
  EXPECT_EQ(runState.lastLineText, "# Schluss");
}

TEST_F(LineReader, NextFieldSplitsAtTheFirstSeparator) {
  struct Case {
    const char* rest;
    char separator;
    const char* field;
    const char* restAfter;
  };
  // The separator stays at the front of the rest, so "a," leaves "," and the caller can tell it
  // from "abc", which leaves nothing. In ",x" the field is empty but the rest is not, so no line
  // is fetched.
  const Case cases[] = {
      {"M\x81ller, Hans", ',', "M\x81ller", ", Hans"},
      {"abc", ',', "abc", ""},
      {"  a \t, b , c  ", ',', "a", ", b , c"},
      {"a,", ',', "a", ","},
      {",x", ',', "", ",x"},
      {"Hochzeit = Alles Gute", '=', "Hochzeit", "= Alles Gute"},
      {"Text # Kommentar", '#', "Text", "# Kommentar"},
      {" D : HOCHZEIT", ':', "D", ": HOCHZEIT"},
  };
  for (const Case& c : cases) {
    LineSource file = source({"unber\x81hrt"});
    Text rest = c.rest;
    EXPECT_EQ(nextField(rest, file, c.separator), c.field) << c.rest;
    EXPECT_EQ(rest, c.restAfter) << c.rest;
    // A rest that is not empty must be split without touching the source; index and line number
    // both stay at 0.
    EXPECT_EQ(file.next, 0u) << c.rest;
    EXPECT_EQ(runState.lineNumber, 0) << c.rest;
  }
}

TEST_F(LineReader, NextFieldOnAnEmptyRestGoesOnWithTheNextSignificantLine) {
  LineSource file = source({"erste", "", "# dazwischen", "  x,y  ", "z"});
  EXPECT_EQ(readDataLine(file), "erste");
  Text rest;
  EXPECT_EQ(nextField(rest, file, ','), "x");
  EXPECT_EQ(rest, ",y");
  EXPECT_EQ(runState.lineNumber, 4);
  EXPECT_EQ(runState.lastLineText, "x,y");
  // The caller has to remove the separator itself. Left in place, ",y" would be split at its first
  // byte and give an empty field on each further call.
  rest.erase(0, 1);
  EXPECT_EQ(nextField(rest, file, ','), "y");
  EXPECT_EQ(rest, "");
  EXPECT_EQ(runState.lineNumber, 4);
  EXPECT_EQ(nextField(rest, file, ','), "z");
  EXPECT_TRUE(isFinished(file, rest));
  EXPECT_EQ(nextField(rest, file, ','), "");
  EXPECT_EQ(rest, "");
  EXPECT_EQ(runState.lineNumber, 5);
}

TEST_F(LineReader, LongLinesKeepTheirFirst255Bytes) {
  ScopedTempDir dir;
  // 300 bytes in one physical line. The 45 "b" must vanish rather than come back as a line of
  // their own, hence "naechste" next and a count of 2.
  const std::string longLine = std::string(255, 'a') + std::string(45, 'b');
  dir.write("LANG.TXT", longLine + "\r\nnaechste\r\n");
  LineSource file;
  ASSERT_EQ(openLines(dir.file("LANG.TXT"), file), platform::ReadStatus::Ok);
  EXPECT_EQ(readDataLine(file).str(), std::string(255, 'a'));
  EXPECT_EQ(readDataLine(file), "naechste");
  EXPECT_EQ(runState.lineNumber, 2);
  EXPECT_TRUE(atEnd(file));
}

// The last line read only refers to the source's bytes while the source
// holds them: closing, moving or dropping the source must leave a copy.
// (The sanitizer build catches a line read from freed bytes.)
TEST_F(LineReader, TheLastLineReadOutlivesItsSource) {
  ScopedTempDir dir;
  const std::string longLine = "  " + std::string(60, 'x') + ", lang genug";
  dir.write("ZEILEN.TXT", "erste\r\n" + longLine + "\r\n");
  // Without the two leading blanks, since readDataLine keeps the line trimmed at both ends.
  const std::string expected = longLine.substr(2);
  enum class End { Closed, Moved, Dropped };
  for (const bool streamed : {false, true}) {
    for (const End end : {End::Closed, End::Moved, End::Dropped}) {
      SCOPED_TRACE(std::to_string(streamed) + " " + std::to_string(static_cast<int>(end)));
      // Overwrites the text of the round before, which is the same and would hide a line that was
      // not kept.
      runState.lastLineText = "vorher";
      {
        // On the heap, so that the moved-from source can be destroyed below while the new one is
        // still alive.
        auto file = std::make_unique<LineSource>();
        const std::string path = dir.file("ZEILEN.TXT");
        ASSERT_EQ(streamed ? openLineStream(path, *file) : openLines(path, *file),
                  platform::ReadStatus::Ok);
        readDataLine(*file);
        EXPECT_EQ(readDataLine(*file).str(), expected);
        EXPECT_EQ(runState.lastLineText.str(), expected);
        if (end == End::Closed) {
          closeLines(*file);
        } else if (end == End::Moved) {
          LineSource moved = std::move(*file);
          file.reset();
          EXPECT_EQ(runState.lastLineText.str(), expected);
        }
      }
      // By now the source is gone in all three cases. Dropped has no branch of its own: leaving
      // the block destroys the source without closing it first.
      EXPECT_EQ(runState.lastLineText.str(), expected);
    }
  }
}

TEST_F(LineReader, MissingFiles) {
  ScopedTempDir dir;
  // Starts with a line in it, so atEnd below shows that a failed open also discards what the
  // source held before.
  LineSource file = source({"alt"});
  EXPECT_EQ(openLines(dir.file("FEHLT.TXT"), file), platform::ReadStatus::NotFound);
  EXPECT_TRUE(atEnd(file));
  ScriptedConsole console;
  try {
    openRequiredLines(dir.file("FEHLT.TXT"));
    FAIL() << "no stop";
  } catch (const platform::RunStopped& stopped) {
    EXPECT_EQ(stopped.exitCode, 100);
  }
  EXPECT_EQ(console.output(), "Fehler: Lesefehler bei " + dir.file("FEHLT.TXT") + "\n");
}

TEST_F(LineReader, LineErrorShowsTheLastLineAndClosesTheFile) {
  struct Case {
    ErrorLead lead;
    const char* output;
  };
  const Case cases[] = {
      {ErrorLead::Plain, "Fehler in Zeile 3:\nkaputt = #\n\nFehler in /p/X.CFG.\n"},
      {ErrorLead::EmptyLines, "\n\nFehler in Zeile 3:\nkaputt = #\n\nFehler in /p/X.CFG.\n"},
  };
  for (const Case& c : cases) {
    runState.lineNumber = 0;
    LineSource file = source({"eins", "", "  kaputt = #  ", "danach"});
    readDataLine(file);
    readDataLine(file);
    ScriptedConsole console;
    try {
      lineError(file, 4, "Fehler in /p/X.CFG.", c.lead);
      FAIL() << "no stop";
    } catch (const platform::RunStopped& stopped) {
      EXPECT_EQ(stopped.exitCode, 4);
    }
    EXPECT_EQ(console.output(), c.output);
    EXPECT_TRUE(atEnd(file));
    // "danach" was never taken, yet it is dropped as well. The error block still shows "kaputt =
    // #", as the last line is copied when the source closes.
    EXPECT_TRUE(file.lines.empty());
  }
}

TEST_F(LineReader, MemoryShortageStopsWithTheLineAndExitCode6) {
  LineSource file = source({"Geburtstag = Alles Gute"});
  readDataLine(file);
  ScriptedConsole console;
  try {
    withLineMemoryGuard(file, "CFG: Zu wenig Speicher.", []() -> int { throw std::bad_alloc(); });
    FAIL() << "no stop";
  } catch (const platform::RunStopped& stopped) {
    EXPECT_EQ(stopped.exitCode, 6);
  }
  EXPECT_EQ(console.output(),
            "Fehler in Zeile 1:\nGeburtstag = Alles Gute\n\nCFG: Zu wenig Speicher.\n");
  // The source was closed by the stop above. Without a bad_alloc the guard does not use it and
  // just hands on the result of the action.
  EXPECT_EQ(withLineMemoryGuard(file, "unbenutzt", [] { return 7; }), 7);
}

TEST_F(LineReader, WarningWithoutReportOnlyOnScreen) {
  LineSource file = source({"", "D:GEBURTSTAG,1.1.,400"});
  readDataLine(file);
  ScriptedConsole console;
  lineWarning("Warnung: zu viele Tage.");
  EXPECT_EQ(console.output(),
            "\n\nWarnung in Zeile 2:\nD:GEBURTSTAG,1.1.,400\n\nWarnung: zu viele Tage.\n\n");
  EXPECT_EQ(runState.reportEvents, 0);
  EXPECT_TRUE(reportLines.empty());
}

TEST_F(LineReader, WarningWithReportGoesIntoTheReportToo) {
  settings.report = true;
  appendLine(reportLines, "Kopf");
  LineSource file = source({"x", "y", "z"});
  readDataLine(file);
  readDataLine(file);
  readDataLine(file);
  ScriptedConsole console;
  lineWarning("Achtung");
  lineWarning("Nochmal");
  EXPECT_EQ(console.output(),
            "\n\nWarnung in Zeile 3:\nz\n\nAchtung\n\n"
            "\n\nWarnung in Zeile 3:\nz\n\nNochmal\n\n");
  EXPECT_EQ(runState.reportEvents, 2);
  // Each warning adds six entries, so with "Kopf" there are 13. The block in the report has one
  // empty line in front where the console has two.
  EXPECT_EQ(linesOf(reportLines),
            (std::vector<std::string>{"Kopf", "", "Warnung in Zeile 3:", "z", "", "Achtung", "", "",
                                      "Warnung in Zeile 3:", "z", "", "Nochmal", ""}));
}

TEST_F(LineReader, ApplyMacroMakesOneReplacementWithTheFirstMacroDefined) {
  struct Case {
    std::vector<Macro> macros;
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {{{"$A", "1"}, {"$AB", "2"}}, "$AB", "1B"},  // $A is defined first and matches
      {{{"$AB", "2"}, {"$A", "1"}}, "$AB", "2"},
      {{{"$X", "1"}, {"$Y", "2"}}, "$Y $X", "$Y 1"},   // definition order, not text order
      {{{"$X", "wert"}}, "$X und $X", "wert und $X"},  // one replacement per call
      {{{"$X", "wert"}}, "$x klein", "$x klein"},      // names match exactly
      {{{"$X", "wert"}}, "", ""},
      {{{"$X", ""}}, "a$Xb", "ab"},
      {{{"", "leer"}, {"$X", "1"}}, "$X", "1"},  // a nameless macro never matches
      {{}, "$X", "$X"},
  };
  for (const Case& c : cases) {
    // The macro table is shared and searched in order of definition, so macros left from the case
    // before would be tried first.
    freeMacros();
    for (const Macro& macro : c.macros) {
      macros.push_back(macro);
    }
    Text text = c.before;
    applyMacro(text);
    EXPECT_EQ(text, c.after) << c.before;
  }
}

TEST_F(LineReader, ApplyMacroCutsAt255Bytes) {
  macros.push_back(Macro{"$L", Text(std::string(200, 'v'))});
  // The replacement would give 100 + 200 + 50 = 350 bytes. Cut at 255, it keeps 155 of the 200 "v"
  // and none of the "z". The second call finds no "$L" and changes nothing.
  Text text = std::string(100, 'a') + "$L" + std::string(50, 'z');
  applyMacro(text);
  EXPECT_EQ(text.str(), std::string(100, 'a') + std::string(155, 'v'));
  Text again = text;
  applyMacro(again);
  EXPECT_EQ(again, text);
}

}  // namespace
}  // namespace jubilot

namespace jubilot {
namespace {

// Data files of more than 65535 lines keep their true line numbers in the
// error block.
TEST(LineReaderLongFile, ErrorBlockCountsPast65535Lines) {
  // There is no fixture here, so the test resets the state itself before and after. The expected
  // 70001 needs a count that starts at 0.
  resetSettings();
  // 70000 comments and one data line. A 16-bit counter would wrap and show 70001 - 65536 = 4465.
  std::vector<Text> lines(70000, Text("# Kommentar"));
  lines.push_back("kaputt");
  LineSource file{std::move(lines), 0};
  EXPECT_EQ(readDataLine(file), "kaputt");
  testing::ScriptedConsole console;
  EXPECT_THROW(lineError(file, 4, "Fehler in /p/X.DAT.", ErrorLead::Plain), platform::RunStopped);
  EXPECT_EQ(console.output(), "Fehler in Zeile 70001:\nkaputt\n\nFehler in /p/X.DAT.\n");
  resetSettings();
}

}  // namespace
}  // namespace jubilot

namespace jubilot {
namespace {

// Takes every line of the file as its reader would.
LineSource takenLines(std::vector<Text> lines, bool templateLines) {
  LineSource file{std::move(lines), 0};
  // Must come before the first read: lines are looked at as they are taken, so earlier ones would
  // be missed. The loop ends because a read takes at least one line.
  watchEncoding(file);
  while (!atEnd(file)) {
    if (templateLines) {
      readTemplateLine(file);
    } else {
      readDataLine(file);
    }
  }
  return file;
}

class LineEncoding : public testing::FreshRunTest {};

TEST_F(LineEncoding, UtfEightIsTheFileWhoseHighBytesAllFormItsSequences) {
  const std::string cut = std::string(254, 'a');  // with one byte more: a line of 255
  struct Case {
    const char* name;
    std::vector<Text> lines;
    bool utf8;
  };
  // Two things are needed for true: at least one sequence of several bytes, and no stray high byte
  // anywhere. ASCII fails the first; a single code page 437 line among UTF-8 ones fails the
  // second. With the lead byte E2h, `cut` makes 255 bytes, where the missing rest is excused; one
  // byte less makes 254, where it is not.
  const std::vector<Case> cases = {
      {"ASCII only", {"S:ZBOX", "A:Juergen Mueller@ZBOX"}, false},
      {"no lines", {}, false},
      {"code page 437", {"A:J\x81rgen M\x81ller@ZBOX", "# Gr\x81\xE1" "e"}, false},
      {"UTF-8 umlauts", {"S:ZBOX", "A:J\xC3\xBCrgen M\xC3\xBCller@ZBOX"}, true},
      {"UTF-8 in a comment line", {"# J\xC3\xBCrgen", "S:ZBOX"}, true},
      {"UTF-8 in a blank-led line", {"   \xC3\x9F  "}, true},
      {"three and four bytes", {"\xE2\x94\x9C\xE2\x94\x80 \xE2\x82\xAC", "\xF0\x9F\x8E\x82"}, true},
      {"one CP437 line among UTF-8 ones", {"J\xC3\xBCrgen", "M\x81ller", "\xC3\xA4"}, false},
      {"a lead byte alone", {"J\xC3\xBCrgen", "\xC3"}, false},
      {"a lead byte before ASCII", {"\xC3rger"}, false},
      {"a continuation alone", {"\xA4"}, false},
      {"overlong", {"\xC0\xAF", "\xE0\x80\xAF"}, false},
      {"a surrogate", {"\xED\xA0\x80"}, false},
      {"above U+10FFFF", {"\xF4\x90\x80\x80"}, false},
      {"a sequence cut by the 255-byte line end", {"J\xC3\xBCrgen", cut + "\xE2"}, true},
      {"cut short in a shorter line", {"J\xC3\xBCrgen", cut.substr(1) + "\xE2"}, false},
  };
  for (const Case& c : cases) {
    // Comment and blank lines count as evidence too, and both readers must gather the same from
    // the same lines.
    for (bool templateLines : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (templateLines ? " (template lines)" : ""));
      EXPECT_EQ(looksLikeUtf8(takenLines(c.lines, templateLines)), c.utf8);
    }
  }
}

TEST_F(LineEncoding, OnlyAWatchedSourceIsLookedAt) {
  // The bytes are well-formed UTF-8, so the false below comes from the missing watchEncoding
  // alone.
  LineSource log{{"J\xC3\xBCrgen@ZBOX, GEB, 21.12.2026"}, 0};
  readDataLine(log);
  EXPECT_FALSE(looksLikeUtf8(log));
  ScriptedConsole console;
  warnIfUtf8(log, "/p/JUBILOT.LOG");
  EXPECT_EQ(console.output(), "");
}

TEST_F(LineEncoding, TheWarningNamesTheFileOnceOnTheConsoleAndInTheReport) {
  // Two lines hold UTF-8, but the warning is for the file as a whole and is written once per call.
  // The evidence stays in the source, so the later call with the report on warns again.
  const LineSource utf8 = takenLines({"A:J\xC3\xBCrgen@ZBOX", "A:M\xC3\xBCller@ZBOX"}, false);
  const std::string block =
      "\n\nWarnung in /p/JUBILOT.DAT: Datei scheint UTF-8 statt Codepage 437 zu sein.\n\n";
  {
    ScriptedConsole console;
    warnIfUtf8(utf8, "/p/JUBILOT.DAT");
    EXPECT_EQ(console.output(), block);
    EXPECT_EQ(runState.reportEvents, 0);
    EXPECT_TRUE(reportLines.empty());
  }
  settings.report = true;
  ScriptedConsole console;
  warnIfUtf8(utf8, "/p/JUBILOT.DAT");
  // Its high byte is no UTF-8, so this call must add nothing: the console holds one block and
  // reportEvents stays at 1.
  warnIfUtf8(takenLines({"A:J\x81rgen@ZBOX"}, false), "/p/JUBILOT.CFG");
  EXPECT_EQ(console.output(), block);
  EXPECT_EQ(runState.reportEvents, 1);
  EXPECT_EQ(linesOf(reportLines),
            (std::vector<std::string>{
                "", "Warnung in /p/JUBILOT.DAT: Datei scheint UTF-8 statt Codepage 437 zu sein.",
                ""}));
}

}  // namespace
}  // namespace jubilot
