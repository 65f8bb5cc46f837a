// The lines the log gets: their layout, the lines of a run appended to the
// log, and the cut at the end of a run that drops old lines and rewrites
// the rest.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "data/dat_file.h"
#include "data/tables.h"
#include "output/log_file.h"
#include "platform/stop.h"
#include "state/settings.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/log_fixture.h"
#include "tests/support/scripted_console.h"

namespace jubilot {
namespace {

using testing::date;
using testing::FileSizeLimit;
using testing::LogFixture;
using testing::Row;
using testing::rowsOf;
using testing::ScriptedConsole;
using testing::stopCode;

// A log line in the standard layout: the text before the date filled with
// blanks to 65 characters.
std::string logLine(const std::string& front, const std::string& dateText) {
  // The front is padded, never cut: "hans@box, Geb, " has 15 characters and gets 50 blanks, so
  // that the date starts in column 66. A front of more than 65 characters would run straight into
  // the date, so callers pass their own separating blank.
  std::string line = front;
  if (line.size() < 65) {
    line.resize(65, ' ');
  }
  return line + dateText + "\r\n";
}

// The brackets make empty lines visible: "[][text]" stands for a blank line followed by one line
// of text.
std::string reportText() {
  std::string text;
  for (const TextLine& line : reportLines) {
    text += "[" + line.text.str() + "]";
  }
  return text;
}

// ---------------------------------------------------------------- writing

class LogFormat : public LogFixture {};

// The fifth case shows the limit: 60 characters of address and ", Geb, " make 67, which is past
// column 65, so the date follows after the single blank of the separator and starts in column 68.
// A date with NO_YEAR ends in the dot behind its month.
TEST_F(LogFormat, PutsTheDateInColumn66UnlessTheFieldsAreLonger) {
  struct Case {
    const char* address;
    const char* occasion;
    DateValue date;
    std::string line;
  };
  const std::string address70 =
      "Hans-Joachim Mustermann-Beispielsen@2:240/5.7 via Irgendwo Fido Net@xy";
  // Guards the hand-counted constant; at 70 characters the address alone already passes the date
  // column.
  ASSERT_EQ(address70.size(), 70u);
  const Case cases[] = {
      {"Hans Muster@2:240/5", "Hochzeitstag", date(1998, 12, 24),
       "Hans Muster@2:240/5, Hochzeitstag,                               24.12.1998"},
      {"!anna@box", "Geb", date(2024, 3, 5),
       "!anna@box, Geb,                                                  05.03.2024"},
      {"*Zahnarzt", "Termin", date(2024, 11, 9),
       "*Zahnarzt, Termin,                                               09.11.2024"},
      {"emil@box", "Geb", packDate(NO_YEAR, 12, 24),
       "emil@box, Geb,                                                   24.12."},
      {"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefgh", "Geb", date(2024, 1, 2),
       "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefgh, Geb, 02.01.2024"},
      {address70.c_str(), "Geburtstag", date(2024, 3, 15),
       "Hans-Joachim Mustermann-Beispielsen@2:240/5.7 via Irgendwo Fido Net@xy, Geburtstag, "
       "15.03.2024"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(formatLogLine(c.address, c.occasion, c.date).str(), c.line);
  }
}

// The sizes add up to a full line: 201 bytes of address with its "!", the rest of
// MAX_LOGGED_LENGTH as occasion, two separators of 2 bytes and 10 bytes of date make 255, which
// puts MAX_LOGGED_LENGTH at 240. If that limit grew, the end of the date would be lost, as the
// last part of the test shows.
TEST_F(LogFormat, TheLongestEntryOfTheDatFileFillsALineThatReadsBackWhole) {
  // The DAT reader takes address and occasion of MAX_LOGGED_LENGTH bytes
  // together; a held-back mail puts a "!" in front.
  const std::string address = "!" + std::string(200, 'a');
  const std::string occasion(MAX_LOGGED_LENGTH - 200, 'o');
  const Text line = formatLogLine(address, occasion, date(2026, 12, 21));
  EXPECT_EQ(line.size(), 255u);
  // The date fills the last ten bytes, at offsets 245 to 254.
  EXPECT_EQ(line.str().substr(245), "21.12.2026");
  readLogOf({line}, InsertMode::AtEnd);
  ASSERT_EQ(logEntries.size(), 1u);
  EXPECT_EQ(logEntries.front().name.str(), address);
  // Reading turns the occasion into upper case but leaves the address as written, so only the
  // occasion is compared with capitals.
  EXPECT_EQ(logEntries.front().occasion.str(), std::string(occasion.size(), 'O'));
  EXPECT_EQ(logEntries.front().date, date(2026, 12, 21));
  // One byte more and the line loses the last digit of its year.
  EXPECT_EQ(formatLogLine(address + "a", occasion, date(2026, 12, 21)).str().substr(246),
            "21.12.202");
  EXPECT_FALSE(fitsLogLine(address, occasion));  // "!" included: one over
  EXPECT_TRUE(fitsLogLine(address.substr(1), occasion));
}

// The lines of a run are appended by its delivery (output/delivery.h);
// here: that they read back as entries, whatever the log looked like.
class LogAppend : public LogFixture {};

TEST_F(LogAppend, CreatesTheLogAndAppendsLinesWithCrLf) {
  // Without a log file, reading reports false; the first commit then creates the file.
  EXPECT_FALSE(readLog(InsertMode::AtFront));
  commitLogLine("hans@box, Geb, 15.03.2024");
  EXPECT_EQ(log(), "hans@box, Geb, 15.03.2024\r\n");
  commitLogLine("!anna@box, Termin, 15.03.2024");
  EXPECT_EQ(log(), "hans@box, Geb, 15.03.2024\r\n!anna@box, Termin, 15.03.2024\r\n");
  // A plain append works on the log itself, so neither the work file nor a backup may appear.
  EXPECT_FALSE(dir_.exists("JUBILTMP.$$$"));
  EXPECT_FALSE(dir_.exists("JUBILLOG.BAK"));
  ASSERT_TRUE(readLog(InsertMode::AtEnd));
  EXPECT_EQ(rowsOf(logEntries), (std::vector<Row>{{"hans@box", "GEB", date(2024, 3, 15)},
                                                  {"!anna@box", "TERMIN", date(2024, 3, 15)}}));
}

// The log is found under its lower-case name and extended there. A second file in capitals would
// split the history over two logs.
TEST_F(LogAppend, AppendsToTheLogWhateverTheCaseOfItsName) {
  dir_.write("jubilot.log", "# Log\r\n");
  commitLogLine("hans@box, Geb, 15.03.2024");
  EXPECT_EQ(dir_.read("jubilot.log"), "# Log\r\nhans@box, Geb, 15.03.2024\r\n");
  EXPECT_FALSE(dir_.exists("JUBILOT.LOG"));
}

// Ctrl-Z is the DOS mark for the end of a text file, so a line appended behind it would not be
// read. In those cases the log is rewritten without the mark and whatever follows it; in the
// others the line is appended in place, after a CR LF if the last line has no line end.
TEST_F(LogAppend, TheNewLineNeverJoinsAnUnfinishedLastLineOrHidesBehindCtrlZ) {
  struct Case {
    const char* what;
    std::string before;
    std::string after;
    bool rewritten;  // through the work file, with the old log as backup
  };
  const Case cases[] = {
      {"a last line without its line end", "a@b, X, 01.01.2024",
       "a@b, X, 01.01.2024\r\nneu@box, Geb, 15.03.2024\r\n", false},
      {"a last line ending in LF only", "a@b, X, 01.01.2024\n",
       "a@b, X, 01.01.2024\nneu@box, Geb, 15.03.2024\r\n", false},
      {"an empty file", "", "neu@box, Geb, 15.03.2024\r\n", false},
      {"Ctrl-Z behind the last line", "a@b, X, 01.01.2024\r\n\x1A",
       "a@b, X, 01.01.2024\r\nneu@box, Geb, 15.03.2024\r\n", true},
      {"Ctrl-Z right after the date, bytes behind it",
       "a@b, X, 01.01.2024\x1A"
       "alt\r\n",
       "a@b, X, 01.01.2024\r\nneu@box, Geb, 15.03.2024\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Log and backup are both set anew, so that a case cannot pass on files left by the case
    // before it.
    dir_.write("JUBILOT.LOG", c.before);
    dir_.write("JUBILLOG.BAK", "alte Sicherung\r\n");
    commitLogLine("neu@box, Geb, 15.03.2024");
    EXPECT_EQ(log(), c.after);
    // The backup tells which way was taken: a rewrite leaves the complete old log there, Ctrl-Z
    // and trailing bytes included, while an append leaves the earlier backup alone.
    EXPECT_EQ(dir_.read("JUBILLOG.BAK"), c.rewritten ? c.before : "alte Sicherung\r\n");
    EXPECT_FALSE(dir_.exists("JUBILTMP.$$$"));
    freeLogEntries();
    ASSERT_TRUE(readLog(InsertMode::AtFront));
    // With AtFront the last line of the file becomes the first entry, so the front is the line
    // just committed.
    EXPECT_EQ(rowsOf(logEntries).front(), (Row{"neu@box", "GEB", date(2024, 3, 15)}));
  }
}

TEST_F(LogAppend, AWriteThatFailsHalfWayLeavesTheLogAsItWas) {
  const std::string before = "# Log\r\n" + logLine("hans@box, Geb, ", "14.03.2024");
  dir_.write("JUBILOT.LOG", before);
  ScriptedConsole console;
  {
    // The new line needs 77 bytes (65 of text and blanks, 10 of date, CR LF), but only 20 more
    // fit. The write therefore fails in the middle of the line, and the part already written has
    // to be taken back.
    FileSizeLimit limit(before.size() + 20);
    EXPECT_EQ(stopCode([] { commitLogLine(formatLogLine("anna@box", "Geb", settings.today)); }),
              101);
  }
  EXPECT_EQ(log(), before);
  EXPECT_EQ(console.output(), "Fehler: Schreibfehler bei " + dir_.path() + "JUBILOT.LOG\n");
  ASSERT_TRUE(readLog(InsertMode::AtFront));
  // The comment line does not count as an entry, so the one entry is the old line of hans@box.
  EXPECT_EQ(logEntries.size(), 1u);
}

// ---------------------------------------------------------------- the cut

class LogCut : public LogFixture {
 protected:
  // The base fixture is set up first, so that nothing it does can replace the 30 days set here.
  void SetUp() override {
    LogFixture::SetUp();
    settings.logKeepDays = 30;
  }
  // Reads the log in file order and cuts it, as the end of a run does.
  void readAndCut() {
    freeLogEntries();
    // AtEnd keeps the entries in file order, and the cut writes them back in the order of the
    // list. A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(readLog(InsertMode::AtEnd));
    cutLog();
  }
};

TEST_F(LogCut, RemovesOldLinesKeepsCommentsOnTopAndRewritesTheRest) {
  // Pins the edge of the 30 days: 13.02.2024 is 31 days old and goes, while 14.02.2024, exactly 30
  // days old, stays.
  ASSERT_EQ(daysBetween(date(2024, 2, 13), settings.today), 31);
  // The literals are split after \x81 because the "c" that follows is a hex digit and would
  // otherwise become part of the escape. The input mixes spacing, letter case, blank lines and
  // scattered comments to show what the rewrite evens out.
  const std::string before =
      "# Jubilot-Log\r\n"
      "\r\n"
      "alt@box, Geburtstag, 13.02.2024\r\n"
      "   # einger\x81"
      "ckt \t\r\n"
      "grenze@box,hochzeit,14.02.2024\r\n"
      "\r\n"
      "morgen@box, Termin,   16.03.2024\r\n"
      "!heute@box, Gl\x81"
      "ck, 15.03.2024\r\n"
      "*Kalender, Termin, 15.03.2024\r\n"
      "#Ende\r\n";
  dir_.write("JUBILOT.LOG", before);
  dir_.write("JUBILLOG.BAK", "alte Sicherung\r\n");
  ScriptedConsole console;
  readAndCut();
  // Comments move to the top in their old order, without blanks around them, and empty lines
  // vanish. Entries follow in the standard layout with the occasion in capitals, where the DOS
  // code page turns \x81 into \x9A. A date in the future is kept.
  EXPECT_EQ(log(),
            "# Jubilot-Log\r\n"
            "# einger\x81"
            "ckt\r\n"
            "#Ende\r\n" +
                logLine("grenze@box, HOCHZEIT, ", "14.02.2024") +
                logLine("morgen@box, TERMIN, ", "16.03.2024") +
                logLine("!heute@box, GL\x9A"
                        "CK, ",
                        "15.03.2024") +
                logLine("*Kalender, TERMIN, ", "15.03.2024"));
  // The backup holds the log byte for byte as it was before the cut, in place of the older backup.
  EXPECT_EQ(dir_.read("JUBILLOG.BAK"), before);
  EXPECT_FALSE(dir_.exists("JUBILTMP.$$$"));
  EXPECT_EQ(reportText(), "[][Log-Cut: 1 Log-Eintr\x84ge gel\x94scht.]");
  EXPECT_EQ(console.output(), "\nLog-Cut: 1 Log-Eintr\x84ge gel\x94scht.\n");
}

// Only quiet without verbose silences the console; verbose wins when both are set. The report gets
// its lines in all four cases.
TEST_F(LogCut, TheConsoleLineFollowsQuietAndVerbose) {
  struct Case {
    bool quiet;
    bool verbose;
    std::string console;
  };
  const Case cases[] = {
      {false, false, "\nLog-Cut: 2 Log-Eintr\x84ge gel\x94scht.\n"},
      {false, true, "\nLog-Cut: 2 Log-Eintr\x84ge gel\x94scht.\n"},
      {true, true, "\nLog-Cut: 2 Log-Eintr\x84ge gel\x94scht.\n"},
      {true, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "quiet " << c.quiet << " verbose " << c.verbose);
    // The report list outlives a case, so the lines of earlier cases would add up in the expected
    // text.
    freeTextList(reportLines);
    settings.quiet = c.quiet;
    settings.verbose = c.verbose;
    dir_.write("JUBILOT.LOG", "a@b, X, 01.01.2023\r\nc@d, Y, 01.01.2024\r\ne@f, Z, 15.03.2024\r\n");
    ScriptedConsole console;
    readAndCut();
    EXPECT_EQ(console.output(), c.console);
    EXPECT_EQ(reportText(), "[][Log-Cut: 2 Log-Eintr\x84ge gel\x94scht.]");
    EXPECT_EQ(log(), logLine("e@f, Z, ", "15.03.2024"));
  }
}

// Zero switches the age limit off, so even a line from 1990 stays, as does a date without a year.
// The log is still rewritten in the standard layout and a count of 0 reported.
TEST_F(LogCut, KeepDaysZeroKeepsEveryLine) {
  settings.logKeepDays = 0;
  dir_.write("JUBILOT.LOG", "a@b, X, 01.01.1990\r\nc@d, Y, 24.12.\r\n");
  ScriptedConsole console;
  readAndCut();
  EXPECT_EQ(log(), logLine("a@b, X, ", "01.01.1990") + logLine("c@d, Y, ", "24.12."));
  EXPECT_EQ(reportText(), "[][Log-Cut: 0 Log-Eintr\x84ge gel\x94scht.]");
}

// With no comments the result is a file of zero bytes, not a missing one. That matters because
// reading reports false for a missing log but true for an empty one, and the second cut depends on
// being able to read it.
TEST_F(LogCut, ACutThatRemovesEveryEntryLeavesALogThatReadsAsEmpty) {
  for (const char* comments : {"", "# Kopf\r\n"}) {
    SCOPED_TRACE(comments);
    dir_.write("JUBILOT.LOG",
               std::string(comments) + "a@b, X, 01.01.2020\r\nc@d, Y, 01.02.2020\r\n");
    ScriptedConsole console;
    readAndCut();
    EXPECT_EQ(log(), comments);
    EXPECT_TRUE(dir_.exists("JUBILOT.LOG"));
    freeLogEntries();
    EXPECT_TRUE(readLog(InsertMode::AtFront));
    EXPECT_TRUE(logEntries.empty());
    freeTextList(reportLines);
    readAndCut();  // and cutting it again is no error either
    EXPECT_EQ(log(), comments);
    EXPECT_EQ(reportText(), "[][Log-Cut: 0 Log-Eintr\x84ge gel\x94scht.]");
  }
}

// The committed lines are read back from the new file before the cut. Both carry the run's date,
// so none is removed, yet the rewrite still changes "Geburtstag" to "GEBURTSTAG".
TEST_F(LogCut, WithoutALogTheCutSeesOnlyTheLinesOfThisRun) {
  EXPECT_FALSE(readLog(InsertMode::AtFront));
  commitLogLine(formatLogLine("hans@box", "Geburtstag", settings.today));
  commitLogLine(formatLogLine("!anna@box", "Termin", settings.today));
  ScriptedConsole console;
  readAndCut();
  EXPECT_EQ(log(), logLine("hans@box, GEBURTSTAG, ", "15.03.2024") +
                       logLine("!anna@box, TERMIN, ", "15.03.2024"));
  EXPECT_EQ(reportText(), "[][Log-Cut: 0 Log-Eintr\x84ge gel\x94scht.]");
}

TEST_F(LogCut, ACutThatFailsLeavesTheLogWholeAndNoWorkFile) {
  std::string before = "# Log\r\n";
  // Stopping at day 9 lets the fixed "0" give two digits. These nine entries are recent enough to
  // stay, and the line of 2020 gives the cut something to remove.
  for (int day = 1; day <= 9; ++day) {
    before += logLine("hans" + std::to_string(day) + "@box, Geb, ",
                      "0" + std::to_string(day) + ".03.2024");
  }
  before += "alt@box, Geb, 01.01.2020\r\n";
  dir_.write("JUBILOT.LOG", before);
  dir_.write("JUBILLOG.BAK", "alte Sicherung\r\n");
  freeLogEntries();
  ASSERT_TRUE(readLog(InsertMode::AtEnd));
  ScriptedConsole console;
  {
    // What is kept comes to 700 bytes: 7 for the comment and nine lines of 77. At 100 bytes the
    // write breaks off in the second entry, after the work file has been started.
    FileSizeLimit limit(100);
    EXPECT_EQ(stopCode([] { cutLog(); }), 101);
  }
  // The new text goes to the work file first, so a failure there touches neither the log nor the
  // earlier backup.
  EXPECT_EQ(log(), before);
  EXPECT_FALSE(dir_.exists("JUBILTMP.$$$"));
  EXPECT_EQ(dir_.read("JUBILLOG.BAK"), "alte Sicherung\r\n");
  EXPECT_EQ(console.output(), "Fehler: Schreibfehler bei " + dir_.path() + "JUBILTMP.$$$\n");
  // The count reaches the report only once the cut has succeeded.
  EXPECT_TRUE(reportLines.empty());
}

}  // namespace
}  // namespace jubilot
