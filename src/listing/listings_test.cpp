/*
 * Checks the listings on two levels: `isListed`, `verboseDateLine` and `compactListingLine` are
 * called directly with tables of cases, and `showListings` runs against a console that records its
 * output and supplies keys. The fixture fills the global server table through small helpers, and
 * each case sets the fields of `settings` that it needs before it runs the listing. Output is
 * mostly compared as one whole string, so blank lines, headings, counts and page prompts matter as
 * much as the date lines. All distances are relative to the fixed `TODAY`, which makes every
 * expected weekday, age and day count a constant.
 */
#include "listing/listings.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "calendar/date_format.h"
#include "data/tables.h"
#include "state/settings.h"
#include "tests/support/fresh_run.h"
#include "tests/support/scripted_console.h"

namespace jubilot {
namespace {

using testing::ScriptedConsole;

// Changing this date invalidates the expected lines: weekdays, ages and distances are written out
// in them, and `yearly` chooses the year of the next occurrence by it.
constexpr DateValue TODAY = makeDate(2026, 12, 21);  // a Monday

// The prompt is 54 characters long and ends in a carriage return; 54 blanks and a second return
// then wipe it, so the next output line starts on the same row. The literal is split after \x81
// because a hex escape takes in all hex digits that follow, and the "c" of the next word is one.
const std::string PAUSE =
    "--- Weiter --- Bitte die Any-Key-Taste dr\x81"
    "cken ... :-)\r" +
    std::string(54, ' ') + "\r";

// Every element gets a line break, the last one included, so a final "" in an expected list stands
// for an empty line at the end of the output.
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) {
    out += line + "\n";
  }
  return out;
}

// Undoes `joined`: "a\n\nb\n" gives "a", "" and "b". Text after the last line break is dropped,
// which loses nothing as long as the output ends with a line break.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos;
       start = end + 1, end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// Builds the server table in memory the way the DAT reader leaves it and
// runs the listing against a captured console.
class ListingTest : public testing::FreshRunTest {
 protected:
  // `today` is set after the base class has done its part, so that nothing done there can replace
  // it.
  void SetUp() override {
    FreshRunTest::SetUp();
    settings.today = TODAY;
  }

  // Appends to the global table and returns the stored record, not the local one, so that
  // addresses can be added to it. The tests fill a server or an address completely before they add
  // its next sibling, and so do not depend on older references staying valid.
  static ServerRecord& server(std::string_view name, std::string_view user, std::uint8_t netType) {
    ServerRecord record = newServer(name);
    record.userName = user;
    record.netType = netType;
    return insertServer(servers, std::move(record), InsertMode::AtEnd);
  }
  static AddressRecord& address(ServerRecord& owner, std::string_view text,
                                std::string_view alias = "") {
    return insertAddress(owner.addresses, newAddress(text, alias), InsertMode::AtEnd);
  }
  // A plain date of the DAT file: the next occurrence of its day and month.
  static void yearly(AddressRecord& owner, std::string_view occasion, unsigned day, unsigned month,
                     unsigned year = NO_YEAR) {
    const DateValue date = makeDate(year, month, day);
    DateValue next = makeDate(yearOf(TODAY), month, day);
    // The comparison is strict, so 21 December stays in 2026 as a date of today, while 1 June 2026
    // has passed and moves on to 1 June 2027.
    if (next < TODAY) {
      next = makeDate(yearOf(TODAY) + 1, month, day);
    }
    dated(owner, occasion, date, next);
  }
  // Any origin and next occurrence, as date macros give them.
  static void dated(AddressRecord& owner, std::string_view occasion, DateValue date,
                    DateValue next) {
    // The age is counted up to the next occurrence and not up to today: 24.12.1980 to 24.12.2026
    // gives 16801 days, although the listing runs three days earlier. Without a year there is no
    // age, which the entry marks with -1.
    const std::int32_t since = hasYear(date) ? daysBetween(date, next) : -1;
    insertDateEntry(owner.dates, newDateEntry(occasion, date, next, 3, since), InsertMode::AtEnd);
  }

  // Each call uses a new console, so the result holds the output of this one run only. The server
  // table and the settings stay as they are, which lets a test list the same dates several times.
  static std::string listing(std::string_view keys = "") {
    ScriptedConsole console(keys);
    showListings();
    return console.output();
  }

  // The two servers, three addresses and six dates most cases list.
  static void standardServers() {
    ServerRecord& box = server("BOX1", "Jan Berger", 30);
    AddressRecord& anna = address(box, "Anna Meier@2:2426/1120.5", "Anni");
    yearly(anna, "GEBURTSTAG", 24, 12, 1980);
    // With a limit of 30 days this date drops out while its address stays, because the birthday
    // above it is listed.
    yearly(anna, "NAMENSTAG", 26, 7);  // 217 days ahead
    AddressRecord& bernd = address(box, "Bernd Adam@2:2426/1120.6");
    yearly(bernd, "HOCHZEIT", 29, 12, 2000);
    // The only date of this server lies beyond a limit of 30 days, so neither its heading nor its
    // address may appear or be counted there.
    ServerRecord& quiet = server("STILL", "niemand", 2);
    AddressRecord& nobody = address(quiet, "Otto@still.de");
    yearly(nobody, "GEBURTSTAG", 1, 6, 1970);  // 162 days ahead
    ServerRecord& net = server("NETZ", "jb", 7);
    AddressRecord& eva = address(net, "eva@netz.de", "Eva");
    // This date falls on `TODAY`, so it covers the near end of the window with a distance of 0.
    yearly(eva, "GEBURTSTAG", 21, 12, 1990);
    yearly(eva, "NAMENSTAG", 24, 12);
  }
};

// Both ends of the window belong to it: distance 0 and distance `listDays` are listed, -1 and
// `listDays` + 1 are not. The last case lies 731 days ahead with the largest 16-bit limit; if the
// limit were handled as a signed 16-bit number it would become -1 and the date would vanish.
TEST(ListingWindow, FromTodayUpToTheLimit) {
  struct Case {
    DateValue next;
    std::uint16_t listDays;
    bool listed;
  } cases[] = {
      {TODAY, 7, true},                    // today
      {makeDate(2026, 12, 28), 7, true},   // in 7 days
      {makeDate(2026, 12, 29), 7, false},  // in 8 days
      {makeDate(2026, 12, 20), 7, false},  // yesterday: passed, not coming
      {makeDate(2026, 12, 22), 1, true},
      {makeDate(2027, 12, 21), 365, true},    // 365 days
      {makeDate(2027, 12, 22), 365, false},   // 366 days
      {makeDate(2028, 12, 21), 65535, true},  // far ahead with a large /D:
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isListed(c.next, TODAY, c.listDays), c.listed)
        << formatDate(c.next, DateStyle::German).str() << " /D:" << c.listDays;
  }
}

// The age stands in years (J.) when the next occurrence falls on the day and month of the origin,
// or on 28 February of a common year for an origin on 29 February; otherwise it stands in days
// (T.). The occasion is right-aligned in 15 columns and both numbers in 5, but longer values push
// the line wider and are not cut.
TEST(VerboseDateLine, Columns) {
  struct Case {
    const char* why;
    DateEntry entry;
    std::int32_t daysUntil;
    const char* line;
  } cases[] = {
      {"birthday with a year shows whole years",
       newDateEntry("GEBURTSTAG", makeDate(1980, 12, 24), makeDate(2026, 12, 24), 3, 16801), 3,
       "     GEBURTSTAG  Mi 24.12.1980 \xAF Do 24.12.2026 >>    46 J., noch     3 Tage."},
      {"no year: blanks for weekday, year and age",
       newDateEntry("NAMENSTAG", makeDate(NO_YEAR, 12, 24), makeDate(2026, 12, 24), 3, -1), 3,
       "      NAMENSTAG     24.12.     \xAF Do 24.12.2026 >>           noch     3 Tage."},
      {"1000 days: day and month differ, so days",
       newDateEntry("JUBILAEUM", makeDate(2024, 3, 30), makeDate(2026, 12, 25), 0, 1000), 4,
       "      JUBILAEUM  Sa 30.03.2024 \xAF Fr 25.12.2026 >>  1000 T., noch     4 Tage."},
      {"a longer occasion stands in full",
       newDateEntry("SILBERHOCHZEITSTAG", makeDate(2000, 12, 28), makeDate(2026, 12, 28), 7, 9496),
       7, "SILBERHOCHZEITSTAG  Do 28.12.2000 \xAF Mo 28.12.2026 >>    26 J., noch     7 Tage."},
      {"today",
       newDateEntry("GEBURTSTAG", makeDate(1990, 12, 21), makeDate(2026, 12, 21), 0, 13149), 0,
       "     GEBURTSTAG  Fr 21.12.1990 \xAF Mo 21.12.2026 >>    36 J., noch     0 Tage."},
      {"an appointment on its own day is 0 years old",
       newDateEntry("T", makeDate(2027, 1, 5), makeDate(2027, 1, 5), 0, 0), 15,
       "              T  Di 05.01.2027 \xAF Di 05.01.2027 >>     0 J., noch    15 Tage."},
      {"numbers wider than the column stand in full",
       newDateEntry("ALT", makeDate(1700, 1, 1), makeDate(2026, 12, 25), 0, 119351), 4,
       "            ALT  Fr 01.01.1700 \xAF Fr 25.12.2026 >> 119351 T., noch     4 Tage."},
      {"29 February comes back on 28 February of a common year: whole years",
       newDateEntry("GEBURTSTAG", makeDate(1980, 2, 29), makeDate(2027, 2, 28), 3, 17165), 2,
       "     GEBURTSTAG  Fr 29.02.1980 \xAF So 28.02.2027 >>    47 J., noch     2 Tage."},
      {"and on 29 February of a leap year",
       newDateEntry("GEBURTSTAG", makeDate(1980, 2, 29), makeDate(2028, 2, 29), 3, 17532), 3,
       "     GEBURTSTAG  Fr 29.02.1980 \xAF Di 29.02.2028 >>    48 J., noch     3 Tage."},
      {"28 February of a leap year is no return of 29 February: days",
       newDateEntry("JUBILAEUM", makeDate(1980, 2, 29), makeDate(2028, 2, 28), 0, 17531), 2,
       "      JUBILAEUM  Fr 29.02.1980 \xAF Mo 28.02.2028 >> 17531 T., noch     2 Tage."},
  };
  // The distance is printed as it is passed in, not worked out from the dates: the case for
  // 28.02.2027 passes 2 and expects "2 Tage", although that day is 69 days after `TODAY`.
  for (const Case& c : cases) {
    EXPECT_EQ(verboseDateLine(c.entry, c.daysUntil).str(), c.line) << c.why;
  }
}

// The compact line has fixed columns, so texts are cut where the verbose line lets them grow: 29
// for the address, 2 for the colon and its blank, 12 for the occasion, which ends at column 43. An
// address of 30 or more characters keeps its first 28 and gets the mark \xAF as the 29th; an
// occasion is cut without a mark, so "SILBERHOCHZEITSTAG" becomes "SILBERHOCHZE".
TEST(CompactListingLine, Columns) {
  struct Case {
    const char* why;
    Text address;
    Text occasion;
    DateValue date;
    DateValue next;
    std::int32_t daysSince;
    std::uint16_t daysUntil;
    const char* line;
  };
  const std::deque<Case> cases = {
      {"short address padded to 29, label to 43", "Anna Meier@2:2426/1120.5", "GEBURTSTAG",
       makeDate(1980, 12, 24), makeDate(2026, 12, 24), 16801, 3,
       "Anna Meier@2:2426/1120.5     : GEBURTSTAG   >Do 24.12.2026<    46J in     3 T."},
      {"35 characters: the first 28 and the mark", "Hans Peter Mustermann@2:240/5789.12",
       "HOCHZEIT", makeDate(2000, 12, 29), makeDate(2026, 12, 29), 9496, 8,
       "Hans Peter Mustermann@2:240/\xAF: HOCHZEIT     >Di 29.12.2026<    26J in     8 T."},
      {"exactly 29 characters stay whole", "Erika Musterfrau@2:240/5789.1", "X",
       makeDate(NO_YEAR, 1, 5), makeDate(2027, 1, 5), -1, 15,
       "Erika Musterfrau@2:240/5789.1: X            >Di 05.01.2027<        in    15 T."},
      {"30 characters are cut", "Erika Musterfrau@2:240/5789.12", "X", makeDate(NO_YEAR, 1, 5),
       makeDate(2027, 1, 5), -1, 15,
       "Erika Musterfrau@2:240/5789.\xAF: X            >Di 05.01.2027<        in    15 T."},
      {"a long occasion is cut at column 43", "Bernd Adam@2:2426/1120.6", "SILBERHOCHZEITSTAG",
       makeDate(2000, 12, 28), makeDate(2026, 12, 28), 9496, 7,
       "Bernd Adam@2:2426/1120.6     : SILBERHOCHZE >Mo 28.12.2026<    26J in     7 T."},
      {"1000 days in days", "a@b", "JUBILAEUM", makeDate(2024, 3, 30), makeDate(2026, 12, 25), 1000,
       4, "a@b                          : JUBILAEUM    >Fr 25.12.2026<  1000T in     4 T."},
      {"today", "a@b", "GEBURTSTAG", makeDate(1990, 12, 21), TODAY, 13149, 0,
       "a@b                          : GEBURTSTAG   >Mo 21.12.2026<    36J in     0 T."},
      {"29 February on 28 February of a common year", "a@b", "GEBURTSTAG", makeDate(1980, 2, 29),
       makeDate(2027, 2, 28), 17165, 2,
       "a@b                          : GEBURTSTAG   >So 28.02.2027<    47J in     2 T."},
  };
  for (const Case& c : cases) {
    // The entry does not hold the distance; it goes to the line function as a separate argument,
    // just as for the verbose line.
    const DateEntry entry = newDateEntry(c.occasion.view(), c.date, c.next, 0, c.daysSince);
    const Text line = compactListingLine(c.address.view(), entry, c.daysUntil);
    EXPECT_EQ(line.str(), c.line) << c.why;
    EXPECT_EQ(line.size(), 78u) << c.why;  // every line is as wide
  }
}

// Of the six standard dates four lie within 30 days. The name day 217 days ahead and the whole
// server STILL must be missing, both from the headings and from the counts. The walk keeps the
// stored order, so BOX1 comes before NETZ although a date of NETZ is due first.
TEST_F(ListingTest, VerboseListShowsOnlyServersAndAddressesWithListedDates) {
  standardServers();
  settings.verbose = true;
  settings.listDays = 30;
  EXPECT_EQ(listing(),
            joined({
                "",
                "Termine:",
                "",
                "Server: BOX1 (Jan Berger) Netztyp: Fido",
                "",
                "Adresse: Anna Meier@2:2426/1120.5 (Anni)",
                "     GEBURTSTAG  Mi 24.12.1980 \xAF Do 24.12.2026 >>    46 J., noch     3 Tage.",
                "",
                "Adresse: Bernd Adam@2:2426/1120.6",
                "       HOCHZEIT  Fr 29.12.2000 \xAF Di 29.12.2026 >>    26 J., noch     8 Tage.",
                "",
                "Server: NETZ (jb) Netztyp: unbekannt",
                "",
                "Adresse: eva@netz.de (Eva)",
                "     GEBURTSTAG  Fr 21.12.1990 \xAF Mo 21.12.2026 >>    36 J., noch     0 Tage.",
                "      NAMENSTAG     24.12.     \xAF Do 24.12.2026 >>           noch     3 Tage.",
                "",
                "2 Server, 3 Adressen, 4 Termine.",
                "",
            }));
}

TEST_F(ListingTest, LimitOfSevenDays) {
  ServerRecord& box = server("B", "u", 40);
  AddressRecord& a = address(box, "a@b");
  yearly(a, "SIEBEN", 28, 12, 1999);
  yearly(a, "ACHT", 29, 12, 1999);
  yearly(a, "HEUTE", 21, 12, 1999);
  // `yearly` would move 20 December on to 2027; `dated` keeps it in 2026, at a distance of -1.
  dated(a, "VORBEI", makeDate(NO_YEAR, 12, 20),
        makeDate(2026, 12, 20));  // an appointment that passed
  settings.verbose = true;
  settings.listKind = ListKind::DateList;
  settings.listDays = 7;
  // The verbose list keeps the order of insertion, SIEBEN before HEUTE, while the compact list
  // sorts the same two dates by distance, 0 before 7. Each list ends with its own count and a
  // blank line, and the compact list opens with another, hence the two empty elements between
  // them.
  EXPECT_EQ(listing(),
            joined({
                "",
                "Termine:",
                "",
                "Server: B (u) Netztyp: UUCP/RFC",
                "",
                "Adresse: a@b",
                "         SIEBEN  Di 28.12.1999 \xAF Mo 28.12.2026 >>    27 J., noch     7 Tage.",
                "          HEUTE  Di 21.12.1999 \xAF Mo 21.12.2026 >>    27 J., noch     0 Tage.",
                "",
                "1 Server, 1 Adressen, 2 Termine.",
                "",
                "",
                "Termine in kompakter Form:",
                "",
                "a@b                          : HEUTE        >Mo 21.12.2026<    27J in     0 T.",
                "a@b                          : SIEBEN       >Mo 28.12.2026<    27J in     7 T.",
                "",
                "2 Termine.",
                "",
            }));
}

// Next occurrences on the same day and month two and four years apart,
// one of them beyond the limit, met in turn: each line shows its own
// weekday, date and distance.
TEST_F(ListingTest, SameDayOfOtherYearsKeepsItsOwnTexts) {
  AddressRecord& a = address(server("B", "u", 40), "a@b");
  const DateValue christmas = makeDate(NO_YEAR, 12, 24);
  dated(a, "EINS", christmas, makeDate(2026, 12, 24));
  dated(a, "ZWEI", christmas, makeDate(2028, 12, 24));
  dated(a, "FERN", christmas, makeDate(2030, 12, 24));  // 1464 days ahead
  // DREI has the same next occurrence as EINS but is met after ZWEI and FERN. A weekday, date or
  // distance left over from either of them would show up in this line.
  dated(a, "DREI", christmas, makeDate(2026, 12, 24));
  settings.verbose = true;
  settings.listKind = ListKind::DateList;
  settings.listDays = 800;
  // EINS and DREI share the key 3, so the compact list shows DREI, the later one, first. ZWEI lies
  // 734 days ahead and is still within 800; FERN is not.
  EXPECT_EQ(listing(),
            joined({
                "",
                "Termine:",
                "",
                "Server: B (u) Netztyp: UUCP/RFC",
                "",
                "Adresse: a@b",
                "           EINS     24.12.     \xAF Do 24.12.2026 >>           noch     3 Tage.",
                "           ZWEI     24.12.     \xAF So 24.12.2028 >>           noch   734 Tage.",
                "           DREI     24.12.     \xAF Do 24.12.2026 >>           noch     3 Tage.",
                "",
                "1 Server, 1 Adressen, 3 Termine.",
                "",
                "",
                "Termine in kompakter Form:",
                "",
                "a@b                          : DREI         >Do 24.12.2026<        in     3 T.",
                "a@b                          : EINS         >Do 24.12.2026<        in     3 T.",
                "a@b                          : ZWEI         >So 24.12.2028<        in   734 T.",
                "",
                "3 Termine.",
                "",
            }));
}

TEST_F(ListingTest, NothingListedStillShowsHeadingsAndZeroCounts) {
  ServerRecord& box = server("B", "u", 2);
  // 1 March has passed in 2026, so the next occurrence is 1 March 2027, 70 days ahead and well
  // outside the limit of 10.
  yearly(address(box, "a@b"), "SPAETER", 1, 3, 1950);
  settings.verbose = true;
  settings.listKind = ListKind::AgeList;
  settings.listDays = 10;
  EXPECT_EQ(listing(), joined({"", "Termine:", "", "0 Server, 0 Adressen, 0 Termine.", "", "",
                               "Termine in kompakter Form:", "", "", "0 Termine.", ""}));
}

TEST_F(ListingTest, NeitherListPrintsNothing) {
  standardServers();
  // Neither `verbose` nor `listKind` is set here, so the case relies on both being off in the
  // settings of a fresh run.
  EXPECT_EQ(listing(), "");
}

// The first word of each line of the compact list: the address.
std::vector<std::string> compactOrder(const std::string& output) {
  std::vector<std::string> order;
  bool inList = false;
  for (const std::string& line : splitLines(output)) {
    // Everything before the compact title is skipped, so the function also copes with a verbose
    // list in front of it.
    if (line == "Termine in kompakter Form:") {
      inList = true;
    } else if (inList && !line.empty()) {
      // The count line ends the list; without this stop its number would be taken for an address.
      if (line.find(" Termine.") != std::string::npos) {
        break;
      }
      // Cuts at the first blank, so only addresses without blanks come back whole: "Anna
      // Meier@2:2426/1120.5" would give "Anna".
      order.push_back(line.substr(0, line.find(' ')));
    }
  }
  return order;
}

// The age keys are -16 for termin (-1 - 15), -9 for ohne29, -4 for ohne24, 996 for serie (1000 -
// 4), 9489 for jung2000 and 16798 for alt80. `listDays` is not set, so the default of a fresh run
// must reach at least the 15 days to termin.
TEST_F(ListingTest, CompactOrderByAgeAndByDistance) {
  ServerRecord& box = server("B", "u", 2);
  yearly(address(box, "alt80"), "G", 24, 12, 1980);     // 16798 days old today, in 3
  yearly(address(box, "jung2000"), "G", 28, 12, 2000);  // 9489 days old, in 7
  yearly(address(box, "ohne29"), "N", 29, 12);          // no year, in 8
  yearly(address(box, "ohne24"), "N", 24, 12);          // no year, in 3
  dated(address(box, "termin"), "T", makeDate(NO_YEAR, 1, 5), makeDate(2027, 1, 5));  // in 15
  dated(address(box, "serie"), "S", makeDate(2024, 3, 30), makeDate(2026, 12, 25));   // 996, in 4
  const struct {
    ListKind kind;
    std::vector<std::string> order;
  } cases[] = {
      // Youngest first; without a year the key is negative, so before all others.
      {ListKind::AgeList, {"termin", "ohne29", "ohne24", "serie", "jung2000", "alt80"}},
      // alt80 and ohne24 are both 3 days away: the one inserted later comes first.
      {ListKind::DateList, {"ohne24", "alt80", "serie", "jung2000", "ohne29", "termin"}},
  };
  // Both orders are taken from the same table, so the first listing must not rearrange the stored
  // dates.
  for (const auto& c : cases) {
    settings.listKind = c.kind;
    EXPECT_EQ(compactOrder(listing()), c.order) << static_cast<int>(c.kind);
  }
}

TEST_F(ListingTest, CompactListWithoutVerboseHasNoServerHeadings) {
  standardServers();
  settings.listKind = ListKind::DateList;
  settings.listDays = 30;
  // The name day of eva and the birthday of Anna Meier are both 3 days away; NETZ is walked after
  // BOX1, so the line of eva comes first.
  EXPECT_EQ(listing(),
            joined({
                "",
                "Termine in kompakter Form:",
                "",
                "eva@netz.de                  : GEBURTSTAG   >Mo 21.12.2026<    36J in     0 T.",
                "eva@netz.de                  : NAMENSTAG    >Do 24.12.2026<        in     3 T.",
                "Anna Meier@2:2426/1120.5     : GEBURTSTAG   >Do 24.12.2026<    46J in     3 T.",
                "Bernd Adam@2:2426/1120.6     : HOCHZEIT     >Di 29.12.2026<    26J in     8 T.",
                "",
                "4 Termine.",
                "",
            }));
}

// With four lines to a page, the opening step pauses before anything is printed. The blank line,
// the title, another blank and EINS fill the first page; ZWEI, DREI, a blank and the count fill
// the second. That makes three pauses and three keys, and only the closing blank line follows the
// last one.
TEST_F(ListingTest, PagingStartsOnAFreshScreen) {
  ServerRecord& box = server("B", "u", 2);
  AddressRecord& a = address(box, "a@b");
  yearly(a, "EINS", 22, 12, 2000);
  yearly(a, "ZWEI", 23, 12, 2000);
  yearly(a, "DREI", 24, 12, 2000);
  settings.pageMode = true;
  settings.pageLength = 4;
  settings.listKind = ListKind::DateList;
  ScriptedConsole console("abc");
  showListings();
  EXPECT_EQ(console.output(),
            PAUSE + "\nTermine in kompakter Form:\n\n" +
                "a@b                          : EINS         >Di 22.12.2026<    26J in     1 T.\n" +
                PAUSE +
                "a@b                          : ZWEI         >Mi 23.12.2026<    26J in     2 T.\n"
                "a@b                          : DREI         >Do 24.12.2026<    26J in     3 T.\n"
                "\n3 Termine.\n" +
                PAUSE + "\n");
  EXPECT_EQ(console.keysRead(), 3u);
}

TEST_F(ListingTest, BothListsShareOneLineCounter) {
  ServerRecord& box = server("B", "u", 2);
  yearly(address(box, "a@b"), "EINS", 22, 12, 2000);
  settings.pageMode = true;
  // After the address heading the second page takes the date line, a blank, the counts, two blanks
  // and the compact title: again six lines. The five lines left over do not fill a third page.
  settings.pageLength = 6;
  settings.verbose = true;
  settings.listKind = ListKind::AgeList;
  // Counted lines: the opening step pauses; then 6 lines to the address
  // heading; then the compact title ends the next page. A counter of its own
  // for the compact list would pause at its opening step instead.
  EXPECT_EQ(listing(),
            PAUSE + "\nTermine:\n\nServer: B (u) Netztyp: ZConnect\n\nAdresse: a@b\n" + PAUSE +
                "           EINS  Fr 22.12.2000 \xAF Di 22.12.2026 >>    26 J., noch     1 Tage.\n"
                "\n1 Server, 1 Adressen, 1 Termine.\n\n\nTermine in kompakter Form:\n" +
                PAUSE +
                "\na@b                          : EINS         >Di 22.12.2026<    26J in     1 T.\n"
                "\n1 Termine.\n\n");
}

TEST_F(ListingTest, WithoutPageModeNothingWaits) {
  standardServers();
  // In page mode a length of 1 would pause after every line, so a listing that ignored `pageMode`
  // would read the key and print the prompt.
  settings.pageLength = 1;
  settings.verbose = true;
  settings.listKind = ListKind::AgeList;
  ScriptedConsole console("x");
  showListings();
  EXPECT_EQ(console.keysRead(), 0u);
  EXPECT_EQ(console.output().find("Weiter"), std::string::npos);
}

// The compact list by key, and among equal keys the date met later in the
// walk first.
TEST_F(ListingTest, TheCompactListOrdersByKeyAndShowsTheLaterOfEqualKeysFirst) {
  struct Item {
    const char* name;
    std::int32_t daysSince;
    std::uint16_t daysUntil;
  };
  // The equal keys are spread out on purpose: a, c and f share the age key 90 with other items
  // between them, so the order among them cannot come from being neighbours in the table.
  const std::vector<Item> items = {
      {"a", 100, 10}, {"b", -1, 5}, {"c", 90, 0}, {"d", 200, 10}, {"e", -1, 0}, {"f", 105, 15},
  };
  // Age keys: a 90, b -6, c 90, d 190, e -1, f 90. Date keys: a 10, b 5, c 0, d 10, e 0, f 15.
  ServerRecord& box = server("BOX", "jb", 2);
  for (const Item& item : items) {
    // The next occurrence is built from `daysUntil`, because the listing measures the distance
    // from `settings.today` itself.
    const DateValue next = addDays(TODAY, item.daysUntil);
    // The origin only has to match the sign of `daysSince`. The year 2000 does not fit an age of
    // 100 days, so the expected order also shows that the key uses the stored number and not the
    // dates.
    const DateValue date =
        makeDate(item.daysSince < 0 ? NO_YEAR : 2000, monthOf(next), dayOf(next));
    // Each item gets an address of its own with a single letter as its name, so the first
    // character of an output line identifies the item.
    insertDateEntry(address(box, item.name).dates,
                    newDateEntry("GEBURTSTAG", date, next, 3, item.daysSince), InsertMode::AtEnd);
  }
  settings.listDays = 30;
  struct Case {
    ListKind kind;
    const char* order;
  } cases[] = {
      {ListKind::AgeList, "befcad"},
      {ListKind::DateList, "ecbdaf"},
  };
  for (const Case& c : cases) {
    settings.listKind = c.kind;
    const std::vector<std::string> lines = splitLines(listing());
    // Three lines stand before the dates (blank, title, blank) and three after them (blank, count,
    // blank). This has to be an ASSERT: with fewer lines the loop below would read past the end of
    // the vector.
    ASSERT_EQ(lines.size(), 3 + items.size() + 3) << static_cast<int>(c.kind);
    std::string order;
    for (std::size_t i = 3; i < 3 + items.size(); ++i) {
      order += lines[i].substr(0, 1);
    }
    EXPECT_EQ(order, c.order) << static_cast<int>(c.kind);
  }
}

}  // namespace
}  // namespace jubilot
