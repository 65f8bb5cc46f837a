#include "listing/listings.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "calendar/calendar.h"
#include "calendar/date_format.h"
#include "calendar/name_tables.h"
#include "data/tables.h"
#include "output/server_boxes.h"
#include "state/settings.h"
#include "support/console.h"
#include "support/strings.h"

namespace jubilot {

namespace {

// Every text the listings show, in the order in which it appears.
namespace shown {
// Verbose list.
constexpr std::string_view VERBOSE_TITLE = "Termine:";
constexpr std::string_view SERVER_HEAD = "Server: ";
constexpr std::string_view SERVER_USER_OPEN = " (";
constexpr std::string_view SERVER_NET_TYPE = ") Netztyp: ";
constexpr std::string_view ADDRESS_HEAD = "Adresse: ";
constexpr std::string_view ALIAS_OPEN = " (";
constexpr std::string_view ALIAS_CLOSE = ")";
constexpr std::string_view OCCASION_GAP = "  ";
constexpr std::string_view NO_WEEKDAY = "   ";
constexpr std::string_view NO_YEAR_DIGITS = "    ";
constexpr std::string_view NEXT_DATE_ARROW = " \xAF ";
constexpr std::string_view AGE_ARROW = " >> ";
constexpr std::string_view VERBOSE_NO_AGE = "         ";
constexpr std::string_view VERBOSE_YEARS = " J.,";
constexpr std::string_view VERBOSE_DAYS = " T.,";
constexpr std::string_view REMAINING = " noch ";
constexpr std::string_view REMAINING_UNIT = " Tage.";
constexpr std::string_view COUNT_SERVERS = " Server, ";
constexpr std::string_view COUNT_ADDRESSES = " Adressen, ";
constexpr std::string_view COUNT_DATES = " Termine.";
// Compact list.
constexpr std::string_view COMPACT_TITLE = "Termine in kompakter Form:";
constexpr char ADDRESS_CUT_MARK = '\xAF';
constexpr std::string_view OCCASION_SEPARATOR = ": ";
constexpr std::string_view NEXT_DATE_OPEN = " >";
constexpr std::string_view NEXT_DATE_CLOSE = "< ";
constexpr std::string_view COMPACT_NO_AGE = "      ";
constexpr std::string_view COMPACT_YEARS = "J";
constexpr std::string_view COMPACT_DAYS = "T";
constexpr std::string_view DISTANCE = " in ";
constexpr std::string_view DISTANCE_UNIT = " T.";
constexpr std::string_view COMPACT_COUNT = " Termine.";
}  // namespace shown

// Column widths.
constexpr std::size_t OCCASION_WIDTH = 15;  // verbose: occasion right-aligned
constexpr std::size_t NUMBER_WIDTH = 5;     // ages and day counts
constexpr std::size_t ADDRESS_WIDTH = 29;   // compact: address column
constexpr std::size_t ADDRESS_CUT = 28;     // compact: characters kept of a longer address
constexpr std::size_t LABEL_WIDTH = 43;     // compact: address, ": " and occasion
constexpr std::size_t WEEKDAY_LETTERS = 2;
constexpr std::int32_t NO_AGE = -1;  // daysSince of a date without a year
constexpr std::int32_t DAYS_PER_YEAR = 365;

// Blanks in front of the text up to `width`; a longer text stays whole.
Text rightAligned(std::string_view text, std::size_t width) {
  Text result;
  if (text.size() < width) {
    result = charString(' ', width - text.size());
  }
  result += text;
  return result;
}

Text signedNumberText(std::int32_t value) {
  if (value < 0) {
    return "-" + numberToText(0u - static_cast<std::uint32_t>(value));
  }
  return numberToText(static_cast<std::uint32_t>(value));
}

Text number(std::int32_t value) {
  return rightAligned(signedNumberText(value), NUMBER_WIDTH);
}

// The first two letters of the German weekday name.
std::string_view weekdayShort(DateValue d) {
  return weekdayName(weekdayOf(d), Language::German).substr(0, WEEKDAY_LETTERS);
}

bool sameDayAndMonth(DateValue a, DateValue b) {
  return dayOf(a) == dayOf(b) && monthOf(a) == monthOf(b);
}

// The age with its unit: whole years when the next occurrence is an
// anniversary of the date, otherwise days; blanks without a year.
Text ageText(std::int32_t daysSince, DateValue date, DateValue nextDate, std::string_view noAge,
             std::string_view years, std::string_view days) {
  if (daysSince == NO_AGE) {
    return noAge;
  }
  if (sameDayAndMonth(date, nextDate)) {
    return number(daysSince / DAYS_PER_YEAR) + years;
  }
  return number(daysSince) + days;
}

// Weekday, blank and the date with a four-digit year.
Text weekdayAndDate(DateValue d) {
  return Text(weekdayShort(d)) + ' ' + formatDate(d, DateStyle::German);
}

// A line of at most Text::MAX_LENGTH bytes, built in place; what goes
// beyond is dropped, as appending to a Text drops it.
class LineBuilder {
 public:
  void add(std::string_view text) {
    const std::size_t n = std::min(text.size(), Text::MAX_LENGTH - size_);
    if (n > 0) {
      std::memcpy(bytes_ + size_, text.data(), n);
      size_ += n;
    }
  }
  // Cuts or fills with blanks to exactly `width` bytes.
  void fit(std::size_t width) {
    if (size_ < width) {
      std::memset(bytes_ + size_, ' ', width - size_);
    }
    size_ = width;
  }
  Text text() const { return Text(std::string_view(bytes_, size_)); }

 private:
  char bytes_[Text::MAX_LENGTH];
  std::size_t size_ = 0;
};

// One line counter for everything a listing prints.
struct Pager {
  int lines;
  void step() { pageStep(lines, settings.pageLength); }
  void line(std::string_view text) { printPagedLine(text, lines); }
};

struct VerboseCounts {
  std::uint32_t servers = 0;
  std::uint32_t addresses = 0;
  std::uint32_t dates = 0;
};

void printServerHeading(const ServerRecord& server, Pager& pager) {
  pager.line("");
  pager.line(shown::SERVER_HEAD + server.name + shown::SERVER_USER_OPEN + server.userName +
             shown::SERVER_NET_TYPE + netTypeName(server.netType));
}

void printAddressHeading(const AddressRecord& address, Pager& pager) {
  Text heading = shown::ADDRESS_HEAD + address.address;
  if (!address.alias.empty()) {
    heading += shown::ALIAS_OPEN;
    heading += address.alias;
    heading += shown::ALIAS_CLOSE;
  }
  pager.line("");
  pager.line(heading);
}

// Walks every listed date; prints the verbose list when asked and collects
// the compact list's entries when there is one.
void walkListedDates(Pager& pager, bool verbose, std::vector<ListingEntry>* collected) {
  VerboseCounts counts;
  if (verbose) {
    pager.step();
    pager.line("");
    pager.line(shown::VERBOSE_TITLE);
  }
  for (const ServerRecord& server : servers) {
    bool serverShown = false;
    for (const AddressRecord& address : server.addresses) {
      bool addressShown = false;
      for (const DateEntry& entry : address.dates) {
        if (!isListed(entry.nextDate, settings.today, settings.listDays)) {
          continue;
        }
        const std::int32_t daysUntil = daysBetween(settings.today, entry.nextDate);
        if (verbose) {
          if (!serverShown) {
            printServerHeading(server, pager);
            serverShown = true;
            ++counts.servers;
          }
          if (!addressShown) {
            printAddressHeading(address, pager);
            addressShown = true;
            ++counts.addresses;
          }
          pager.line(verboseDateLine(entry, daysUntil));
          ++counts.dates;
        }
        if (collected != nullptr) {
          collected->push_back(newListingEntry(address.address, address.alias, entry.occasion,
                                               entry.date, entry.nextDate, entry.daysSince,
                                               static_cast<std::uint16_t>(daysUntil)));
        }
      }
    }
  }
  if (verbose) {
    pager.line("");
    pager.line(numberToText(counts.servers) + shown::COUNT_SERVERS +
               numberToText(counts.addresses) + shown::COUNT_ADDRESSES +
               numberToText(counts.dates) + shown::COUNT_DATES);
    writeLine();
  }
}

// The order that inserting every entry Ascending into a listing table gives:
// by key, and among equal keys the entry met later first. A stable sort of
// the entries taken from the last to the first gives the same in
// O(n log n).
void sortAsInserted(std::vector<ListingEntry>& entries) {
  std::reverse(entries.begin(), entries.end());
  std::stable_sort(entries.begin(), entries.end(),
                   [](const ListingEntry& a, const ListingEntry& b) {
                     return ListingOrder::key(a) < ListingOrder::key(b);
                   });
}

void printCompactList(Pager& pager, const std::vector<ListingEntry>& entries) {
  pager.step();
  pager.line("");
  pager.line(shown::COMPACT_TITLE);
  pager.line("");
  std::uint32_t count = 0;
  for (const ListingEntry& entry : entries) {
    pager.line(compactListingLine(entry));
    ++count;
  }
  pager.line("");
  pager.line(numberToText(count) + shown::COMPACT_COUNT);
  writeLine();
}

}  // namespace

bool isListed(DateValue nextDate, DateValue today, std::uint16_t listDays) {
  const std::int32_t days = daysBetween(today, nextDate);
  return days >= 0 && days <= listDays;
}

ListingEntry& insertListingEntry(ListingTable& table, ListingEntry entry, InsertMode mode) {
  return table.insert(entry, mode);
}

Text verboseDateLine(const DateEntry& entry, std::int32_t daysUntil) {
  Text line = rightAligned(entry.occasion, OCCASION_WIDTH);
  line += shown::OCCASION_GAP;
  if (hasYear(entry.date)) {
    line += weekdayAndDate(entry.date);
  } else {
    line += shown::NO_WEEKDAY;
    line += formatDate(entry.date, DateStyle::German);
    line += shown::NO_YEAR_DIGITS;
  }
  line += shown::NEXT_DATE_ARROW;
  line += weekdayAndDate(entry.nextDate);
  line += shown::AGE_ARROW;
  line += ageText(entry.daysSince, entry.date, entry.nextDate, shown::VERBOSE_NO_AGE,
                  shown::VERBOSE_YEARS, shown::VERBOSE_DAYS);
  line += shown::REMAINING;
  line += number(daysUntil);
  line += shown::REMAINING_UNIT;
  return line;
}

Text compactListingLine(const ListingEntry& entry) {
  // Built in one buffer: a listing has a line per date, and the texts of a
  // line would otherwise grow and move several times.
  LineBuilder line;
  const Text& address = *entry.address;
  if (address.size() > ADDRESS_WIDTH) {
    line.add(address.view().substr(0, ADDRESS_CUT));
    line.add(std::string_view(&shown::ADDRESS_CUT_MARK, 1));
  } else {
    line.add(address);
    line.fit(ADDRESS_WIDTH);
  }
  line.add(shown::OCCASION_SEPARATOR);
  line.add(*entry.occasion);
  line.fit(LABEL_WIDTH);
  line.add(shown::NEXT_DATE_OPEN);
  line.add(weekdayAndDate(entry.nextDate));
  line.add(shown::NEXT_DATE_CLOSE);
  line.add(ageText(entry.daysSince, entry.date, entry.nextDate, shown::COMPACT_NO_AGE,
                   shown::COMPACT_YEARS, shown::COMPACT_DAYS));
  line.add(shown::DISTANCE);
  line.add(number(entry.daysUntil));
  line.add(shown::DISTANCE_UNIT);
  return line.text();
}

void showListings() {
  const bool compact = settings.listKind != ListKind::NoList;
  if (!settings.verbose && !compact) {
    return;
  }
  Pager pager{settings.pageLength};
  freeListingEntries();
  std::vector<ListingEntry> entries;
  walkListedDates(pager, settings.verbose, compact ? &entries : nullptr);
  if (compact) {
    sortAsInserted(entries);
    printCompactList(pager, entries);
  }
}

}  // namespace jubilot
