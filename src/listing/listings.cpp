#include "listing/listings.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/calendar.h"
#include "calendar/date_format.h"
#include "calendar/name_tables.h"
#include "data/tables.h"
#include "listing/listing_order.h"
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

// The first two letters of the German weekday name.
std::string_view weekdayShort(DateValue d) {
  return weekdayName(weekdayOf(d), Language::German).substr(0, WEEKDAY_LETTERS);
}

// Whether a date `daysUntil` days ahead of today is listed.
bool withinListing(std::int32_t daysUntil, std::uint16_t listDays) {
  return daysUntil >= 0 && daysUntil <= listDays;
}

// A line of at most Text::MAX_LENGTH bytes, built in place; what goes
// beyond is dropped, as appending to a Text drops it. Building a line
// touches no heap.
class LineBuilder {
 public:
  void add(std::string_view text) {
    const std::size_t n = std::min(text.size(), Text::MAX_LENGTH - size_);
    if (n > 0) {
      std::memcpy(bytes_ + size_, text.data(), n);
      size_ += n;
    }
  }
  // Blanks in front of the text up to `width`; a longer text stays whole.
  void addRightAligned(std::string_view text, std::size_t width) {
    if (text.size() < width) {
      addBlanks(width - text.size());
    }
    add(text);
  }
  // Cuts or fills with blanks to exactly `width` bytes.
  void fit(std::size_t width) {
    if (size_ < width) {
      addBlanks(width - size_);
    }
    size_ = std::min(size_, width);
  }
  // The number in decimal, a minus sign in front of a negative one, right
  // aligned in the column of ages and day counts.
  void addNumber(std::int32_t value) {
    char digits[16];
    std::size_t pos = sizeof digits;
    std::uint32_t magnitude =
        value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    do {
      digits[--pos] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude > 0);
    if (value < 0) {
      digits[--pos] = '-';
    }
    addRightAligned(std::string_view(digits + pos, sizeof digits - pos), NUMBER_WIDTH);
  }
  // Weekday, blank and the date with a four-digit year.
  void addWeekdayAndDate(DateValue d) {
    add(weekdayShort(d));
    add(" ");
    add(formatDate(d, DateStyle::German));
  }
  // The age with its unit: whole years when the next occurrence is an
  // anniversary of the date (28 February of a common year is one of
  // 29 February), otherwise days; blanks without a year.
  void addAge(std::int32_t daysSince, DateValue date, DateValue nextDate, std::string_view noAge,
              std::string_view years, std::string_view days) {
    if (daysSince == NO_AGE) {
      add(noAge);
      return;
    }
    const Age age = ageOn(daysSince, date, nextDate);
    addNumber(age.count);
    add(age.inYears ? years : days);
  }
  std::string_view view() const { return std::string_view(bytes_, size_); }

 private:
  void addBlanks(std::size_t count) {
    const std::size_t n = std::min(count, Text::MAX_LENGTH - size_);
    std::memset(bytes_ + size_, ' ', n);
    size_ += n;
  }

  char bytes_[Text::MAX_LENGTH];
  std::size_t size_ = 0;
};

// Weekday, blank and the date with a four-digit year, as a text.
Text weekdayAndDateText(DateValue d) {
  LineBuilder text;
  text.addWeekdayAndDate(d);
  return Text(text.view());
}

// What a listing shows of a next occurrence: the days from today and the
// weekday with the date. A listing of many dates meets the same few hundred
// next occurrences again and again, so each is worked out once and kept in
// a ring of slots indexed by its day number (dayNumber); that gives every
// date of SLOT_COUNT days in a row a slot of its own, and a date that finds
// its slot taken by another one simply takes it over.
class NextDates {
 public:
  struct Shown {
    DateValue nextDate = 0;
    bool filled = false;
    std::int32_t daysUntil = 0;
    Text weekdayAndDate;
  };

  const Shown& of(DateValue nextDate) {
    Shown& slot = slots_[static_cast<std::uint32_t>(dayNumber(nextDate)) % SLOT_COUNT];
    if (!slot.filled || slot.nextDate != nextDate) {
      slot.nextDate = nextDate;
      slot.filled = true;
      slot.daysUntil = daysBetween(settings.today, nextDate);
      slot.weekdayAndDate = weekdayAndDateText(nextDate);
    }
    return slot;
  }

 private:
  static constexpr std::size_t SLOT_COUNT = 1024;
  std::vector<Shown> slots_ = std::vector<Shown>(SLOT_COUNT);
};

void addVerboseDateLine(LineBuilder& line, const DateEntry& entry, std::int32_t daysUntil,
                        std::string_view nextWeekdayAndDate) {
  line.addRightAligned(entry.occasion, OCCASION_WIDTH);
  line.add(shown::OCCASION_GAP);
  if (hasYear(entry.date)) {
    line.addWeekdayAndDate(entry.date);
  } else {
    line.add(shown::NO_WEEKDAY);
    line.add(formatDate(entry.date, DateStyle::German));
    line.add(shown::NO_YEAR_DIGITS);
  }
  line.add(shown::NEXT_DATE_ARROW);
  line.add(nextWeekdayAndDate);
  line.add(shown::AGE_ARROW);
  line.addAge(entry.daysSince, entry.date, entry.nextDate, shown::VERBOSE_NO_AGE,
              shown::VERBOSE_YEARS, shown::VERBOSE_DAYS);
  line.add(shown::REMAINING);
  line.addNumber(daysUntil);
  line.add(shown::REMAINING_UNIT);
}

// The fields of one line of the compact list.
struct CompactFields {
  std::string_view address;
  std::string_view occasion;
  DateValue date;
  DateValue nextDate;
  std::int32_t daysSince;
  std::uint16_t daysUntil;
  std::string_view nextWeekdayAndDate;
};

void addCompactLine(LineBuilder& line, const CompactFields& fields) {
  const std::string_view address = fields.address;
  if (address.size() > ADDRESS_WIDTH) {
    line.add(address.substr(0, ADDRESS_CUT));
    line.add(std::string_view(&shown::ADDRESS_CUT_MARK, 1));
  } else {
    line.add(address);
    line.fit(ADDRESS_WIDTH);
  }
  line.add(shown::OCCASION_SEPARATOR);
  line.add(fields.occasion);
  line.fit(LABEL_WIDTH);
  line.add(shown::NEXT_DATE_OPEN);
  line.add(fields.nextWeekdayAndDate);
  line.add(shown::NEXT_DATE_CLOSE);
  line.addAge(fields.daysSince, fields.date, fields.nextDate, shown::COMPACT_NO_AGE,
              shown::COMPACT_YEARS, shown::COMPACT_DAYS);
  line.add(shown::DISTANCE);
  line.addNumber(fields.daysUntil);
  line.add(shown::DISTANCE_UNIT);
}

// Everything a listing prints, with one line counter. The text is collected
// and handed to the console in pieces of about OUTPUT_PIECE bytes; in page
// mode all that is collected goes out before each count, so that a page
// prompt always follows the lines above it.
class Pager {
 public:
  explicit Pager(int lines) : lines_(lines) { pending_.reserve(OUTPUT_PIECE + Text::MAX_LENGTH); }
  void step() {
    if (settings.pageMode) {
      flush();
    }
    pageStep(lines_, settings.pageLength);
  }
  // The text and a line end, then one count.
  void line(std::string_view text) {
    endUncounted(text);
    step();
  }
  // The text and a line end without a count.
  void endUncounted(std::string_view text = {}) {
    pending_.append(text);
    pending_ += '\n';
    if (pending_.size() >= OUTPUT_PIECE) {
      flush();
    }
  }
  // Hands what is collected to the console; it is dropped also when the
  // console fails, so that nothing goes out twice.
  void flush() {
    if (pending_.empty()) {
      return;
    }
    try {
      writeText(pending_);
    } catch (...) {
      pending_.clear();
      throw;
    }
    pending_.clear();
  }

 private:
  static constexpr std::size_t OUTPUT_PIECE = 64 * 1024;
  std::string pending_;
  int lines_;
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
  LineBuilder heading;
  heading.add(shown::ADDRESS_HEAD);
  heading.add(address.address);
  if (!address.alias.empty()) {
    heading.add(shown::ALIAS_OPEN);
    heading.add(address.alias);
    heading.add(shown::ALIAS_CLOSE);
  }
  pager.line("");
  pager.line(heading.view());
}

// One date of the compact list: the texts stay in the tables; the address
// is a copy that shares their bytes, so that its bytes can be fetched
// ahead without first reading the address record.
struct ListedDate {
  StoredText address;
  const DateEntry* entry;
};

// The compact list's dates in walk order, with the sort key of each.
struct CompactDates {
  std::vector<ListedDate> dates;
  std::vector<ListingOrder::Key> keys;
};

// Walks every listed date; prints the verbose list when asked and collects
// the compact list's dates when there is one.
void walkListedDates(Pager& pager, NextDates& nextDates, bool verbose, CompactDates* collected) {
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
        const NextDates::Shown& next = nextDates.of(entry.nextDate);
        if (!withinListing(next.daysUntil, settings.listDays)) {
          continue;
        }
        const std::int32_t daysUntil = next.daysUntil;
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
          LineBuilder line;
          addVerboseDateLine(line, entry, daysUntil, next.weekdayAndDate);
          pager.line(line.view());
          ++counts.dates;
        }
        if (collected != nullptr) {
          collected->dates.push_back(ListedDate{address.address, &entry});
          collected->keys.push_back(
              ListingOrder::key(entry.daysSince, static_cast<std::uint16_t>(daysUntil)));
        }
      }
    }
  }
  if (verbose) {
    pager.line("");
    pager.line(numberToText(counts.servers) + shown::COUNT_SERVERS +
               numberToText(counts.addresses) + shown::COUNT_ADDRESSES +
               numberToText(counts.dates) + shown::COUNT_DATES);
    pager.endUncounted();
  }
}

// The compact list visits the tables in the order of its keys, which has
// nothing to do with where the records lie in memory: asking early for the
// records of the lines a little ahead lets their loading overlap.
constexpr std::size_t PREFETCH_DISTANCE = 8;

// A hint to the processor only: it loads nothing and cannot fail.
void prefetch(const void* at) {
  __builtin_prefetch(at);
}

// The date entry (its occasion, then its dates) and the bytes of the
// address.
void prefetchListedDate(const ListedDate& listed) {
  // An entry may stand across two cache lines: its first and last bytes.
  prefetch(listed.entry);
  prefetch(reinterpret_cast<const char*>(listed.entry) + sizeof(DateEntry) - 1);
  prefetch(listed.address.c_str());
}

void printCompactList(Pager& pager, NextDates& nextDates, CompactDates& collected) {
  const std::vector<std::uint32_t> order = orderAsInserted(collected.keys);
  collected.keys = {};
  pager.step();
  pager.line("");
  pager.line(shown::COMPACT_TITLE);
  pager.line("");
  const std::vector<ListedDate>& dates = collected.dates;
  for (std::size_t i = 0; i < order.size(); ++i) {
    // Two steps ahead: the place of a coming line, then its records.
    if (i + 2 * PREFETCH_DISTANCE < order.size()) {
      prefetch(&dates[order[i + 2 * PREFETCH_DISTANCE]]);
    }
    if (i + PREFETCH_DISTANCE < order.size()) {
      prefetchListedDate(dates[order[i + PREFETCH_DISTANCE]]);
    }
    const ListedDate& listed = dates[order[i]];
    const DateEntry& entry = *listed.entry;
    const NextDates::Shown& next = nextDates.of(entry.nextDate);
    LineBuilder line;
    addCompactLine(line, CompactFields{listed.address, entry.occasion, entry.date, entry.nextDate,
                                       entry.daysSince, static_cast<std::uint16_t>(next.daysUntil),
                                       next.weekdayAndDate});
    pager.line(line.view());
  }
  pager.line("");
  pager.line(numberToText(static_cast<std::uint32_t>(order.size())) + shown::COMPACT_COUNT);
  pager.endUncounted();
}

}  // namespace

bool isListed(DateValue nextDate, DateValue today, std::uint16_t listDays) {
  return withinListing(daysBetween(today, nextDate), listDays);
}

Text verboseDateLine(const DateEntry& entry, std::int32_t daysUntil) {
  LineBuilder line;
  addVerboseDateLine(line, entry, daysUntil, weekdayAndDateText(entry.nextDate));
  return Text(line.view());
}

Text compactListingLine(std::string_view address, const DateEntry& entry, std::int32_t daysUntil) {
  LineBuilder line;
  addCompactLine(line, CompactFields{address, entry.occasion, entry.date, entry.nextDate,
                                     entry.daysSince, static_cast<std::uint16_t>(daysUntil),
                                     weekdayAndDateText(entry.nextDate)});
  return Text(line.view());
}

void showListings() {
  const bool compact = settings.listKind != ListKind::NoList;
  if (!settings.verbose && !compact) {
    return;
  }
  Pager pager{settings.pageLength};
  try {
    NextDates nextDates;
    CompactDates collected;
    walkListedDates(pager, nextDates, settings.verbose, compact ? &collected : nullptr);
    if (compact) {
      printCompactList(pager, nextDates, collected);
    }
  } catch (...) {
    // What was printed before the failure still goes out, as each line did.
    pager.flush();
    throw;
  }
  pager.flush();
}

}  // namespace jubilot
