#include "listing/listing_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "calendar/calendar.h"
#include "data/insertion.h"
#include "data/records.h"
#include "data/tables.h"
#include "listing/listings.h"
#include "state/settings.h"
#include "support/text.h"
#include "tests/support/fresh_run.h"
#include "tests/support/scripted_console.h"

namespace jubilot {
namespace {

using OrderTest = testing::FreshRunTest;

// A listed date with its key and its place in the walk, as an ordered list
// of data/insertion.h holds it: the compact list shows its dates in the
// order that inserting them one by one, Ascending, into such a list gives.
struct KeyedDate {
  std::int32_t key = 0;
  std::uint32_t position = 0;
};
struct KeyedDateOrder {
  using Key = std::int32_t;
  static Key key(const KeyedDate& date) { return date.key; }
};

// The positions of the keys in the order of the sorted insertion.
std::vector<std::uint32_t> insertionOrder(const std::vector<std::int32_t>& keys) {
  OrderedList<KeyedDate, KeyedDateOrder> list;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    list.insert(KeyedDate{keys[i], static_cast<std::uint32_t>(i)}, InsertMode::Ascending);
  }
  std::vector<std::uint32_t> order;
  for (const KeyedDate& date : list) {
    order.push_back(date.position);
  }
  return order;
}

// The key of each list kind, in the order of the sorted insertion: the age
// list by daysSince - daysUntil, the date list by daysUntil.
TEST_F(OrderTest, KeysByAgeOrByDistance) {
  // (daysSince, daysUntil): age keys 100-5=95, 50-40=10, -1-3=-4;
  // distance keys 5, 40, 3.
  const std::pair<std::int32_t, std::uint16_t> values[] = {{100, 5}, {50, 40}, {-1, 3}};
  struct Case {
    ListKind kind;
    std::vector<std::int32_t> keys;
    std::vector<std::uint32_t> order;
  } cases[] = {
      {ListKind::AgeList, {95, 10, -4}, {2, 1, 0}},
      {ListKind::DateList, {5, 40, 3}, {2, 0, 1}},
  };
  for (const Case& c : cases) {
    settings.listKind = c.kind;
    std::vector<std::int32_t> keys;
    for (const auto& [since, until] : values) {
      keys.push_back(ListingOrder::key(since, until));
    }
    EXPECT_EQ(keys, c.keys) << static_cast<int>(c.kind);
    EXPECT_EQ(orderAsInserted(keys), c.order) << static_cast<int>(c.kind);
  }
}

// Random entries of both list kinds, with few distinct keys (many ties), with
// keys spread so wide that they are not counted, and with the extremes of
// the key type, each against the order of the sorted insertion.
TEST_F(OrderTest, SameAsSortedInsertion) {
  struct Case {
    const char* why;
    ListKind kind;
    std::size_t count;
    std::int32_t lowSince, highSince;  // daysSince drawn from this range (-1: no year)
    std::uint16_t highUntil;           // daysUntil drawn from 0 .. highUntil
  } cases[] = {
      {"date list, a week ahead", ListKind::DateList, 3000, -1, 40000, 7},
      {"date list, a year ahead", ListKind::DateList, 5000, -1, 40000, 365},
      {"date list, one key only", ListKind::DateList, 500, -1, 40000, 0},
      {"age list, ages of a few days", ListKind::AgeList, 3000, -1, 20, 10},
      {"age list, ages over a century", ListKind::AgeList, 5000, -1, 40000, 365},
      {"age list, keys far apart: sorted, not counted", ListKind::AgeList, 2000,
       std::numeric_limits<std::int32_t>::min() + 65535, std::numeric_limits<std::int32_t>::max(),
       65535},
      {"age list, few entries over a wide window", ListKind::AgeList, 2000, -1, 3, 65535},
  };
  std::mt19937 random(20261221);
  for (const Case& c : cases) {
    settings.listKind = c.kind;
    std::uniform_int_distribution<std::int32_t> since(c.lowSince, c.highSince);
    std::uniform_int_distribution<int> until(0, c.highUntil);
    std::vector<std::int32_t> keys;
    for (std::size_t i = 0; i < c.count; ++i) {
      const std::int32_t daysSince = c.lowSince == -1 && random() % 4 == 0 ? -1 : since(random);
      const auto daysUntil = static_cast<std::uint16_t>(until(random));
      keys.push_back(ListingOrder::key(daysSince, daysUntil));
    }
    EXPECT_EQ(orderAsInserted(keys), insertionOrder(keys)) << c.why;
  }
}

TEST(OrderAsInserted, SmallCasesSpelledOut) {
  struct Case {
    std::vector<std::int32_t> keys;
    std::vector<std::uint32_t> order;
  } cases[] = {
      {{}, {}},
      {{5}, {0}},
      {{3, 3, 3}, {2, 1, 0}},
      {{2, 1, 2, 1, 0}, {4, 3, 1, 2, 0}},
      {{std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min(), 0,
        std::numeric_limits<std::int32_t>::min()},
       {3, 1, 2, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(orderAsInserted(c.keys), c.order) << ::testing::PrintToString(c.keys);
  }
}

constexpr DateValue TODAY = makeDate(2026, 12, 21);

// Servers with addresses of one to four dates each, many on the same day,
// some long addresses and some without a year; more than the console gets
// in one piece.
void manyDates() {
  std::mt19937 random(4711);
  const char* const occasions[] = {"GEBURTSTAG", "NAMENSTAG", "SILBERHOCHZEITSTAG", "T"};
  for (int s = 0; s < 3; ++s) {
    ServerRecord& server =
        insertServer(servers, newServer("BOX" + std::to_string(s)), InsertMode::AtEnd);
    for (int a = 0; a < 500; ++a) {
      const std::string name = (a % 7 == 0 ? "Hans Peter Mustermann-Langname " : "P ") +
                               std::to_string(a) + "@2:240/" + std::to_string(s);
      AddressRecord& address =
          insertAddress(server.addresses, newAddress(name, ""), InsertMode::AtEnd);
      for (std::uint32_t d = random() % 4; d < 4; ++d) {
        const DateValue next = addDays(TODAY, static_cast<std::int32_t>(random() % 40));
        const bool withYear = random() % 5 != 0;
        const DateValue date =
            makeDate(withYear ? 1930 + static_cast<unsigned>(random() % 90) : NO_YEAR,
                     monthOf(next), dayOf(next));
        insertDateEntry(address.dates,
                        newDateEntry(occasions[random() % 4], date, next, 3,
                                     withYear ? daysBetween(date, next) : -1),
                        InsertMode::AtEnd);
      }
    }
  }
}

// The compact list as the sorted insertion of every listed date gives it,
// each line made by compactListingLine.
std::string listByInsertion() {
  struct Listed {
    const AddressRecord* address;
    const DateEntry* entry;
    std::int32_t daysUntil;
  };
  std::vector<Listed> listed;
  std::vector<std::int32_t> keys;
  for (const ServerRecord& server : servers) {
    for (const AddressRecord& address : server.addresses) {
      for (const DateEntry& entry : address.dates) {
        if (isListed(entry.nextDate, settings.today, settings.listDays)) {
          const std::int32_t daysUntil = daysBetween(settings.today, entry.nextDate);
          listed.push_back(Listed{&address, &entry, daysUntil});
          keys.push_back(ListingOrder::key(entry.daysSince, static_cast<std::uint16_t>(daysUntil)));
        }
      }
    }
  }
  std::string out = "\nTermine in kompakter Form:\n\n";
  for (const std::uint32_t at : insertionOrder(keys)) {
    const Listed& date = listed[at];
    out +=
        compactListingLine(date.address->address.view(), *date.entry, date.daysUntil).str() + "\n";
  }
  return out + "\n" + std::to_string(listed.size()) + " Termine.\n\n";
}

const std::string PAUSE =
    "--- Weiter --- Bitte die Any-Key-Taste dr\x81"
    "cken ... :-)\r" +
    std::string(54, ' ') + "\r";

// The whole compact list of a large table, without and with page mode,
// against the list that the sorted insertion gives. In page mode every
// prompt follows a full page of lines (the first one comes before the
// list), and without the prompts the output is the same.
TEST_F(OrderTest, LargeCompactListAsBySortedInsertion) {
  manyDates();
  settings.today = TODAY;
  settings.listDays = 30;
  for (const ListKind kind : {ListKind::AgeList, ListKind::DateList}) {
    settings.listKind = kind;
    const std::string expected = listByInsertion();
    ASSERT_GT(expected.size(), 3u * 64 * 1024);
    settings.pageMode = false;
    {
      testing::ScriptedConsole console;
      showListings();
      EXPECT_EQ(console.output(), expected) << static_cast<int>(kind);
    }
    settings.pageMode = true;
    settings.pageLength = 23;
    testing::ScriptedConsole console;
    showListings();
    std::string output = console.output();
    ASSERT_EQ(output.compare(0, PAUSE.size(), PAUSE), 0);
    std::size_t pauses = 0;
    std::string withoutPauses;
    for (std::size_t from = 0;;) {
      const std::size_t at = output.find(PAUSE, from);
      const std::string page = output.substr(from, at - from);
      withoutPauses += page;
      if (at == std::string::npos) {
        break;
      }
      if (pauses > 0) {
        EXPECT_EQ(std::count(page.begin(), page.end(), '\n'), 23) << "page " << pauses;
      }
      ++pauses;
      from = at + PAUSE.size();
    }
    EXPECT_EQ(withoutPauses, expected) << static_cast<int>(kind);
    const auto counted =
        static_cast<std::size_t>(std::count(expected.begin(), expected.end(), '\n')) - 1;
    EXPECT_EQ(pauses, 1 + counted / 23);
  }
}

}  // namespace
}  // namespace jubilot
