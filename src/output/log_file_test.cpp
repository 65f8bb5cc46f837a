/*
 * Writes logs into the fixture's directory, reads them with readLog and compares what is left
 * behind: the rows of logEntries, the line count and last line in runState, the exit code and the
 * console text. Expected rows are mostly literals in case tables; for random records they come
 * from a second reading of the same records in another layout. logEntries and runState outlive a
 * single case, so the table is emptied before a reading that is judged alone, and runState is
 * preset where a leftover value could pass for a result. A stop is caught by stopCode, and
 * ScriptedConsole keeps the error block.
 */
#include "output/log_file.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/calendar.h"
#include "data/tables.h"
#include "platform/stop.h"
#include "state/settings.h"
#include "support/strings.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/log_fixture.h"
#include "tests/support/scripted_console.h"

namespace jubilot {
namespace {

using testing::date;
using testing::LogFixture;
using testing::Row;
using testing::rowsOf;
using testing::ScriptedConsole;
using testing::stopCode;

// ---------------------------------------------------------------- reading

class LogReader : public LogFixture {};

// The cases are read twice, once per insert mode, against a single list of rows in file order.
// They fix what the reader tolerates: blanks and tabs around a field, a comment or blank line in
// the middle of a record, a missing year. The marks "!" and "*" stay part of the name, while the
// occasion is stored upper-cased.
TEST_F(LogReader, LinesBecomeEntriesInFileOrderOrNewestFirst) {
  struct Case {
    const char* what;
    std::vector<Text> lines;
    std::vector<Row> rows;  // in file order
  };
  const Case cases[] = {
      {"empty file", {}, {}},
      {"comments and blank lines only",
       {"# Jubilot-Log", "",
        "   # einger\x81"
        "ckt",
        "\t "},
       {}},
      {"standard layout",
       {"Hans Muster@2:240/5, Hochzeitstag,                               24.12.1998"},
       {{"Hans Muster@2:240/5", "HOCHZEITSTAG", date(1998, 12, 24)}}},
      {"marks kept, umlauts upper-cased",
       {"!anna@box, Gl\x81"
        "ckwunsch, 01.02.2003",
        "*Zahnarzt, termin, 3.4.2005"},
       {{"!anna@box",
         "GL\x9A"
         "CKWUNSCH",
         date(2003, 2, 1)},
        {"*Zahnarzt", "TERMIN", date(2005, 4, 3)}}},
      {"blanks and tabs around the fields",
       {"\t bert@box ,\tGeb ,  05.06.2007 \t"},
       {{"bert@box", "GEB", date(2007, 6, 5)}}},
      {"a record going on over the next significant line",
       {"carl@box,", "# dazwischen", "", "Namenstag, 07.08.2009"},
       {{"carl@box", "NAMENSTAG", date(2009, 8, 7)}}},
      {"the date on the next line",
       {"dora@box, Geb,", "09.10.2011"},
       {{"dora@box", "GEB", date(2011, 10, 9)}}},
      {"a date without a year",
       {"emil@box, Geb, 24.12."},
       {{"emil@box", "GEB", packDate(NO_YEAR, 12, 24)}}},
      {"a two-digit year", {"fritz@box, Geb, 1.2.95"}, {{"fritz@box", "GEB", date(1995, 2, 1)}}},
      {"comments and blank lines between and after the entries",
       {"# Kopf", "a@b, x, 01.01.2020", "", "  # c", "d@e, y, 02.01.2020", "", "# Ende"},
       {{"a@b", "X", date(2020, 1, 1)}, {"d@e", "Y", date(2020, 1, 2)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    readLogOf(c.lines, InsertMode::AtEnd);
    EXPECT_EQ(rowsOf(logEntries), c.rows);
    // Comments, blank lines and continuation lines count too: the record spread from "carl@box,"
    // to "Namenstag, 07.08.2009" is one entry, but leaves the line number at 4.
    EXPECT_EQ(runState.lineNumber, c.lines.size());

    // AtFront puts a new entry at the head of the table, so the same file must give the rows in
    // reverse.
    readLogOf(c.lines, InsertMode::AtFront);
    const std::vector<Row> reversed(c.rows.rbegin(), c.rows.rend());
    EXPECT_EQ(rowsOf(logEntries), reversed);
  }
}

TEST_F(LogReader, SyntaxErrorsStopWithTheLineAndExitCode4) {
  struct Case {
    const char* what;
    std::vector<Text> lines;
    std::string block;  // the error block before the message
  };
  const Case cases[] = {
      {"no third field",
       {"Hans@box, Hochzeitstag"},
       "Fehler in Zeile 1:\nHans@box, Hochzeitstag\n\n"},
      {"no comma at all", {"# Kopf", "", "  Hans@box  "}, "Fehler in Zeile 3:\nHans@box\n\n"},
      {"semicolons instead of commas",
       {"a; b; 01.01.2024"},
       "Fehler in Zeile 1:\na; b; 01.01.2024\n\n"},
      {"a # after the date",
       {"a, b, 01.01.2024 # x"},
       "Fehler in Zeile 1:\na, b, 01.01.2024 # x\n\n"},
      {"a bad line between good ones",
       {"a, b, 01.01.2024", "Hans@box, Hochzeitstag", "c, d, 02.01.2024"},
       "Fehler in Zeile 2:\nHans@box, Hochzeitstag\n\n"},
      {"a record cut off at the end of the file",
       {"Hans@box,", "# Kommentar", ""},
       "Fehler in Zeile 3:\n\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeLog(c.lines);
    freeLogEntries();
    ScriptedConsole console;
    EXPECT_EQ(stopCode([] { readLog(InsertMode::AtFront); }), 4);
    // The reader's block comes first, then the sentence with the path; dir_.path() already ends in
    // its separator, so the file name is appended directly.
    EXPECT_EQ(console.output(), c.block + "Fehler in " + dir_.path() + "JUBILOT.LOG.\n");
  }
}

TEST_F(LogReader, ReadLogNamesTheLogOfTheProgramDirectoryInItsMessage) {
  dir_.write("JUBILOT.LOG", "a@b, x, 01.01.2020\r\nHans@box, Hochzeitstag\r\n");
  ScriptedConsole console;
  EXPECT_EQ(stopCode([] { readLog(InsertMode::AtFront); }), 4);
  EXPECT_EQ(console.output(), "Fehler in Zeile 2:\nHans@box, Hochzeitstag\n\nFehler in " +
                                  dir_.path() + "JUBILOT.LOG.\n");
}

// The file is found although its name is written "Jubilot.Log". The preset 9 shows that counting
// starts anew: two entries, a comment and a blank line make 4, and the last line counts although
// it has no line end.
TEST_F(LogReader, ReadLogReadsTheFileInEitherOrderWhateverTheCaseOfItsName) {
  dir_.write("Jubilot.Log", "# Log\r\nanna@box, Geb, 01.03.2024\r\n\r\nbert@box, Tag, 02.03.2024");
  runState.lineNumber = 9;
  ASSERT_TRUE(readLog(InsertMode::AtFront));
  EXPECT_EQ(rowsOf(logEntries), (std::vector<Row>{{"bert@box", "TAG", date(2024, 3, 2)},
                                                  {"anna@box", "GEB", date(2024, 3, 1)}}));
  EXPECT_EQ(runState.lineNumber, 4u);
  freeLogEntries();
  ASSERT_TRUE(readLog(InsertMode::AtEnd));
  EXPECT_EQ(rowsOf(logEntries), (std::vector<Row>{{"anna@box", "GEB", date(2024, 3, 1)},
                                                  {"bert@box", "TAG", date(2024, 3, 2)}}));
}

// The table holds an entry beforehand, because an empty one could not tell "left alone" from
// "cleared". The line number still drops from 5 to 0, since it is reset before the file is looked
// for, and the failed reading must not create the file.
TEST_F(LogReader, AMissingLogGivesFalseAndLeavesTheTableAlone) {
  insertLogEntry(logEntries, newLogEntry("x@y", "GEB", date(2024, 1, 1)), InsertMode::AtEnd);
  runState.lineNumber = 5;
  EXPECT_FALSE(readLog(InsertMode::AtFront));
  EXPECT_EQ(rowsOf(logEntries), (std::vector<Row>{{"x@y", "GEB", date(2024, 1, 1)}}));
  EXPECT_EQ(runState.lineNumber, 0u);
  EXPECT_FALSE(dir_.exists("JUBILOT.LOG"));
}

// An existing log without entries gives true, unlike a missing one, so callers can tell the two
// apart. The last content is a lone Ctrl-Z, which ends the text at its first byte and therefore
// reads like an empty file.
TEST_F(LogReader, ALogWithoutEntriesReadsAsAnEmptyLog) {
  for (const char* content :
       {"", "\r\n\r\n", "# nur Kommentar\r\n\r\n   # noch einer\r\n", "\x1A"}) {
    SCOPED_TRACE(content);
    freeLogEntries();
    dir_.write("JUBILOT.LOG", content);
    ScriptedConsole console;
    EXPECT_TRUE(readLog(InsertMode::AtEnd));
    EXPECT_TRUE(logEntries.empty());
    EXPECT_EQ(console.output(), "");
  }
}

// What the reader leaves behind for the messages of later readers: the
// count of physical lines and the last one taken, trimmed; and the entries,
// for files whose lines take every path through the reader.
TEST_F(LogReader, ReadLogLeavesTheLineCountAndTheLastLineTakenAsTheLineReaderDoes) {
  // The length is chosen for the limit of 255 bytes per line: 250 letters and ", x, " fill it
  // exactly, so the date of that line is lost and the trimmed rest ends in a comma. The record
  // then takes its date from the next line, where ", y, 02.01.2020" is read as 2 January 2020. In
  // the case cut in its date, 7 bytes and 248 blanks reach the same limit.
  const std::string longName(250, 'n');
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<Row> rows;
    std::size_t lineNumber;
    std::string lastLine;
  };
  const Case cases[] = {
      {"a comment last",
       "a@b, x, 01.01.2020\r\n  # Ende \r\n",
       {{"a@b", "X", date(2020, 1, 1)}},
       2,
       "# Ende"},
      {"a blank line last",
       "a@b, x, 01.01.2020\r\n \t\r\n",
       {{"a@b", "X", date(2020, 1, 1)}},
       2,
       ""},
      {"an entry last, with blanks and tabs",
       "# Kopf\n\t a@b ,\tx ,  01.01.2020 \t\n",
       {{"a@b", "X", date(2020, 1, 1)}},
       2,
       "a@b ,\tx ,  01.01.2020"},
      {"records going on over later lines between plain ones",
       "a@b, x, 01.01.2020\r\nc@d,\r\n\r\n# z\r\ny, 02.01.2020\r\ne@f, w,\r\n03.01.2020\r\n"
       "g@h, v, 04.01.2020\r\n",
       {{"a@b", "X", date(2020, 1, 1)},
        {"c@d", "Y", date(2020, 1, 2)},
        {"e@f", "W", date(2020, 1, 3)},
        {"g@h", "V", date(2020, 1, 4)}},
       8,
       "g@h, v, 04.01.2020"},
      {"an empty name, an empty occasion",
       ", x, 01.01.2020\r\na@b, , 02.01.2020\r\n",
       {{"", "X", date(2020, 1, 1)}, {"a@b", "", date(2020, 1, 2)}},
       2,
       "a@b, , 02.01.2020"},
      {"a line cut at 255 bytes goes on over the next",
       longName + ", x, 01.01.2020\r\n, y, 02.01.2020\r\n",
       {{longName, "X", date(2020, 1, 2)}},
       2,
       ", y, 02.01.2020"},
      {"a line cut in its date",
       "a@b, x," + std::string(248, ' ') + "01.01.2020\r\n",
       {{"a@b", "X", date(NO_YEAR, 0, 15)}},
       1,
       "a@b, x,"},
      {"a lone CR inside a line and one at the end",
       "a@b, x\ry, 01.01.2020\r",
       {{"a@b", "X\rY", date(2020, 1, 1)}},
       1,
       "a@b, x\ry, 01.01.2020"},
      {"nothing after a Ctrl-Z",
       "a@b, x, 01.01.2020\r\n\x1A"
       "c@d, y, 02.01.2020\r\n",
       {{"a@b", "X", date(2020, 1, 1)}},
       1,
       "a@b, x, 01.01.2020"},
      {"LF line ends and no final one",
       "a@b, x, 01.01.2020\nc@d, y, 02.01.2020",
       {{"a@b", "X", date(2020, 1, 1)}, {"c@d", "Y", date(2020, 1, 2)}},
       2,
       "c@d, y, 02.01.2020"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    freeLogEntries();
    // A reader that forgot to store the last line would leave "vorher" here; without the preset,
    // the case that expects an empty text could pass by accident.
    runState.lastLineText = "vorher";
    dir_.write("JUBILOT.LOG", c.bytes);
    ASSERT_TRUE(readLog(InsertMode::AtEnd));
    EXPECT_EQ(rowsOf(logEntries), c.rows);
    EXPECT_EQ(runState.lineNumber, c.lineNumber);
    EXPECT_EQ(runState.lastLineText.str(), c.lastLine);
  }
}

// The last line read is the line reader's when the log ends in a record
// that goes on over the next line, also after lines that each hold a
// whole record.
TEST_F(LogReader, ALogEndingInARecordOverTwoLinesKeepsItsLastLine) {
  const std::string endings[] = {"", "\r\n", "\r\n# Ende\r\n"};
  for (const std::string& ending : endings) {
    SCOPED_TRACE(ending);
    freeLogEntries();
    dir_.write("JUBILOT.LOG", "a@b, x, 01.01.2020\r\nc@d, y,\r\n  02.01.2020 " + ending);
    ASSERT_TRUE(readLog(InsertMode::AtEnd));
    EXPECT_EQ(rowsOf(logEntries),
              (std::vector<Row>{{"a@b", "X", date(2020, 1, 1)}, {"c@d", "Y", date(2020, 1, 2)}}));
    EXPECT_EQ(runState.lineNumber, ending.size() > 2 ? 4u : 3u);
    EXPECT_EQ(runState.lastLineText.str(), ending.size() > 2 ? "# Ende" : "02.01.2020");
  }
}

// A line that holds a whole record is split straight from the line; the
// same record with its name alone on the line before goes through the
// field reader. Both must give the same entries, whatever blanks, tabs and
// marks the fields hold.
TEST_F(LogReader, AWholeRecordOnItsLineReadsAsTheFieldReaderReadsIt) {
  // The fixed seed lets a failure come back on the next run with the same standard library; the
  // distributions may draw other values under another one.
  std::mt19937 random(19961224);
  const auto pick = [&](std::string_view from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
  };
  const auto count = [&](int high) { return std::uniform_int_distribution<int>(0, high)(random); };
  const auto blanks = [&] {
    std::string run;
    for (int i = count(12); i > 0; --i) {
      run += pick("     \t");
    }
    return run;
  };
  // Something other than blanks, with no comma and no line end.
  const auto field = [&](std::string_view letters) {
    std::string text = blanks();
    text += pick(letters);
    // Up to six more letters follow, and about one in four of them has a run of blanks behind it,
    // so blanks also occur inside a field, where trimming must leave them alone.
    for (int i = count(6); i > 0; --i) {
      text += pick(letters);
      text += count(3) == 0 ? blanks() : "";
    }
    return text + blanks();
  };
  std::string whole;
  std::string split;
  for (int i = 0; i < 400; ++i) {
    // Neither may begin as a comment: the name leads the line of a whole
    // record, the occasion the second line of a split one.
    std::string name = count(9) == 0 ? blanks() : field("aB!*@.#\x84 ");
    std::string occasion = field("gEb#!\x81 \t");
    for (std::string* text : {&name, &occasion}) {
      // A leading "x" is enough to stop the line from being a comment. The change is made before
      // the text goes into both files, so the two still hold the same records.
      if (trimmedView(*text).starts_with("#")) {
        text->insert(0, "x");
      }
    }
    // The date is a random mix of digits and separators, mostly no real day. That does not matter,
    // because the two readings are compared with each other and not with a calendar; the blanks in
    // front imitate the padding of the standard layout.
    const std::string date =
        std::string(static_cast<std::size_t>(count(70)), ' ') + field("0123456789.-/");
    whole += name + "," + occasion + "," + date + "\r\n";
    split += name + ",\r\n" + occasion + "," + date + "\r\n";
    if (count(9) == 0) {
      whole += "# Kommentar\r\n\r\n";
      split += "# Kommentar\r\n\r\n";
    }
  }
  // The split layout is read first and serves as the reference. The count of 400 guards it: a
  // record lost as a comment or merged with its neighbour would otherwise be missing from both
  // sides unnoticed. The table must be freed before the second reading, which would add to it.
  dir_.write("JUBILOT.LOG", split);
  ASSERT_TRUE(readLog(InsertMode::AtEnd));
  const std::vector<Row> expected = rowsOf(logEntries);
  ASSERT_EQ(expected.size(), 400u);
  freeLogEntries();
  dir_.write("JUBILOT.LOG", whole);
  ASSERT_TRUE(readLog(InsertMode::AtEnd));
  EXPECT_EQ(rowsOf(logEntries), expected);
}

// Occasions that repeat the one before exactly, or in other letters or with
// other blanks, are each read as their own line has them.
TEST_F(LogReader, RepeatedOccasionsAreEachReadFromTheirLine) {
  // Neighbours are equal, differ in case, or differ in blanks, which is where a reader that reuses
  // the previous occasion could go wrong. The literals are split after \x81 and \x9a because a
  // following "b" or "B" would be taken as a further hex digit.
  const char* occasions[] = {"Geb", "Geb", "GEB", " geb  ", "geb", "Hochzeit", "Geb", "Geb",
                             "ge\x81" "b", "GE\x9a" "B", "ge\x81" "b"};
  std::string bytes;
  std::vector<Row> expected;
  unsigned day = 1;
  for (const char* occasion : occasions) {
    bytes += "a@b," + std::string(occasion) + ", 0" + std::to_string(day) + ".01.2020\r\n";
    expected.push_back({"a@b", upperCopy(trimmedView(occasion)).str(), date(2020, 1, day)});
    // The day runs from 1 to 9 and starts over, since the line puts a fixed "0" in front of it.
    // The eleven occasions thus get the days 1 to 9, 1 and 2, and neighbouring rows differ in date
    // even where their occasions agree.
    day = day % 9 + 1;
  }
  dir_.write("JUBILOT.LOG", bytes);
  ASSERT_TRUE(readLog(InsertMode::AtEnd));
  EXPECT_EQ(rowsOf(logEntries), expected);
}

TEST_F(LogReader, AnErrorAfterManyGoodLinesNamesItsLine) {
  std::string bytes;
  for (int i = 0; i < 1000; ++i) {
    bytes += "a" + std::to_string(i) + "@b, x, 01.01.2020\r\n";
  }
  struct Case {
    const char* what;
    std::string tail;
    std::string block;
  };
  // The thousand good lines put the first line of a tail at 1001. The record cut off after "c@d,"
  // is reported at 1002, because the search for its rest takes the comment before it meets the end
  // of the file.
  const Case cases[] = {
      {"a line without its commas", "\t Hans@box, Hochzeitstag \r\nc@d, y, 02.01.2020\r\n",
       "Fehler in Zeile 1001:\nHans@box, Hochzeitstag\n\n"},
      {"a # after the date", "c@d, y, 02.01.2020 #\r\n",
       "Fehler in Zeile 1001:\nc@d, y, 02.01.2020 #\n\n"},
      {"a record cut off at the end", "c@d,\r\n# Ende\r\n", "Fehler in Zeile 1002:\n# Ende\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    freeLogEntries();
    dir_.write("JUBILOT.LOG", bytes + c.tail);
    ScriptedConsole console;
    EXPECT_EQ(stopCode([] { readLog(InsertMode::AtFront); }), 4);
    EXPECT_EQ(console.output(), c.block + "Fehler in " + dir_.path() + "JUBILOT.LOG.\n");
  }
}
}  // namespace
}  // namespace jubilot
