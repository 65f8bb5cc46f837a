#include "output/log_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "data/dat_file.h"
#include "data/tables.h"
#include "output/delivery.h"
#include "platform/stop.h"
#include "state/settings.h"
#include "support/strings.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/fresh_run.h"
#include "tests/support/scoped_temp_dir.h"
#include "tests/support/scripted_console.h"

namespace jubilot {
namespace {

using testing::FileSizeLimit;
using testing::FreshRunTest;
using testing::ScopedTempDir;
using testing::ScriptedConsole;
using testing::stopCode;

DateValue date(unsigned year, unsigned month, unsigned day) {
  return makeDate(year, month, day);
}

struct Row {
  std::string name;
  std::string occasion;
  DateValue date = 0;
  bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Row& row) {
  return out << "{" << row.name << " | " << row.occasion << " | " << dayOf(row.date) << "."
             << monthOf(row.date) << "." << yearOf(row.date) << "}";
}

std::vector<Row> rowsOf(const LogTable& table) {
  std::vector<Row> rows;
  for (const LogEntry& entry : table) {
    rows.push_back(Row{entry.name.str(), entry.occasion.str(), entry.date});
  }
  return rows;
}

// A log line in the standard layout: the text before the date filled with
// blanks to 65 characters.
std::string logLine(const std::string& front, const std::string& dateText) {
  std::string line = front;
  if (line.size() < 65) {
    line.resize(65, ' ');
  }
  return line + dateText + "\r\n";
}

std::string reportText() {
  std::string text;
  for (const TextLine& line : reportLines) {
    text += "[" + line.text.str() + "]";
  }
  return text;
}

class LogFixture : public FreshRunTest {
 protected:
  void SetUp() override {
    FreshRunTest::SetUp();
    settings.programDir = dir_.path();
    settings.today = date(2024, 3, 15);
  }
  std::string log() const { return dir_.read("JUBILOT.LOG"); }
  // Writes the lines as JUBILOT.LOG, each ended by CR LF.
  void writeLog(const std::vector<Text>& lines) {
    std::string bytes;
    for (const Text& line : lines) {
      bytes += line.str() + "\r\n";
    }
    dir_.write("JUBILOT.LOG", bytes);
  }
  // Writes the lines as JUBILOT.LOG and reads them into logEntries.
  void readLogOf(const std::vector<Text>& lines, InsertMode mode) {
    writeLog(lines);
    freeLogEntries();
    ASSERT_TRUE(readLog(mode));
  }
  // Logs the line as a run does: committed by a delivery of its own.
  static void commitLogLine(std::string_view line) {
    Delivery delivery;
    delivery.commit(LoggedMail{std::nullopt, Text(line), Text()});
    delivery.close();
  }

  ScopedTempDir dir_;
};

// ---------------------------------------------------------------- reading

class LogReader : public LogFixture {};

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
    EXPECT_EQ(runState.lineNumber, c.lines.size());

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

TEST_F(LogReader, AMissingLogGivesFalseAndLeavesTheTableAlone) {
  insertLogEntry(logEntries, newLogEntry("x@y", "GEB", date(2024, 1, 1)), InsertMode::AtEnd);
  runState.lineNumber = 5;
  EXPECT_FALSE(readLog(InsertMode::AtFront));
  EXPECT_EQ(rowsOf(logEntries), (std::vector<Row>{{"x@y", "GEB", date(2024, 1, 1)}}));
  EXPECT_EQ(runState.lineNumber, 0u);
  EXPECT_FALSE(dir_.exists("JUBILOT.LOG"));
}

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
      if (trimmedView(*text).starts_with("#")) {
        text->insert(0, "x");
      }
    }
    const std::string date =
        std::string(static_cast<std::size_t>(count(70)), ' ') + field("0123456789.-/");
    whole += name + "," + occasion + "," + date + "\r\n";
    split += name + ",\r\n" + occasion + "," + date + "\r\n";
    if (count(9) == 0) {
      whole += "# Kommentar\r\n\r\n";
      split += "# Kommentar\r\n\r\n";
    }
  }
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
  const char* occasions[] = {"Geb", "Geb", "GEB", " geb  ", "geb", "Hochzeit", "Geb", "Geb",
                             "ge\x81" "b", "GE\x9a" "B", "ge\x81" "b"};
  std::string bytes;
  std::vector<Row> expected;
  unsigned day = 1;
  for (const char* occasion : occasions) {
    bytes += "a@b," + std::string(occasion) + ", 0" + std::to_string(day) + ".01.2020\r\n";
    expected.push_back({"a@b", upperCopy(trimmedView(occasion)).str(), date(2020, 1, day)});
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

// ---------------------------------------------------------------- finding

class LogFind : public LogFixture {
 protected:
  void useLog(const std::vector<Text>& lines, InsertMode mode = InsertMode::AtFront) {
    readLogOf(lines, mode);
  }
};

TEST_F(LogFind, ADateLoggedOnTheFirstDayOfItsWindowIsFoundOnTheOthers) {
  const DateValue nextDate = date(2024, 3, 20);
  settings.today = date(2024, 3, 15);  // 5 lead days: the first day of the window
  EXPECT_FALSE(readLog(InsertMode::AtFront));
  EXPECT_EQ(findLogEntry("hans@box", "Geburtstag", nextDate, 5), LogResult::NotHandled);
  commitLogLine(formatLogLine("hans@box", "Geburtstag", settings.today));

  for (unsigned day = 16; day <= 20; ++day) {
    SCOPED_TRACE(day);
    settings.today = date(2024, 3, day);
    freeLogEntries();
    ASSERT_TRUE(readLog(InsertMode::AtFront));
    EXPECT_EQ(findLogEntry("hans@box", "Geburtstag", nextDate, 5), LogResult::Handled);
  }

  settings.today = date(2025, 3, 15);
  freeLogEntries();
  ASSERT_TRUE(readLog(InsertMode::AtFront));
  EXPECT_EQ(findLogEntry("hans@box", "Geburtstag", date(2025, 3, 20), 5), LogResult::NotHandled);
}

TEST_F(LogFind, TheDateMustLieWithinTheLeadDaysOrAfterTheNextDate) {
  useLog({"hans@box, Geb, 15.03.2024"});
  struct Case {
    DateValue nextDate;
    std::uint16_t leadDays;
    LogResult result;
  };
  const Case cases[] = {
      {date(2024, 3, 20), 5, LogResult::Handled},     // exactly leadDays before
      {date(2024, 3, 21), 5, LogResult::NotHandled},  // one day more
      {date(2024, 3, 15), 0, LogResult::Handled},     // the same day
      {date(2024, 3, 16), 0, LogResult::NotHandled},
      {date(2024, 3, 1), 0, LogResult::Handled},  // logged after the next date
      {date(2023, 3, 20), 5, LogResult::Handled},
      {date(2025, 3, 15), 365, LogResult::Handled},
      {date(2025, 3, 15), 364, LogResult::NotHandled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << dayOf(c.nextDate) << "." << monthOf(c.nextDate) << "."
                                      << yearOf(c.nextDate) << " lead " << c.leadDays);
    EXPECT_EQ(findLogEntry("hans@box", "GEB", c.nextDate, c.leadDays), c.result);
  }
}

TEST_F(LogFind, TheOccasionMatchesInAnyCaseTheAddressOnlyExactly) {
  useLog({"hans@box, Hochzeitstag, 15.03.2024",
          "gl\x81"
          "ck@box, Gl\x81"
          "ckstag, 15.03.2024"});
  struct Case {
    const char* address;
    const char* occasion;
    LogResult result;
  };
  const Case cases[] = {
      {"hans@box", "Hochzeitstag", LogResult::Handled},
      {"hans@box", "HOCHZEITSTAG", LogResult::Handled},
      {"hans@box", "hOcHzEiTsTaG", LogResult::Handled},
      {"Hans@box", "Hochzeitstag", LogResult::NotHandled},
      {"HANS@BOX", "Hochzeitstag", LogResult::NotHandled},
      {"hans@box ", "Hochzeitstag", LogResult::NotHandled},
      {"hans@box", "Hochzeit", LogResult::NotHandled},
      {"gl\x81"
       "ck@box",
       "GL\x9A"
       "CKSTAG",
       LogResult::Handled},
      {"gl\x81"
       "ck@box",
       "gl\x81"
       "ckstag",
       LogResult::Handled},
      {"GL\x9A"
       "CK@BOX",
       "gl\x81"
       "ckstag",
       LogResult::NotHandled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.address) + " / " + c.occasion);
    EXPECT_EQ(findLogEntry(c.address, c.occasion, date(2024, 3, 18), 5), c.result);
  }
}

TEST_F(LogFind, TheNewestMatchingLineDecidesBetweenHandledAndHeldBack) {
  struct Case {
    const char* what;
    std::vector<Text> file;
    InsertMode mode;
    LogResult result;
  };
  const Case cases[] = {
      {"held back yesterday, sent today",
       {"!hans@box, Geb, 14.03.2024", "hans@box, Geb, 15.03.2024"},
       InsertMode::AtFront,
       LogResult::Handled},
      {"sent yesterday, held back today",
       {"hans@box, Geb, 14.03.2024", "!hans@box, Geb, 15.03.2024"},
       InsertMode::AtFront,
       LogResult::HeldBack},
      {"held back only", {"!hans@box, Geb, 14.03.2024"}, InsertMode::AtFront, LogResult::HeldBack},
      {"in file order the first line decides",
       {"!hans@box, Geb, 14.03.2024", "hans@box, Geb, 15.03.2024"},
       InsertMode::AtEnd,
       LogResult::HeldBack},
      {"a line too old does not decide",
       {"hans@box, Geb, 01.01.2024", "!hans@box, Geb, 15.03.2024"},
       InsertMode::AtEnd,
       LogResult::HeldBack},
      {"the mark only in front",
       {"hans!@box, Geb, 15.03.2024", "!!hans@box, Geb, 15.03.2024"},
       InsertMode::AtFront,
       LogResult::NotHandled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    useLog(c.file, c.mode);
    EXPECT_EQ(findLogEntry("hans@box", "Geb", date(2024, 3, 18), 5), c.result);
  }
}

TEST_F(LogFind, AnAddressBeginningWithTheMarkIsMatchedAsWritten) {
  useLog({"!!hans@box, Geb, 14.03.2024", "!hans@box, Geb, 15.03.2024"});
  EXPECT_EQ(findLogEntry("!hans@box", "Geb", date(2024, 3, 18), 5), LogResult::Handled);
  EXPECT_EQ(findLogEntry("hans@box", "Geb", date(2024, 3, 18), 5), LogResult::HeldBack);
  useLog({"!!hans@box, Geb, 15.03.2024"});
  EXPECT_EQ(findLogEntry("!hans@box", "Geb", date(2024, 3, 18), 5), LogResult::HeldBack);
  EXPECT_EQ(findLogEntry("hans@box", "Geb", date(2024, 3, 18), 5), LogResult::NotHandled);
  useLog({"!, Geb, 15.03.2024"});
  EXPECT_EQ(findLogEntry("", "Geb", date(2024, 3, 18), 5), LogResult::HeldBack);
}

TEST_F(LogFind, AMissingLogFindsNothing) {
  EXPECT_FALSE(readLog(InsertMode::AtFront));
  EXPECT_EQ(findLogEntry("hans@box", "Geb", date(2024, 3, 18), 5), LogResult::NotHandled);
}

// The walk over the table from its head, written out plainly.
LogResult walkedAnswer(const std::string& address, const std::string& occasion, DateValue nextDate,
                       std::uint16_t leadDays) {
  const Text upper = upperCopy(occasion);
  for (const LogEntry& entry : logEntries) {
    const bool recent = daysBetween(entry.date, nextDate) <= leadDays;
    if (entry.name.str() == address && entry.occasion == upper && recent) {
      return LogResult::Handled;
    }
    if (entry.name.str() == "!" + address && entry.occasion == upper && recent) {
      return LogResult::HeldBack;
    }
  }
  return LogResult::NotHandled;
}

TEST_F(LogFind, GivesTheAnswerOfTheWalkOnLargeRandomLogs) {
  const std::vector<std::string> addresses = {
      "anna@box",    "Anna@box",  "bert@2:240/5", "*Zahnarzt", "!carl@box", "dora m\x81ller@box",
      "emil@box.de", "fritz@box", "gerd@box",     "hans@box",  "",          "x"};
  const std::vector<std::string> occasions = {"Geburtstag",
                                              "GEBURTSTAG",
                                              "geburtstag",
                                              "Namenstag",
                                              "Gl\x81"
                                              "ck",
                                              "Termin"};
  std::mt19937 random(20240315);
  auto pick = [&](std::size_t count) {
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
  };
  auto between = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  const DateValue first = date(2021, 1, 1);

  for (const InsertMode mode : {InsertMode::AtFront, InsertMode::AtEnd}) {
    SCOPED_TRACE(static_cast<int>(mode));
    std::vector<Text> lines;
    for (int i = 0; i < 5000; ++i) {
      std::string name = addresses[pick(addresses.size())];
      if (between(0, 3) == 0) {
        name = "!" + name;
      }
      const DateValue logged = addDays(first, between(0, 3 * 365));
      lines.emplace_back(name + ", " + occasions[pick(occasions.size())] + ", " +
                         std::to_string(dayOf(logged)) + "." + std::to_string(monthOf(logged)) +
                         "." + std::to_string(yearOf(logged)));
      if (between(0, 20) == 0) {
        lines.emplace_back("# Kommentar");
      }
    }
    readLogOf(lines, mode);
    ASSERT_GT(logEntries.size(), 4000u);

    int counts[3] = {0, 0, 0};
    for (int q = 0; q < 4000; ++q) {
      std::string address = addresses[pick(addresses.size())];
      if (between(0, 9) == 0) {
        address = "!" + address;
      } else if (between(0, 19) == 0) {
        address = "unbekannt@box";
      }
      const std::string occasion = occasions[pick(occasions.size())];
      const DateValue nextDate = addDays(first, between(-30, 3 * 365 + 30));
      const auto leadDays =
          static_cast<std::uint16_t>(between(0, 3) == 0 ? between(0, 400) : between(0, 14));
      const LogResult expected = walkedAnswer(address, occasion, nextDate, leadDays);
      ++counts[static_cast<int>(expected)];
      ASSERT_EQ(findLogEntry(address, occasion, nextDate, leadDays), expected)
          << address << " / " << occasion << " lead " << leadDays;
    }
    // The queries reach all three answers, so the comparison means something.
    EXPECT_GT(counts[0], 100);
    EXPECT_GT(counts[1], 100);
    EXPECT_GT(counts[2], 100);
  }
}

TEST_F(LogFind, FollowsTheTableWhenItIsFreedReadAgainOrFilledDirectly) {
  dir_.write("JUBILOT.LOG",
             "anna@box, Geb, 15.03.2024\r\nbert@box, Geb, 15.03.2024\r\ncarl@box, Geb, "
             "15.03.2024\r\n");
  ASSERT_TRUE(readLog(InsertMode::AtFront));
  const DateValue next = date(2024, 3, 18);
  EXPECT_EQ(findLogEntry("bert@box", "Geb", next, 5), LogResult::Handled);

  // Read again after a change between the first and the last line: the
  // table has the same size and the same ends, the index must not be reused.
  dir_.write("JUBILOT.LOG",
             "anna@box, Geb, 15.03.2024\r\n!bert@box, Geb, 15.03.2024\r\ncarl@box, Geb, "
             "15.03.2024\r\n");
  freeLogEntries();
  ASSERT_TRUE(readLog(InsertMode::AtFront));
  EXPECT_EQ(findLogEntry("bert@box", "Geb", next, 5), LogResult::HeldBack);

  freeLogEntries();
  EXPECT_EQ(findLogEntry("bert@box", "Geb", next, 5), LogResult::NotHandled);

  dir_.write("JUBILOT.LOG",
             "anna@box, Geb, 15.03.2024\r\n!dora@box, Geb, 15.03.2024\r\ncarl@box, Geb, "
             "15.03.2024\r\n");
  ASSERT_TRUE(readLog(InsertMode::AtFront));
  EXPECT_EQ(findLogEntry("bert@box", "Geb", next, 5), LogResult::NotHandled);
  EXPECT_EQ(findLogEntry("dora@box", "Geb", next, 5), LogResult::HeldBack);

  freeLogEntries();
  insertLogEntry(logEntries, newLogEntry("emil@box", "GEB", date(2024, 3, 15)),
                 InsertMode::AtFront);
  EXPECT_EQ(findLogEntry("emil@box", "Geb", next, 5), LogResult::Handled);
  EXPECT_EQ(findLogEntry("anna@box", "Geb", next, 5), LogResult::NotHandled);

  // Emptied and filled again to the same size.
  freeLogEntries();
  insertLogEntry(logEntries, newLogEntry("fritz@box", "GEB", date(2024, 3, 15)),
                 InsertMode::AtFront);
  EXPECT_EQ(findLogEntry("emil@box", "Geb", next, 5), LogResult::NotHandled);
  EXPECT_EQ(findLogEntry("fritz@box", "Geb", next, 5), LogResult::Handled);

  insertLogEntry(logEntries, newLogEntry("!fritz@box", "GEB", date(2024, 3, 16)),
                 InsertMode::AtFront);
  EXPECT_EQ(findLogEntry("fritz@box", "Geb", next, 5), LogResult::HeldBack);
}

// ---------------------------------------------------------------- writing

class LogFormat : public LogFixture {};

TEST_F(LogFormat, PutsTheDateInColumn66UnlessTheFieldsAreLonger) {
  struct Case {
    const char* address;
    const char* occasion;
    DateValue date;
    std::string line;
  };
  const std::string address70 =
      "Hans-Joachim Mustermann-Beispielsen@2:240/5.7 via Irgendwo Fido Net@xy";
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

TEST_F(LogFormat, TheLongestEntryOfTheDatFileFillsALineThatReadsBackWhole) {
  // The DAT reader takes address and occasion of MAX_LOGGED_LENGTH bytes
  // together; a held-back mail puts a "!" in front.
  const std::string address = "!" + std::string(200, 'a');
  const std::string occasion(MAX_LOGGED_LENGTH - 200, 'o');
  const Text line = formatLogLine(address, occasion, date(2026, 12, 21));
  EXPECT_EQ(line.size(), 255u);
  EXPECT_EQ(line.str().substr(245), "21.12.2026");
  readLogOf({line}, InsertMode::AtEnd);
  ASSERT_EQ(logEntries.size(), 1u);
  EXPECT_EQ(logEntries.front().name.str(), address);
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
  EXPECT_FALSE(readLog(InsertMode::AtFront));
  commitLogLine("hans@box, Geb, 15.03.2024");
  EXPECT_EQ(log(), "hans@box, Geb, 15.03.2024\r\n");
  commitLogLine("!anna@box, Termin, 15.03.2024");
  EXPECT_EQ(log(), "hans@box, Geb, 15.03.2024\r\n!anna@box, Termin, 15.03.2024\r\n");
  EXPECT_FALSE(dir_.exists("JUBILTMP.$$$"));
  EXPECT_FALSE(dir_.exists("JUBILLOG.BAK"));
  ASSERT_TRUE(readLog(InsertMode::AtEnd));
  EXPECT_EQ(rowsOf(logEntries), (std::vector<Row>{{"hans@box", "GEB", date(2024, 3, 15)},
                                                  {"!anna@box", "TERMIN", date(2024, 3, 15)}}));
}

TEST_F(LogAppend, AppendsToTheLogWhateverTheCaseOfItsName) {
  dir_.write("jubilot.log", "# Log\r\n");
  commitLogLine("hans@box, Geb, 15.03.2024");
  EXPECT_EQ(dir_.read("jubilot.log"), "# Log\r\nhans@box, Geb, 15.03.2024\r\n");
  EXPECT_FALSE(dir_.exists("JUBILOT.LOG"));
}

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
    dir_.write("JUBILOT.LOG", c.before);
    dir_.write("JUBILLOG.BAK", "alte Sicherung\r\n");
    commitLogLine("neu@box, Geb, 15.03.2024");
    EXPECT_EQ(log(), c.after);
    EXPECT_EQ(dir_.read("JUBILLOG.BAK"), c.rewritten ? c.before : "alte Sicherung\r\n");
    EXPECT_FALSE(dir_.exists("JUBILTMP.$$$"));
    freeLogEntries();
    ASSERT_TRUE(readLog(InsertMode::AtFront));
    EXPECT_EQ(rowsOf(logEntries).front(), (Row{"neu@box", "GEB", date(2024, 3, 15)}));
  }
}

TEST_F(LogAppend, AWriteThatFailsHalfWayLeavesTheLogAsItWas) {
  const std::string before = "# Log\r\n" + logLine("hans@box, Geb, ", "14.03.2024");
  dir_.write("JUBILOT.LOG", before);
  ScriptedConsole console;
  {
    FileSizeLimit limit(before.size() + 20);
    EXPECT_EQ(stopCode([] { commitLogLine(formatLogLine("anna@box", "Geb", settings.today)); }),
              101);
  }
  EXPECT_EQ(log(), before);
  EXPECT_EQ(console.output(), "Fehler: Schreibfehler bei " + dir_.path() + "JUBILOT.LOG\n");
  ASSERT_TRUE(readLog(InsertMode::AtFront));
  EXPECT_EQ(logEntries.size(), 1u);
}

// ---------------------------------------------------------------- the cut

class LogCut : public LogFixture {
 protected:
  void SetUp() override {
    LogFixture::SetUp();
    settings.logKeepDays = 30;
  }
  // Reads the log in file order and cuts it, as the end of a run does.
  void readAndCut() {
    freeLogEntries();
    ASSERT_TRUE(readLog(InsertMode::AtEnd));
    cutLog();
  }
};

TEST_F(LogCut, RemovesOldLinesKeepsCommentsOnTopAndRewritesTheRest) {
  ASSERT_EQ(daysBetween(date(2024, 2, 13), settings.today), 31);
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
  EXPECT_EQ(dir_.read("JUBILLOG.BAK"), before);
  EXPECT_FALSE(dir_.exists("JUBILTMP.$$$"));
  EXPECT_EQ(reportText(), "[][Log-Cut: 1 Log-Eintr\x84ge gel\x94scht.]");
  EXPECT_EQ(console.output(), "\nLog-Cut: 1 Log-Eintr\x84ge gel\x94scht.\n");
}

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

TEST_F(LogCut, KeepDaysZeroKeepsEveryLine) {
  settings.logKeepDays = 0;
  dir_.write("JUBILOT.LOG", "a@b, X, 01.01.1990\r\nc@d, Y, 24.12.\r\n");
  ScriptedConsole console;
  readAndCut();
  EXPECT_EQ(log(), logLine("a@b, X, ", "01.01.1990") + logLine("c@d, Y, ", "24.12."));
  EXPECT_EQ(reportText(), "[][Log-Cut: 0 Log-Eintr\x84ge gel\x94scht.]");
}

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
    FileSizeLimit limit(100);
    EXPECT_EQ(stopCode([] { cutLog(); }), 101);
  }
  EXPECT_EQ(log(), before);
  EXPECT_FALSE(dir_.exists("JUBILTMP.$$$"));
  EXPECT_EQ(dir_.read("JUBILLOG.BAK"), "alte Sicherung\r\n");
  EXPECT_EQ(console.output(), "Fehler: Schreibfehler bei " + dir_.path() + "JUBILTMP.$$$\n");
  EXPECT_TRUE(reportLines.empty());
}

}  // namespace
}  // namespace jubilot
