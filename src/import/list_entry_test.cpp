/*
 * Runs readListEntry over tables of sample lines, one table for each list kind, and one line for
 * FreeText. The lines come from the builders in tests/support/list_lines.h, padded to the columns
 * of their list. checkListCases first checks a line's length and then its result, which entryOf
 * turns into an Entry that GoogleTest can compare and print. The cases pair the lengths at both
 * ends of a range with the lengths just outside it, where no entry may come back.
 */
#include "import/list_entry.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "calendar/date_format.h"
#include "tests/support/list_lines.h"

namespace jubilot {
namespace {

using testing::flirty;
using testing::kaliDash;
using testing::kaliDotted;
using testing::pad;

// A fixed day for the run keeps the results the same whenever the tests run. The century of a
// two-digit year is settled against it: "1.3.60" is expected as 01.03.1960.
const DateValue TODAY = makeDate(2026, 12, 21);

// A copy of ListEntry in plain strings with a defaulted comparison, so that EXPECT_EQ can compare
// whole optionals, nullopt included. isNew defaults to false, so a case that leaves it out still
// checks that the entry is not marked new.
struct Entry {
  std::string address;
  std::string dateText;
  bool isNew = false;
  bool operator==(const Entry&) const = default;
};

// GoogleTest finds this operator through the namespace of Entry and uses it to show both sides of
// a failed comparison. isNew prints as 0 or 1.
std::ostream& operator<<(std::ostream& out, const Entry& e) {
  return out << "{" << e.address << " | " << e.dateText << " | " << e.isNew << "}";
}

std::optional<Entry> entryOf(MailKind kind, const std::string& line) {
  const std::optional<ListEntry> found = readListEntry(kind, line, TODAY);
  if (!found) {
    return std::nullopt;
  }
  return Entry{found->address.str(), found->dateText.str(), found->isNew};
}

struct ListCase {
  const char* name;
  std::string line;
  // Written by hand, not computed: a builder that pads differently then fails here, instead of
  // letting a nullopt case pass for the wrong reason.
  std::size_t length;  // the line's length, so that the case shows it
  std::optional<Entry> entry;
};

void checkListCases(MailKind kind, const std::vector<ListCase>& cases) {
  for (const ListCase& c : cases) {
    // EXPECT, not ASSERT, so one bad row does not hide the rows after it; the name in the message
    // tells them apart.
    EXPECT_EQ(c.line.size(), c.length) << c.name;
    EXPECT_EQ(entryOf(kind, c.line), c.entry) << c.name;
  }
}

// The mark in the first column decides isNew: ">" gives true, a blank or a letter gives false. An
// address that runs on into the dots without a blank costs the entry its "@" part but not the
// entry itself. 99.99.1999 passes because the text is formatted without asking the calendar.
TEST(ReadListEntry, KaliDottedLinesOfExactly77Characters) {
  // The columns are parted by blanks: a number, the date, the address and a rest. The case "a
  // column missing" drops the leading number, and the line no longer fits.
  const std::string row = "36 12.03.1960 2:2426/1120.17 (Mo)";
  checkListCases(
      MailKind::KaliDottedList,
      {
          {"a new entry", kaliDotted(">Muster Hans", row), 77,
           Entry{"Hans Muster@2:2426/1120.17", "12.03.1960", true}},
          {"an old entry", kaliDotted(" Muster Hans", row), 77,
           Entry{"Hans Muster@2:2426/1120.17", "12.03.1960", false}},
          {"the dash after the mark goes", kaliDotted(">-Muster Hans Peter", row), 77,
           Entry{"Hans Peter Muster@2:2426/1120.17", "12.03.1960", true}},
          {"a name of one word stays", kaliDotted("Cher", row), 77,
           Entry{"Cher@2:2426/1120.17", "12.03.1960", false}},
          {"a two-digit year", kaliDotted("Muster Hans", "36 1.3.60 2:240/5 x"), 77,
           Entry{"Hans Muster@2:240/5", "01.03.1960", false}},
          {"no year", kaliDotted("Muster Hans", "0 24.12. 2:240/5 x"), 77,
           Entry{"Hans Muster@2:240/5", "24.12.", false}},
          {"a date the calendar lacks is left to the import",
           kaliDotted("Muster Hans", "36 99.99.1999 2:240/5 x"), 77,
           Entry{"Hans Muster@2:240/5", "99.99.1999", false}},
          {"no blank after the address: no @ part",
           pad(pad("Muster Hans", 28) + "36 12.03.1960 2:240/5", 76, '.') + ")", 77,
           Entry{"Hans Muster", "12.03.1960", false}},
          {"76 characters", kaliDotted("Muster Hans", row).substr(1), 76, std::nullopt},
          {"78 characters", " " + kaliDotted("Muster Hans", row), 78, std::nullopt},
          {"no ) at the end", kaliDotted("Muster Hans", row, "]"), 77, std::nullopt},
          {"a column missing", kaliDotted("Muster Hans", "12.03.1960 2:2426/1120.17 (Mo)"), 77,
           std::nullopt},
          {"no name", kaliDotted(">", row), 77, std::nullopt},
          {"the date column is no number", kaliDotted("Muster Hans", "36 -- 2:240/5 x"), 77,
           std::nullopt},
      });
}

// Lines of 72 and 76 characters are read, those of 71 and 77 are not. Here an address of the wrong
// form costs the whole entry, unlike the unfinished address in the dotted list. The date needs its
// year too: "12.03." gives nothing, where the dotted list takes "24.12.".
TEST(ReadListEntry, KaliDashLinesOf72To76Characters) {
  checkListCases(
      MailKind::KaliDashList,
      {
          {"an entry", kaliDash("Muster, Hans", "2:2426/1120.17", "36", "12.03.1960"), 72,
           Entry{"Hans Muster@2:2426/1120.17", "12.03.1960"}},
          {"the star goes, trailing blanks do not count",
           kaliDash("*Muster, Hans Peter", "2:240/5", "36", "12.03.1960") + "  \t ", 76,
           Entry{"Hans Peter Muster@2:240/5", "12.03.1960"}},
          {"the longest line",
           kaliDash("Muster, Hans", "2:2426/1120.17", "36", "12.03.1960") + "1234", 76,
           Entry{"Hans Muster@2:2426/1120.17", "12.03.1960"}},
          {"a name without comma stays", kaliDash("Hans Muster", "2:240/5", "36", "12.03.1960"), 72,
           Entry{"Hans Muster@2:240/5", "12.03.1960"}},
          {"no age column: skipping finds no blank and the date stays",
           kaliDash("Muster, Hans", "2:240/5", "", "  12.03.1960"), 72,
           Entry{"Hans Muster@2:240/5", "12.03.1960"}},
          {"71 characters", kaliDash("Muster, Hans", "2:240/5", "36", "12.03.1960").substr(1), 71,
           std::nullopt},
          {"77 characters", kaliDash("Muster, Hans", "2:240/5", "36", "12.03.1960") + "12345", 77,
           std::nullopt},
          {"an address that is no FTN address",
           kaliDash("Muster, Hans", "2426.1120", "36", "12.03.1960"), 72, std::nullopt},
          {"a ZConnect address", kaliDash("Muster, Hans", "hans@box.zer", "36", "12.03.1960"), 72,
           std::nullopt},
          {"no year: the line ends in a dot",
           pad("Muster, Hans", 42) + pad("2:240/5", 20) + "36  12.03.", 72, std::nullopt},
          {"letters in the date", kaliDash("Muster, Hans", "2:240/5", "36", "12.3a.1960"), 72,
           std::nullopt},
      });
}

// The usual line has 67 characters: 55 up to the rule before the date, the rule, a blank and ten
// for the date. "1.3.1960" is two shorter and gives the minimum of 65; a name column of 39 gives
// the maximum of 70. The byte 0xB3 is the vertical rule of code page 437, and replacing the one at
// index 55 loses the entry. A ">" is removed from the name here but does not set isNew.
TEST(ReadListEntry, FlirtyLinesOf65To70Characters) {
  checkListCases(
      MailKind::FlirtyList,
      {
          {"an entry", flirty("Muster, Hans", "2:2426/1120.17", "12.03.1960"), 67,
           Entry{"Hans Muster@2:2426/1120.17", "12.03.1960"}},
          {"the > mark goes, a trailing blank does not count",
           flirty(">Muster, Hans", "2:240/5", "01.03.1960") + " ", 68,
           Entry{"Hans Muster@2:240/5", "01.03.1960"}},
          {"the star goes", flirty("*Muster, Hans", "2:240/5", "01.03.1960") + "\t", 68,
           Entry{"Hans Muster@2:240/5", "01.03.1960"}},
          {"the shortest line", flirty("Muster, Hans", "2:240/5", "1.3.1960"), 65,
           Entry{"Hans Muster@2:240/5", "01.03.1960"}},
          {"the longest line", flirty("Muster, Hans", "2:240/5", "01.03.1960", 39), 70,
           Entry{"Hans Muster@2:240/5", "01.03.1960"}},
          {"64 characters", flirty("Muster, Hans", "2:240/5", "01.3.60"), 64, std::nullopt},
          {"71 characters", flirty("Muster, Hans", "2:240/5", "01.03.1960", 40), 71, std::nullopt},
          {"no rule after the name",
           pad("Muster, Hans", 37) + pad("2:240/5", 18) + "\xB3 12.03.1960", 67, std::nullopt},
          {"no rule before the date",
           flirty("Muster, Hans", "2:240/5", "12.03.1960").replace(55, 1, " "), 67, std::nullopt},
          {"an address that is no FTN address", flirty("Muster, Hans", "2426.1120", "12.03.1960"),
           67, std::nullopt},
          {"letters in the date", flirty("Muster, Hans", "2:240/5", "12.M\x84rz.1960"), 69,
           std::nullopt},
      });
}

// The line would fit the dotted list, so this shows that the kind decides and not the look of the
// line.
TEST(ReadListEntry, FreeTextHasNoListEntries) {
  EXPECT_EQ(entryOf(MailKind::FreeText, kaliDotted("Muster Hans", "36 1.3.60 2:240/5 x")),
            std::nullopt);
}

// ---------------------------------------------------------------- free text

}  // namespace
}  // namespace jubilot
