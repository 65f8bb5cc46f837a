/*
 * Checks the insert, append and free operations of the tables against written-out results, and the
 * three sorted inserts also against a simple model. The first tests fill small tables record by
 * record and read them back from front to end, so one comparison covers both order and count. The
 * middle ones cover the constructors, the unsorted tables and the end of the run on
 * std::bad_alloc, which they catch as platform::RunStopped. The last test feeds the same random
 * records to the tables and to walkInsert and compares the identities left in each. Address order
 * depends on the global settings.sortLastName, so tests that need one of its values set it before
 * inserting.
 */
#include "data/tables.h"

#include <gtest/gtest.h>

#include <new>
#include <random>
#include <string>
#include <vector>

#include "platform/stop.h"
#include "state/settings.h"
#include "support/strings.h"
#include "tests/support/fresh_run.h"
#include "tests/support/scripted_console.h"
#include "tests/support/text_lines.h"

namespace jubilot {
namespace {

const InsertMode FRONT = InsertMode::AtFront;
const InsertMode END = InsertMode::AtEnd;
const InsertMode ASC = InsertMode::Ascending;
const InsertMode DESC = InsertMode::Descending;

// A date value as the tables see it: year in the upper 16 bits, then month
// and day in one byte each.
constexpr DateValue dateOf(unsigned day, unsigned month, unsigned year) {
  // The year stands highest, so comparing two values as plain numbers compares year, then month,
  // then day. 3.5.1970 gives 07B20503h: 7B2h is 1970, then 05 and 03.
  return static_cast<DateValue>((year << 16) | (month << 8) | day);
}

// Adds nothing of its own to FreshRunTest. The tests work on the global tables and settings, and
// some, such as the one that moves addresses between servers, count on `servers` being empty when
// they begin.
class TablesTest : public testing::FreshRunTest {};

// Gives the names as stored, not folded, so that records with equal keys, such as "a" and "A", can
// still be told apart in the result.
std::vector<std::string> serverNames(const ServerTable& table) {
  std::vector<std::string> names;
  for (const ServerRecord& server : table) {
    names.push_back(server.name.str());
  }
  return names;
}

// The bar marks where the alias starts: address "Anna@1" with alias "Z" reads "Anna@1|Z", while
// the address "Anna@1Z" without an alias would read "Anna@1Z|". Both have the same sort key.
std::vector<std::string> addressTexts(const AddressList& list) {
  std::vector<std::string> texts;
  for (const AddressRecord& address : list) {
    texts.push_back(address.address.str() + "|" + address.alias.str());
  }
  return texts;
}

// Covers the place of equal names in both directions. Descending, "b", "A", "a", "c" grows as b; b
// A; b a A; c b a A: "a" passes "b", stops in front of its equal "A", and "c" goes to the head.
TEST_F(TablesTest, ServersAreOrderedByFoldedName) {
  struct Case {
    const char* name;
    std::vector<const char*> inserted;
    InsertMode mode;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"equal after folding, newest first", {"b", "A", "a"}, ASC, {"a", "A", "b"}},
      {"descending", {"b", "A", "a", "c"}, DESC, {"c", "b", "a", "A"}},
      // Umlauts and sharp s fold to two letters: Ärger reads AERGER.
      {"umlaut folds to two letters",
       {"Anton", "\x8Erger", "Adam"},
       ASC,
       {"Adam", "\x8Erger", "Anton"}},
      {"lower-case umlaut and ae are equal",
       {"M\x81ller", "Mueller", "Muff"},
       ASC,
       {"Mueller", "M\x81ller", "Muff"}},
      {"sharp s is SS", {"Mast", "Ma\xE1", "Mass"}, ASC, {"Mass", "Ma\xE1", "Mast"}},
      {"empty name first", {"x", "", "a"}, ASC, {"", "a", "x"}},
      {"a prefix is less", {"Boxen", "Box", "Bo"}, ASC, {"Bo", "Box", "Boxen"}},
      {"end keeps file order", {"b", "A", "a"}, END, {"b", "A", "a"}},
      {"front reverses", {"b", "A", "a"}, FRONT, {"a", "A", "b"}},
  };
  for (const Case& c : cases) {
    ServerTable table;
    for (const char* name : c.inserted) {
      insertServer(table, newServer(name), c.mode);
    }
    EXPECT_EQ(serverNames(table), c.expected) << c.name;
  }
}

// Compares TextKey with the order of the whole texts, which it has to reproduce exactly: a
// difference would let sorting by keys give another order than comparing the texts.
TEST_F(TablesTest, TextKeysOrderAsTheirTexts) {
  using namespace std::string_literals;
  // Pairs around the 8- and 16-byte heads, with byte 0, high codes and
  // prefixes.
  const std::vector<std::string> texts = {
      "",
      "A",
      "A\0"s,
      "A\0\0"s,
      "A\0B"s,
      "AB",
      "ABCDEFGH",
      "ABCDEFGH\0"s,
      "ABCDEFGHI",
      "ABCDEFGHIJKLMNOP",
      "ABCDEFGHIJKLMNOP\0"s,
      "ABCDEFGHIJKLMNOPQ",
      "ABCDEFGHIJKLMNOPR",
      "ABCDEFGHIJKLMNOQ",
      "ABCDEFGH\x8E",
      "\x8E",
      "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF",
      "a",
  };
  // Takes all 18 x 18 ordered pairs, so "less" is checked in both directions and for a text
  // against itself, where it must be false.
  for (const std::string& a : texts) {
    for (const std::string& b : texts) {
      const Text ta(a);
      const Text tb(b);
      EXPECT_EQ(TextKey(ta) < TextKey(tb), ta < tb) << a << " / " << b;
      EXPECT_EQ(TextKey(ta) == TextKey(tb), ta == tb) << a << " / " << b;
    }
  }
}

// "A" goes to the end, "B" between two records and "D" to the head, so the three kinds of place in
// a descending list are covered.
TEST_F(TablesTest, AddressesDescendingAndNewHighestGoesFirst) {
  AddressList list;
  for (const char* key : {"C", "A", "B"}) {
    insertAddress(list, newAddress(key, ""), DESC);
  }
  EXPECT_EQ(addressTexts(list), (std::vector<std::string>{"C|", "B|", "A|"}));
  insertAddress(list, newAddress("D", ""), DESC);
  EXPECT_EQ(addressTexts(list), (std::vector<std::string>{"D|", "C|", "B|", "A|"}));
}

// The key is built from the part before the "@": last word, blank, the words before it, then the
// rest unchanged. "Hans Peter Meier@1:2/3" splits at its second blank into "Hans Peter" and
// "Meier". The blank stays even when one side is empty, hence " Anna@1:2/4" and "Meier @1:2/3".
TEST_F(TablesTest, LastNameKeyMovesTheLastWordBeforeTheAt) {
  struct Case {
    const char* address;
    bool sortLastName;
    const char* key;
  };
  const std::vector<Case> cases = {
      {"Hans Peter Meier@1:2/3", true, "Meier Hans Peter@1:2/3"},
      {"Meier@1:2/3", true, "Meier@1:2/3"},
      {"Anna Meier@1:2/4", true, "Meier Anna@1:2/4"},
      {"Bernd Adam@1:2/5", true, "Adam Bernd@1:2/5"},
      {"Anna Meier", true, "Meier Anna"},          // no "@": the whole text counts
      {"Anna Meier@x y", true, "Meier Anna@x y"},  // spaces behind the "@" do not count
      {"@Anna Meier", true, "@Anna Meier"},        // nothing before the "@"
      {"Anna @1:2/4", true, " Anna@1:2/4"},        // the last word is empty
      {" Meier@1:2/3", true, "Meier @1:2/3"},      // nothing before the space
      {"", true, ""},
      {"Anna Meier@1:2/4", false, "Anna Meier@1:2/4"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lastNameKey(c.address, c.sortLastName), Text(c.key)) << c.address;
    // The form with one argument takes the choice from the settings, so the setting has to be in
    // place before the call; both forms must give the same key.
    settings.sortLastName = c.sortLastName;
    EXPECT_EQ(lastNameKey(c.address), Text(c.key)) << c.address;
  }
}

TEST_F(TablesTest, AddressesSortByLastNameWhenAsked) {
  struct Case {
    bool sortLastName;
    InsertMode mode;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      // Keys "ADAM BERND@", "MEIER ANNA@", "MEIER@": the blank (20h) is before "@" (40h).
      {true, ASC, {"Bernd Adam@1:2/5|", "Anna Meier@1:2/4|", "Meier@1:2/3|"}},
      {false, ASC, {"Anna Meier@1:2/4|", "Bernd Adam@1:2/5|", "Meier@1:2/3|"}},
      {true, DESC, {"Meier@1:2/3|", "Anna Meier@1:2/4|", "Bernd Adam@1:2/5|"}},
  };
  for (const Case& c : cases) {
    // Set before the first insert, because the address key is formed according to this setting.
    // Changing it halfway would place later records by another key than the earlier ones.
    settings.sortLastName = c.sortLastName;
    AddressList list;
    for (const char* address : {"Meier@1:2/3", "Anna Meier@1:2/4", "Bernd Adam@1:2/5"}) {
      insertAddress(list, newAddress(address, ""), c.mode);
    }
    EXPECT_EQ(addressTexts(list), c.expected) << c.sortLastName;
  }
}

TEST_F(TablesTest, AliasFollowsTheAddressKeyWithoutSeparator) {
  // "ANNA@1" + "Z" is "ANNA@1Z", which comes after "ANNA@1Y"; with a blank
  // between them it would come first.
  AddressList list;
  insertAddress(list, newAddress("Anna@1", "Z"), ASC);
  insertAddress(list, newAddress("Anna@1Y", ""), ASC);
  EXPECT_EQ(addressTexts(list), (std::vector<std::string>{"Anna@1Y|", "Anna@1|Z"}));
  // Address and alias that join to the same text are equal: newest first.
  insertAddress(list, newAddress("anna@1", "z"), ASC);
  EXPECT_EQ(addressTexts(list), (std::vector<std::string>{"Anna@1Y|", "anna@1|z", "Anna@1|Z"}));
}

TEST_F(TablesTest, AddressKeyKeepsOnly255Characters) {
  // The joined key is cut to 255 characters, so aliases behind a full-length
  // address do not tell two addresses apart.
  const std::string longAddress(255, 'x');
  AddressList list;
  // The address alone fills the 255 characters, so the three keys are equal. "B", then "A", then
  // "C" each go to the front, giving C, A, B; if the aliases counted, the result would be A, B, C.
  insertAddress(list, newAddress(longAddress, "B"), ASC);
  insertAddress(list, newAddress(longAddress, "A"), ASC);
  insertAddress(list, newAddress(longAddress, "C"), ASC);
  std::vector<std::string> aliases;
  for (const AddressRecord& address : list) {
    aliases.push_back(address.alias.str());
  }
  EXPECT_EQ(aliases, (std::vector<std::string>{"C", "A", "B"}));
}

// The order is decided by the date, then by the occasion, then by the lead days; a later field
// counts only when the earlier ones are equal. The ids number the records by insertion, so an
// expected {2, 1} means that the second one stands in front.
TEST_F(TablesTest, DateEntriesByDateOccasionAndLeadDays) {
  struct Entry {
    const char* occasion;
    DateValue date;
    std::uint16_t leadDays;
    std::int32_t id;  // kept in daysSince, which the order does not read
  };
  struct Case {
    const char* name;
    InsertMode mode;
    std::vector<Entry> inserted;
    std::vector<std::int32_t> expectedIds;
  };
  const DateValue d1900 = dateOf(1, 1, 1900);
  // The latest month and day there can be, yet it has to sort before 1.1.1900. That holds because
  // the year decides first and NO_YEAR is below 1900.
  const DateValue noYear = dateOf(31, 12, NO_YEAR);
  const DateValue may = dateOf(3, 5, 1970);
  const std::vector<Case> cases = {
      {"by lead days", ASC, {{"G", may, 7, 1}, {"G", may, 3, 2}, {"G", may, 5, 3}}, {2, 3, 1}},
      {"equal lead days newest first", ASC, {{"G", may, 3, 1}, {"G", may, 3, 2}}, {2, 1}},
      {"equal lead days newest first, descending",
       DESC,
       {{"G", may, 3, 1}, {"G", may, 3, 2}, {"G", may, 9, 3}},
       {3, 2, 1}},
      {"no year before 1.1.1900", ASC, {{"G", d1900, 0, 1}, {"G", noYear, 0, 2}}, {2, 1}},
      {"no year after 1.1.1900 descending",
       DESC,
       {{"G", noYear, 0, 1}, {"G", d1900, 0, 2}},
       {2, 1}},
      {"without year by month and day",
       ASC,
       {{"G", dateOf(2, 3, NO_YEAR), 0, 1},
        {"G", dateOf(1, 12, NO_YEAR), 0, 2},
        {"G", dateOf(9, 1, NO_YEAR), 0, 3}},
       {3, 1, 2}},
      {"date before occasion",
       ASC,
       {{"A", dateOf(2, 1, 2000), 0, 1}, {"Z", dateOf(1, 1, 2000), 0, 2}},
       {2, 1}},
      // Occasions compare byte by byte, not folded: "g" (67h) is after "H" (48h).
      {"occasion bytes, not folded",
       ASC,
       {{"geburtstag", may, 0, 1}, {"HOCHZEIT", may, 0, 2}},
       {2, 1}},
      {"occasion before lead days", ASC, {{"B", may, 1, 1}, {"A", may, 9, 2}}, {2, 1}},
  };
  for (const Case& c : cases) {
    DateEntryList list;
    for (const Entry& e : c.inserted) {
      // The date is passed twice, as date and as nextDate, so nextDate cannot bring in a
      // difference of its own. The id travels in the last argument, daysSince.
      insertDateEntry(list, newDateEntry(e.occasion, e.date, e.date, e.leadDays, e.id), c.mode);
    }
    std::vector<std::int32_t> ids;
    for (const DateEntry& entry : list) {
      ids.push_back(entry.daysSince);
    }
    EXPECT_EQ(ids, c.expectedIds) << c.name;
  }
}

// Fields that are not passed in must come out empty, zero or without a value, since callers set
// them later through the record, as the freeing test does with macroText.
TEST_F(TablesTest, ConstructorsFillTheNamedFieldsOnly) {
  const ServerRecord server = newServer("Box");
  EXPECT_EQ(server.name, "Box");
  EXPECT_TRUE(server.userName.empty() && server.fileName.empty() && server.realName.empty() &&
              server.pointName.empty() && server.domain.empty());
  EXPECT_EQ(server.netType, 0);
  EXPECT_EQ(server.script, 0);
  EXPECT_TRUE(server.addresses.empty());

  const AddressRecord address = newAddress("Anna@1:2/3", "Anni");
  EXPECT_EQ(address.address, "Anna@1:2/3");
  EXPECT_EQ(address.alias, "Anni");
  EXPECT_TRUE(address.dates.empty());

  // 65535 is the largest value leadDays can hold in its 16 bits, and -1 shows that daysSince keeps
  // its sign.
  const DateEntry entry =
      newDateEntry("GEBURTSTAG", dateOf(3, 5, 1970), dateOf(3, 5, 2026), 65535, -1);
  EXPECT_EQ(entry.occasion, "GEBURTSTAG");
  EXPECT_FALSE(entry.macroText.has_value());
  EXPECT_EQ(entry.date, dateOf(3, 5, 1970));
  EXPECT_EQ(entry.nextDate, dateOf(3, 5, 2026));
  EXPECT_EQ(entry.leadDays, 65535);
  EXPECT_EQ(entry.daysSince, -1);

  const Occasion occasion = newOccasion("HOCHZEIT", "Hochzeitstag");
  EXPECT_EQ(occasion.name, "HOCHZEIT");
  EXPECT_EQ(occasion.description, "Hochzeitstag");
  EXPECT_TRUE(occasion.templateLines.empty());

  const Macro macro = newMacro("$BOX", "Z-Netz");
  EXPECT_EQ(macro.name, "$BOX");
  EXPECT_EQ(macro.value, "Z-Netz");
  EXPECT_EQ(newTextLine("Zeile").text, "Zeile");
  const LogEntry log = newLogEntry("!Anna", "GEBURTSTAG", dateOf(1, 2, 2003));
  EXPECT_EQ(log.name, "!Anna");
  EXPECT_EQ(log.occasion, "GEBURTSTAG");
  EXPECT_EQ(log.date, dateOf(1, 2, 2003));
  EXPECT_TRUE(newSignatureBlock().lines.empty());
  // Texts longer than 255 characters keep their first 255.
  EXPECT_EQ(newServer(std::string(300, 'n')).name.size(), 255u);
}

// Runs the same lines and modes through macros, log entries and text lines, which must agree. For
// END, FRONT, END the list grows as 1; 2 1; 2 1 3.
TEST_F(TablesTest, UnsortedTablesGoToFrontOrEnd) {
  struct Case {
    std::vector<InsertMode> modes;  // for the lines "1", "2", "3"
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {{END, END, END}, {"1", "2", "3"}},
      {{FRONT, FRONT, FRONT}, {"3", "2", "1"}},
      {{END, FRONT, END}, {"2", "1", "3"}},
      // A sorted mode in a table that is never sorted appends.
      {{ASC, DESC, FRONT}, {"3", "1", "2"}},
  };
  for (const Case& c : cases) {
    MacroTable macroTable;
    LogTable logTable;
    TextList lines;
    const char* texts[] = {"1", "2", "3"};
    for (std::size_t i = 0; i < 3; ++i) {
      insertMacro(macroTable, newMacro(texts[i], ""), c.modes[i]);
      insertLogEntry(logTable, newLogEntry(texts[i], "", 0), c.modes[i]);
      insertTextLine(lines, newTextLine(texts[i]), c.modes[i]);
    }
    std::vector<std::string> fromMacros, fromLog, fromLines;
    for (const Macro& m : macroTable) fromMacros.push_back(m.name.str());
    for (const LogEntry& l : logTable) fromLog.push_back(l.name.str());
    for (const TextLine& t : lines) fromLines.push_back(t.text.str());
    EXPECT_EQ(fromMacros, c.expected);
    EXPECT_EQ(fromLog, c.expected);
    EXPECT_EQ(fromLines, c.expected);
  }
  SignatureBlock& first = appendSignatureBlock(signatureBlocks, newSignatureBlock());
  // The line is added through the returned reference and read back below through
  // signatureBlocks.front(), which works only if the reference is to the stored block and not to a
  // copy.
  appendLine(first.lines, "-- ");
  appendSignatureBlock(signatureBlocks, newSignatureBlock());
  ASSERT_EQ(signatureBlocks.size(), 2u);
  EXPECT_EQ(signatureBlocks.front().lines.front().text, "-- ");
  EXPECT_TRUE(signatureBlocks.back().lines.empty());
}

TEST_F(TablesTest, AppendLineKeepsOrderAndEmptyLines) {
  appendLine(mailLines, "Hallo Anna,");
  // An empty text must become a line of its own and not be skipped: it is the blank line between
  // the salutation and the text of a mail.
  appendLineOrStop(mailLines, "");
  appendLineOrStop(mailLines, "alles Gute!");
  EXPECT_EQ(testing::linesOf(mailLines),
            (std::vector<std::string>{"Hallo Anna,", "", "alles Gute!"}));
  freeTextList(mailLines);
  EXPECT_TRUE(mailLines.empty());
}

TEST_F(TablesTest, AppendLineOrStopEndsTheRunWhenMemoryIsShort) {
  testing::ScriptedConsole console;
  appendLine(reportLines, "erste Zeile");
  // Has no captures, so that it converts to the plain function pointer LineAppender. It throws
  // before touching the list, as a failing allocation would.
  const auto noMemory = [](TextList&, std::string_view) { throw std::bad_alloc(); };
  try {
    detail::appendLineOrStop(reportLines, "zweite Zeile", noMemory);
    // Reached only if the call returns normally. The end of the run arrives here as an exception,
    // so without this line a call that went on would go unnoticed.
    FAIL() << "the run went on";
  } catch (const platform::RunStopped& stopped) {
    EXPECT_EQ(stopped.exitCode, 6);
  }
  EXPECT_EQ(console.output(), "ADD_Liste: Zu wenig Speicher.\n");
  // ASSERT rather than EXPECT, because front() on an empty list would be undefined. The line
  // stored before the failure must still be the only one.
  ASSERT_EQ(reportLines.size(), 1u);
  EXPECT_EQ(reportLines.front().text, "erste Zeile");
}

TEST_F(TablesTest, MemoryGuardPassesResultsAndStopsOnShortage) {
  testing::ScriptedConsole console;
  // The lambda names its result type, as it would otherwise return the record by value.
  // withMemoryGuard returns decltype(auto) and so passes the reference on; the address comparison
  // below proves that no copy lies between.
  ServerRecord& stored = withMemoryGuard("DAT/SERV: Zu wenig Speicher.", []() -> ServerRecord& {
    return insertServer(servers, newServer("Box"), ASC);
  });
  EXPECT_EQ(&stored, &servers.front());
  EXPECT_EQ(withMemoryGuard("x", [] { return 42; }), 42);
  // Neither successful call may print its message.
  EXPECT_EQ(console.output(), "");
  try {
    withMemoryGuard("DAT/ADR: Zu wenig Speicher.", []() -> int { throw std::bad_alloc(); });
    FAIL() << "the run went on";
  } catch (const platform::RunStopped& stopped) {
    EXPECT_EQ(stopped.exitCode, 6);
  }
  EXPECT_EQ(console.output(), "DAT/ADR: Zu wenig Speicher.\n");
}

// Frees everything twice while empty, then fills the tables down to the nested lists and frees
// them once more.
TEST_F(TablesTest, FreeingEmptiesEveryTableAndEmptyTablesStayEmpty) {
  // Freeing tables that are already empty does nothing.
  freeAllTables();
  freeTextList(mailLines);
  freeServers();
  freeDefaultBoxes();
  freeOccasions();
  freeMacros();
  freeLogEntries();
  freeSignatureBlocks();
  EXPECT_TRUE(servers.empty());
  EXPECT_FALSE(defaultBox.has_value());

  // Builds a chain of server, address and date entry, so that freeing the servers has to release
  // records on three levels.
  ServerRecord& server = insertServer(servers, newServer("Box"), END);
  AddressRecord& address = insertAddress(server.addresses, newAddress("Anna@1:2/3", ""), END);
  DateEntry& entry = insertDateEntry(address.dates, newDateEntry("G", 0, 0, 1, -1), END);
  entry.macroText = Text("&OSTERN");
  // A default box with an empty name still counts as present. Freeing therefore has to take the
  // value away, which has_value() shows, and not merely clear the name.
  defaultBox = newServer("");
  defaultFidoBox = newServer("Fido");
  insertLogEntry(logEntries, newLogEntry("Anna", "G", 0), FRONT);
  // Put in directly, as tables.h declares no insert function for occasions.
  Occasion& occasion = occasions.emplace_front(newOccasion("G", "Geburtstag"));
  appendLine(occasion.templateLines, "Hallo $VORNAME");
  insertMacro(macros, newMacro("$X", "y"), END);
  appendLine(reportLines, "r");
  appendLine(calendarLines, "c");
  appendLine(mailLines, "m");
  appendLine(appendSignatureBlock(signatureBlocks, newSignatureBlock()).lines, "s");

  freeAllTables();
  EXPECT_TRUE(servers.empty());
  EXPECT_FALSE(defaultBox.has_value());
  EXPECT_FALSE(defaultFidoBox.has_value());
  EXPECT_TRUE(logEntries.empty());
  EXPECT_TRUE(occasions.empty());
  EXPECT_TRUE(macros.empty());
  EXPECT_TRUE(reportLines.empty());
  EXPECT_TRUE(calendarLines.empty());
  EXPECT_TRUE(mailLines.empty());
  EXPECT_TRUE(signatureBlocks.empty());
}

TEST_F(TablesTest, MovingAddressesBetweenServersKeepsTheirDates) {
  // What the removal of duplicate servers does: take the addresses of one
  // server and insert them sorted into another.
  ServerRecord& first = insertServer(servers, newServer("Box"), ASC);
  insertServer(servers, newServer("BOX"), ASC);
  // "BOX" equals "Box" after folding and was inserted later, so it stands in front and is the one
  // kept. The reference `first` still points to the older record, now second.
  ServerRecord& kept = servers.front();
  ServerRecord& other = *std::next(servers.begin());
  EXPECT_EQ(&other, &first);
  insertAddress(kept.addresses, newAddress("B", ""), ASC);
  AddressRecord& moving = insertAddress(other.addresses, newAddress("A", ""), ASC);
  insertDateEntry(moving.dates, newDateEntry("G", 0, 0, 3, -1), ASC);
  auto successor = std::next(servers.begin());
  // Takes the record out of the table and hands it over by value with its addresses. `first` and
  // `other` referred to the place in the table and must not be used from here on.
  ServerRecord removed = servers.take(successor);
  // Takes the first address until none is left. Each is moved, not rebuilt, so its date entries
  // come along; "A" then sorts in front of the "B" already there.
  while (!removed.addresses.empty()) {
    insertAddress(kept.addresses, removed.addresses.take(removed.addresses.begin()), ASC);
  }
  ASSERT_EQ(servers.size(), 1u);
  EXPECT_EQ(addressTexts(kept.addresses), (std::vector<std::string>{"A|", "B|"}));
  ASSERT_EQ(kept.addresses.front().dates.size(), 1u);
  EXPECT_EQ(kept.addresses.front().dates.front().leadDays, 3);
}

// Builds the address key the long way: last name first if asked, the alias joined on without a
// separator, then the whole folded. With the setting on, "Anna Meier@b" and alias "Mass" give
// "MEIER ANNA@BMASS". The setting is read at each call, so after a switch the records already in
// the list are compared by the new rule too.
Text modelAddressKey(const AddressRecord& a) {
  const bool swap = settings.sortLastName;
  Text key = swap ? lastNameKey(a.address, true) : a.address.text();
  key += a.alias;
  return upperFolded(key);
}

// The plain walk from the head, with the less test written out for each
// table in the test below.
template <class Less>
void walkInsert(std::vector<int>& order, int id, InsertMode mode, Less less) {
  // less(i, j) compares the records with the identities i and j.
  auto before = [&](int element) {
    // True only if the element is strictly before the new record in the wanted direction. Equal
    // records give false both ways, so the walk stops in front of them and the newest comes first.
    return mode == InsertMode::Ascending ? less(element, id) : less(id, element);
  };
  // Handles the empty list first, since front() below needs at least one element.
  if (order.empty() || mode == InsertMode::AtFront) {
    order.insert(order.begin(), id);
  } else if (mode == InsertMode::AtEnd) {
    order.push_back(id);
  } else if (before(order.front())) {
    // Index of the last element known to come before the new one. With keys A, B, D and a new C
    // ascending it goes from 0 to 1, stops at D, and C is inserted at index 2.
    std::size_t reached = 0;
    // Stops at the first element that is not before the new one, even if later ones would be.
    // Mixed modes leave lists unsorted: C ascending into A, D, B gives A, C, D, B, and the tables
    // must do the same.
    while (reached + 1 < order.size() && before(order[reached + 1])) {
      ++reached;
    }
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(reached) + 1, id);
  } else {
    order.insert(order.begin(), id);
  }
}

// The tables' own insertion against the walk, over random names with
// umlauts and equal folded forms, mixed modes, and the last-name setting
// switched now and then.
TEST_F(TablesTest, RandomTableInsertionsMatchTheWalk) {
  // Ten words with only six folded forms, so equal keys with different spellings come up all the
  // time.
  const std::vector<std::string> words = {"anna",
                                          "Anna",
                                          "\x8E"
                                          "rger",
                                          "Aerger",
                                          "Ma\xE1",
                                          "Mass",
                                          "b",
                                          "M\x81ller",
                                          "Mueller",
                                          ""};
  // The first two mixes keep one direction throughout; the other two add front and end inserts,
  // after which a sorted insert meets lists that are out of order.
  const std::vector<std::vector<InsertMode>> modeMixes = {
      {ASC}, {DESC}, {ASC, DESC, FRONT, END}, {ASC, ASC, ASC, END}};
  // A fixed seed, so that a failure comes back when the test is run again.
  std::mt19937 random(424242);
  // Returns a copy of the word, not a reference, because the list may be a temporary, as in the
  // call for the date entries below.
  auto pick = [&](const std::vector<std::string>& list) { return list[random() % list.size()]; };
  for (const auto& modes : modeMixes) {
    // Servers.
    ServerTable table;
    std::vector<Text> names;
    std::vector<int> order;
    // Addresses, with the last-name setting switched now and then.
    AddressList addresses;
    std::vector<AddressRecord> addressCopies;
    std::vector<int> addressOrder;
    // Date entries.
    DateEntryList dates;
    std::vector<DateEntry> dateCopies;
    std::vector<int> dateOrder;
    // The mix before may have ended with the setting switched on.
    settings.sortLastName = false;
    for (int step = 0; step < 600; ++step) {
      const InsertMode mode = modes[random() % modes.size()];
      const int id = step;

      const Text name = pick(words);
      // Stored before walkInsert is called, because its comparison looks up the new record under
      // names[id] as well.
      names.push_back(name);
      // The identity goes into userName, which the model's comparison does not read, and is turned
      // back into a number at the end.
      insertServer(table, newServer(name), mode).userName = Text(std::to_string(id));
      walkInsert(order, id, mode, [&](int a, int b) {
        return upperFolded(names[static_cast<std::size_t>(a)]) <
               upperFolded(names[static_cast<std::size_t>(b)]);
      });

      // Happens before the address is inserted, so the table and the model work with the same
      // setting in this step.
      if (random() % 50 == 0) {
        settings.sortLastName = !settings.sortLastName;
      }
      AddressRecord address =
          newAddress(pick(words) + " " + pick(words) + "@" + pick(words), pick(words));
      address.dates.insert(newDateEntry("", 0, 0, 0, id), END);
      // Copied before the record is moved into the table below. The dates are left out, as the
      // model needs just address and alias.
      addressCopies.push_back(newAddress(address.address, address.alias));
      insertAddress(addresses, std::move(address), mode);
      walkInsert(addressOrder, id, mode, [&](int a, int b) {
        return modelAddressKey(addressCopies[static_cast<std::size_t>(a)]) <
               modelAddressKey(addressCopies[static_cast<std::size_t>(b)]);
      });

      const unsigned day = 1 + static_cast<unsigned>(random() % 2);
      // Two days, three kinds of year, three occasions and three lead times make 54 different keys
      // for 600 entries, so many entries are equal in all three fields.
      const DateValue date = random() % 4 == 0
                                 ? dateOf(day, 1, NO_YEAR)
                                 : dateOf(day, 1, 1900 + static_cast<unsigned>(random() % 2));
      DateEntry entry = newDateEntry(pick({"G", "g", "H"}), date, date,
                                     static_cast<std::uint16_t>(random() % 3), id);
      dateCopies.push_back(entry);
      insertDateEntry(dates, std::move(entry), mode);
      walkInsert(dateOrder, id, mode, [&](int a, int b) {
        const DateEntry& x = dateCopies[static_cast<std::size_t>(a)];
        const DateEntry& y = dateCopies[static_cast<std::size_t>(b)];
        if (x.date != y.date) {
          return x.date < y.date;
        }
        if (x.occasion != y.occasion) {
          return x.occasion < y.occasion;
        }
        return x.leadDays < y.leadDays;
      });
    }
    // Reads the identities back from each table in turn. Equal records differ in their identity,
    // so this also finds two of them standing in the wrong order.
    std::vector<int> fastOrder;
    for (const ServerRecord& server : table) {
      fastOrder.push_back(std::stoi(server.userName.str()));
    }
    EXPECT_EQ(fastOrder, order);
    fastOrder.clear();
    for (const AddressRecord& address : addresses) {
      fastOrder.push_back(address.dates.front().daysSince);
    }
    EXPECT_EQ(fastOrder, addressOrder);
    fastOrder.clear();
    for (const DateEntry& entry : dates) {
      fastOrder.push_back(entry.daysSince);
    }
    EXPECT_EQ(fastOrder, dateOrder);
  }
}

}  // namespace
}  // namespace jubilot
