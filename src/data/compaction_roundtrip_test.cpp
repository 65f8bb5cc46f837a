// The compacted DAT file reads back to exactly the tables it was written
// from, whatever the file: checked on random DAT files, and on the files
// that broke it once.
//
// Each file is read as a /C run reads it (sorted, redundancies removed),
// compacted, and the compacted bytes read again with the same settings: the
// servers, addresses, aliases, dates (origin, next occurrence, lead days,
// days since, macro text), text macros and the log holding time must be
// the same, in the same order, and compacting again must give the same
// bytes. A file the reader refuses is skipped; the compaction may refuse
// only a record that no line can hold.
//
// JUBILOT_ROUNDTRIP_FILES sets the number of random files (default 5000).

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/calendar.h"
#include "data/compaction.h"
#include "data/dat_file.h"
#include "data/redundancy.h"
#include "data/tables.h"
#include "platform/memory_files.h"
#include "platform/reading.h"
#include "platform/stop.h"
#include "platform/system.h"
#include "state/settings.h"
#include "tests/support/dat_tables.h"
#include "tests/support/fresh_run.h"
#include "tests/support/scripted_console.h"

namespace jubilot {
namespace {

using testing::datTablesText;
using testing::holdsATooLongRecord;
using testing::ScriptedConsole;

constexpr std::string_view PROGRAM_DIR = "/roundtrip/";
constexpr std::string_view DAT_PATH = "/roundtrip/JUBILOT.DAT";

enum class Outcome { Refused, TooLong, RoundTrip };

// Reads the file as a /C run does; the tables stay.
bool readAsCompactionDoes(const std::string& bytes, const Settings& start) {
  freeAllTables();
  settings = start;
  platform::stopServingFromMemory();
  platform::serveFromMemory(DAT_PATH, bytes);
  return testing::readAsCompactionDoes();
}

std::string compactedContent() {
  return testing::compactedContentOf(DAT_PATH);
}

// Checks the round trip of one DAT file.
Outcome checkRoundTrip(const std::string& bytes, const Settings& start) {
  ScriptedConsole console;
  if (!readAsCompactionDoes(bytes, start)) {
    return Outcome::Refused;
  }
  const std::string before = datTablesText();
  std::string content;
  try {
    content = compactedContent();
  } catch (const platform::RunStopped& stopped) {
    EXPECT_EQ(stopped.exitCode, 4);
    EXPECT_TRUE(holdsATooLongRecord()) << console.output();
    return Outcome::TooLong;
  }
  EXPECT_FALSE(holdsATooLongRecord());
  std::size_t lineStart = 0;
  for (std::size_t end = content.find("\r\n"); end != std::string::npos;
       end = content.find("\r\n", lineStart)) {
    EXPECT_LE(end - lineStart, 255u) << content.substr(lineStart, end - lineStart);
    lineStart = end + 2;
  }
  if (!readAsCompactionDoes(content, start)) {
    ADD_FAILURE() << "the compacted file is refused:\n" << console.output() << "\n" << content;
    return Outcome::RoundTrip;
  }
  EXPECT_EQ(datTablesText(), before) << content;
  EXPECT_EQ(compactedContent(), content);
  return Outcome::RoundTrip;
}

// Random DAT files: servers, addresses, aliases and dates of every form the
// reader takes, text macros defined anywhere and used in every field,
// comments and blank lines between and inside records, records that go on
// over the next line, kind words of any case, names that differ only in
// case or spelling, fields and lines near and past 255 bytes, and now and
// then a fault.
class DatFileMaker {
 public:
  explicit DatFileMaker(std::uint32_t seed) : random_(seed) {}

  std::string file() {
    lineEnd_ = chance(70) ? "\r\n" : "\n";
    lines_.clear();
    for (int i = below(3); i > 0; --i) {
      filler();
    }
    for (int i = below(3); i > 0; --i) {
      macro();
    }
    for (int s = below(5); s > 0; --s) {
      server();
      for (int a = below(4); a > 0; --a) {
        address();
        for (int d = below(4); d > 0; --d) {
          date();
        }
      }
    }
    if (chance(30)) {
      macro();
    }
    std::string bytes;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      bytes += lines_[i];
      if (i + 1 < lines_.size() || chance(80)) {
        bytes += lineEnd_;
      }
    }
    if (chance(3)) {
      bytes += '\x1A';
    }
    return bytes;
  }

  // Settings of a /C run: sorted, the direction and the last-name order at
  // random, a reference day and a log holding time.
  Settings settingsOfRun() {
    resetSettings();
    static const DateValue DAYS[] = {makeDate(2026, 12, 21), makeDate(2028, 2, 29),
                                     makeDate(2027, 2, 28), makeDate(2026, 1, 1),
                                     makeDate(2026, 12, 31)};
    settings.programDir = std::string(PROGRAM_DIR);
    settings.today = pick(DAYS);
    settings.sort = true;
    settings.compact = true;
    settings.quiet = chance(80);
    settings.sortInverse = chance(50);
    settings.sortLastName = chance(50);
    settings.logKeepDays = static_cast<std::uint16_t>(chance(50) ? 0 : below(40));
    return settings;
  }

 private:
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  bool chance(int percent) { return below(100) < percent; }
  template <class T, std::size_t N>
  const T& pick(const T (&items)[N]) {
    return items[below(static_cast<int>(N))];
  }

  // The letter case changed at random, umlauts included.
  std::string anyCase(std::string text) {
    if (chance(50)) {
      return text;
    }
    for (char& c : text) {
      const bool upper = chance(50);
      if (c >= 'a' && c <= 'z' && upper) {
        c = static_cast<char>(c - 'a' + 'A');
      } else if (c >= 'A' && c <= 'Z' && !upper) {
        c = static_cast<char>(c - 'A' + 'a');
      } else if (c == '\x81' && upper) {
        c = '\x9A';
      } else if (c == '\x84' && upper) {
        c = '\x8E';
      } else if (c == '\x94' && upper) {
        c = '\x99';
      }
    }
    return text;
  }

  std::string blanks() {
    static const char* const BLANKS[] = {"", "", "", " ", "  ", "\t", " \t "};
    return pick(BLANKS);
  }

  // Names that begin one another, and "$DAT", whose values are dates.
  std::string macroName() {
    static const char* const NAMES[] = {"$A", "$AB", "$B", "$1", "$ORT", "$O", "$X$", "$DAT"};
    if (chance(3)) {
      return "$" + std::string(static_cast<std::size_t>(245 + below(12)), 'N');
    }
    return pick(NAMES);
  }

  // A macro name where a text may name one: mostly in upper case, as the
  // reader matches it, sometimes in lower case, which it leaves alone.
  std::string maybeMacro(int percent) {
    if (!chance(percent)) {
      return "";
    }
    std::string name = macroName();
    return chance(85) ? name : anyCase(name);
  }

  // A word of the pool in any case, maybe with a macro name in it.
  template <std::size_t N>
  std::string field(const char* const (&pool)[N]) {
    std::string text = anyCase(pick(pool));
    const std::string named = maybeMacro(8);
    if (!named.empty()) {
      text.insert(static_cast<std::size_t>(below(static_cast<int>(text.size()) + 1)), named);
    }
    return text;
  }

  // Letters that make `line`, with `more` bytes after them, a line of about
  // 255 bytes, now and then; else nothing.
  std::string padding(std::size_t line, std::size_t more) {
    if (!chance(6)) {
      return "";
    }
    const std::size_t target = static_cast<std::size_t>(chance(90) ? 244 + below(12) : 256);
    std::string letters;
    while (line + letters.size() + more < target) {
      letters += static_cast<char>('a' + below(26));
    }
    return letters;
  }

  std::string colon() { return blanks() + ":" + blanks(); }

  void add(std::string line) {
    lines_.push_back(std::move(line));
    if (chance(5)) {
      filler();
    }
  }

  void filler() {
    static const char* const FILLERS[] = {
        "", "   ", "\t", "# Kommentar", "  # einger\x81\x63kt  ", "#", "#D:X,1.1.,1", "#M:$A=nie"};
    if (chance(10)) {
      lines_.push_back("#" + std::string(static_cast<std::size_t>(250 + below(20)), 'k'));
    } else {
      lines_.push_back(pick(FILLERS));
    }
  }

  void macro() {
    static const char* const KINDS[] = {"M", "m", "MAKRO", "Makro"};
    static const char* const VALUES[] = {
        "Hans", "Berlin",         "ZBOX", "x$A", "$AB", "a,b", "2:240/5",
        "*",    "Gr\x81\xE1\x65", "$B$B", "=",   "$1:", "$DAT"};
    static const char* const DATES[] = {"24.12.", "1.2.1970", "&OSTERN+1", "&TERMIN(1.2.2027)",
                                        "&tage(*3;1.1.2026)"};
    std::string name = chance(90) ? macroName() : anyCase(macroName());
    std::string value = name == "$DAT" ? pick(DATES) : pick(VALUES);
    dateMacroDefined_ = dateMacroDefined_ || name == "$DAT";
    if (chance(12)) {
      value = std::string(static_cast<std::size_t>(240 + below(20)), 'v');
    }
    if (chance(1)) {
      value.clear();  // a fault
    }
    const std::string head = blanks() + pick(KINDS) + colon();
    const std::string equals = blanks() + "=" + blanks();
    switch (below(4)) {
      case 0: add(head + name + equals + value); break;
      case 1:
        add(head);
        add(name + equals + value);
        break;
      case 2:
        add(head + name + equals);
        add(value);
        break;
      default:
        add(head);
        add(name + "=");
        add(value);
    }
  }

  void server() {
    static const char* const KINDS[] = {"S", "s", "SERVER", "Server", "server"};
    static const char* const NAMES[] = {"ZBOX", "zbox",     "M\x81ller", "MUELLER", "2:240/5",
                                        "",     "Box Eins", "FIDOBOX",   "$ORT"};
    std::string line = blanks() + pick(KINDS) + colon() + field(NAMES);
    line += padding(line.size(), 0);
    if (chance(1)) {
      line += "#";  // a fault
    }
    add(line + blanks());
  }

  void address() {
    static const char* const KINDS[] = {"A", "a", "ADRESSE", "Adresse"};
    static const char* const ADDRESSES[] = {"Hans Meier@2:240/5",
                                            "hans meier@2:240/5",
                                            "Anna Meier@ZBOX",
                                            "anna@example.com",
                                            "*Termine",
                                            "M\x81ller@x",
                                            "MUELLER@x",
                                            "Kasse",
                                            "AB",
                                            "A",
                                            "Hans Peter Meier@1:2/3"};
    static const char* const ALIASES[] = {"",  "",          "Hansi", "hansi",         "BC",
                                          "C", "Eva, Frau", "x#y",   "Gr\x81\xE1\x65"};
    std::string line = blanks() + pick(KINDS) + colon() + field(ADDRESSES);
    std::string alias = field(ALIASES);
    if (!alias.empty() || chance(10)) {
      alias = blanks() + "," + blanks() + alias;
    }
    line += padding(line.size(), alias.size());
    add(line + alias);
  }

  std::string dateText() {
    static const char* const PLAIN[] = {
        "24.12.1980", "24.12.",     "1.1.50",     "24-12-1980", "24/12/1980", "241295",
        "29.02.1980", "28.02.",     "31.12.2026", "1.1.2030",   "21.12.2026", "3.4.1950",
        "31.12.2199", "01.01.1700", "1.1.0050",   "010203",     "29.2.2028"};
    static const char* const MACROS[] = {"&TERMIN(10.03.2027)",
                                         "&termin(10.03.2028)",
                                         "&TERMIN(1.1.2020)",
                                         "&TAGE(*14;2.1.2026)",
                                         "&TAGE(*7;2.1.2026)",
                                         "&tage(30;1.12.2026)",
                                         "&OSTERN+49",
                                         "&ostern-2",
                                         "&OSTERN",
                                         "&2SO5",
                                         "&4DO11",
                                         "&1MO1",
                                         "&0SA2+3",
                                         "&3FR1",
                                         "&TAGE(*1000;29.02.2024)",
                                         "&TERMIN(29.02.2028)",
                                         "&1MO2-40",
                                         "&TAGE(*1;1.1.1900)",
                                         "&3FR1",
                                         "$DAT"};
    static const char* const FAULTY[] = {"30.02.1980",      "1.1",        "x1.1.1980", "&5FR2",
                                         "&1MO2-400",       "29.02.",     "1.1.0500",  "01.01.1000",
                                         "&TERMIN(24.12.)", "&TAGE(1;2)", "",          "&MO1"};
    if (chance(2)) {
      return pick(FAULTY);
    }
    if (chance(60)) {
      return pick(PLAIN);
    }
    const std::string macro = pick(MACROS);
    return macro == "$DAT" && !dateMacroDefined_ ? "&OSTERN" : anyCase(macro);
  }

  void date() {
    static const char* const KINDS[] = {"D", "d", "DATUM", "Datum"};
    static const char* const OCCASIONS[] = {"GEBURTSTAG", "Geburtstag", "HOCHZEIT", "TERMIN",
                                            "NAMENSTAG",  "Fest",       "GEB#1",    "a:b"};
    static const char* const LEADS[] = {"0", "1", "3", "7", "14", "365", "-1", "65535", "007"};
    std::string head = blanks() + pick(KINDS) + colon() + field(OCCASIONS);
    const std::string date = blanks() + dateText() + blanks() + ",";
    std::string lead = blanks() + pick(LEADS) + blanks();
    if (chance(1)) {
      lead += chance(50) ? "# Kommentar" : "x";  // a fault
    }
    const int form = below(6);
    switch (form) {
      case 0:
        head += padding(head.size(), 1) + blanks() + ",";
        add(head);
        add(date + lead);
        break;
      case 1:
        head += padding(head.size(), 1 + date.size()) + blanks() + ",";
        add(head + date);
        add(lead);
        break;
      case 2:
        head += padding(head.size(), 1) + blanks() + ",";
        add(head);
        add(date);
        add(lead);
        break;
      default:
        head += padding(head.size(), 1 + date.size() + lead.size()) + blanks() + ",";
        add(head + date + lead);
    }
  }

  std::mt19937 random_;
  bool dateMacroDefined_ = false;
  std::string lineEnd_;
  std::vector<std::string> lines_;
};

class CompactionRoundTrip : public testing::FreshRunTest {
 protected:
  void TearDown() override {
    platform::stopServingFromMemory();
    FreshRunTest::TearDown();
  }
};

std::size_t fileCount() {
  const auto count = platform::environmentVariable("JUBILOT_ROUNDTRIP_FILES");
  return count ? std::stoul(*count) : 5000;
}

TEST_F(CompactionRoundTrip, RandomFilesReadBackToTheSameTables) {
  const std::size_t files = fileCount();
  std::size_t read = 0;
  std::size_t tooLong = 0;
  for (std::size_t i = 0; i < files; ++i) {
    DatFileMaker maker(static_cast<std::uint32_t>(i));
    const std::string bytes = maker.file();
    const Settings start = maker.settingsOfRun();
    const Outcome outcome = checkRoundTrip(bytes, start);
    read += outcome != Outcome::Refused ? 1 : 0;
    tooLong += outcome == Outcome::TooLong ? 1 : 0;
    if (HasFailure()) {
      ADD_FAILURE() << "file " << i << ":\n" << bytes;
      break;
    }
  }
  // The files are made so that most of them are read, and some hold a
  // record too long for /C.
  EXPECT_GT(read, files / 2);
  EXPECT_GT(tooLong, 0u);
  RecordProperty("files", std::to_string(files));
  RecordProperty("read", std::to_string(read));
  RecordProperty("tooLong", std::to_string(tooLong));
}

}  // namespace
}  // namespace jubilot
