// The records of the in-memory tables and the order of each sorted table.
//
// Every record owns its texts and the lists under it: a server its
// addresses, an address its date entries, an occasion its template lines, a
// signature block its lines. Lists that are only ever filled at the front or
// the end are std::list (the log, the largest of them, a std::deque); lists
// that can be kept sorted are OrderedList (data/insertion.h) with the order
// given here. Iteration always gives list order. The texts of the large
// tables (addresses, date entries, log entries) are StoredText: one pointer
// each, their bytes shared among copies (support/stored_text.h).
//
// The constructors (`newServer` ...) only fill the named fields; everything
// else is empty or 0. They can only fail with std::bad_alloc; the readers
// guard them with their own memory message (data/tables.h, withMemoryGuard).
#pragma once

#include <compare>
#include <cstdint>
#include <deque>
#include <list>
#include <string_view>

#include "calendar/date_value.h"
#include "data/insertion.h"
#include "support/stored_text.h"
#include "support/text.h"

namespace jubilot {

// One line of a text list (a mail, the report, the calendar, a template or a
// signature).
struct TextLine {
  Text text;
};
using TextList = std::list<TextLine>;

// A text as a sort key, ordered as Text orders: byte by byte by code page
// 437 codes, a text that begins a longer one before it. The first 16 bytes
// are kept beside the text as two numbers, so that most comparisons in a
// large table are decided without reading the text itself.
class TextKey {
 public:
  TextKey() = default;
  explicit TextKey(Text text);

  const Text& text() const { return text_; }

  // The first 16 bytes as one number pair in the same order: keys whose
  // heads differ are ordered by their heads alone.
  struct Head {
    std::uint64_t high;
    std::uint64_t low;
    friend auto operator<=>(const Head&, const Head&) = default;
  };
  Head head() const { return Head{head_[0], head_[1]}; }

  friend std::strong_ordering operator<=>(const TextKey& a, const TextKey& b) {
    if (a.head_[0] != b.head_[0]) {
      return a.head_[0] <=> b.head_[0];
    }
    if (a.head_[1] != b.head_[1]) {
      return a.head_[1] <=> b.head_[1];
    }
    return a.text_.view() <=> b.text_.view();
  }
  friend bool operator==(const TextKey& a, const TextKey& b) { return a.text_ == b.text_; }

 private:
  // Bytes 0-7 and 8-15, the first byte highest, zeros past the end. Zeros
  // past the end can make two heads equal where the texts differ (a text
  // that ends against one that goes on with byte 0), never unequal in the
  // wrong direction; equal heads fall back to the texts.
  std::uint64_t head_[2] = {0, 0};
  Text text_;
};

// One recurring or one-time date of an address.
struct DateEntry {
  StoredText occasion;  // names an occasion of the CFG file
  // The date macro as written, upper-cased; none for a plain date.
  OptionalStoredText macroText;
  DateValue date = 0;          // as written, or the macro's origin; the year may be NO_YEAR
  DateValue nextDate = 0;      // next occurrence on or after today
  std::uint16_t leadDays = 0;  // days before nextDate at which the mail is due
  std::int32_t daysSince = 0;  // days from date to nextDate; -1 without a year
};

// Date entries: by date (a date without a year before every date with one),
// then by occasion text byte by byte, then by lead days.
struct DateOrder {
  struct Key {
    DateValue date;
    TextKey occasion;
    std::uint16_t leadDays;
    friend auto operator<=>(const Key&, const Key&) = default;
  };
  static Key key(const DateEntry& entry);
};
using DateEntryList = OrderedList<DateEntry, DateOrder>;

// One recipient, or a calendar entry when `address` begins with "*".
struct AddressRecord {
  StoredText address;  // the recipient's address as written; not empty
  StoredText alias;    // optional second field; may be empty
  DateEntryList dates;
};

// Addresses: by the folded form of lastNameKey(address) followed directly by
// the alias. The key depends on settings.sortLastName.
struct AddressOrder {
  using Key = TextKey;
  static Key key(const AddressRecord& address);
  static int variant();
};
using AddressList = OrderedList<AddressRecord, AddressOrder>;

// One CrossPoint box through which mails go. The DAT reader sets `name`; the
// CrossPoint step fills the rest.
struct ServerRecord {
  Text name;  // box name as written in the DAT file; may be empty
  Text userName;
  Text fileName;
  Text realName;
  Text pointName;
  Text domain;
  Text email;  // the box's sender address, where the box database has one
  std::uint8_t netType = 0;
  std::uint8_t script = 0;
  AddressList addresses;
};

// Servers: by the folded form of the name.
struct ServerOrder {
  using Key = TextKey;
  static Key key(const ServerRecord& server);
};
using ServerTable = OrderedList<ServerRecord, ServerOrder>;

// One occasion of the CFG file with its mail template.
struct Occasion {
  Text name;  // upper-cased
  Text description;
  TextList templateLines;  // the template, line by line
};
using OccasionTable = std::list<Occasion>;

// One text macro of the DAT file.
struct Macro {
  Text name;  // upper-cased, begins with "$"
  Text value;
};
using MacroTable = std::list<Macro>;

// One line of the log.
struct LogEntry {
  StoredText name;      // address text of the logged date, possibly with a mark in front
  StoredText occasion;  // upper-cased
  DateValue date = 0;
};
// A log holds one entry per line it ever got, filled at its ends only: a
// deque keeps them side by side, without the two links of a list node.
// Putting an entry at either end keeps every other entry in its place.
using LogTable = std::deque<LogEntry>;

struct SignatureBlock {
  TextList lines;
};
using SignatureTable = std::list<SignatureBlock>;

// The dates of the compact listing (listing/listing_order.h): in the age
// list (settings.listKind AgeList) by daysSince minus daysUntil, otherwise
// by daysUntil.
struct ListingOrder {
  using Key = std::int32_t;
  // The key of a date that is daysUntil days away and daysSince days from
  // its origin.
  static Key key(std::int32_t daysSince, std::uint16_t daysUntil);
};

ServerRecord newServer(std::string_view name);
AddressRecord newAddress(std::string_view address, std::string_view alias);
// macroText stays none; the DAT reader sets it for macro dates.
DateEntry newDateEntry(std::string_view occasion, DateValue date, DateValue nextDate,
                       std::uint16_t leadDays, std::int32_t daysSince);
DateEntry newDateEntry(const StoredText& occasion, DateValue date, DateValue nextDate,
                       std::uint16_t leadDays, std::int32_t daysSince);
Occasion newOccasion(std::string_view name, std::string_view description);
Macro newMacro(std::string_view name, std::string_view value);
TextLine newTextLine(std::string_view text);
LogEntry newLogEntry(std::string_view name, std::string_view occasion, DateValue date);
LogEntry newLogEntry(std::string_view name, const StoredText& occasion, DateValue date);
SignatureBlock newSignatureBlock();

// The text by which an address is ordered. With sortLastName off it is the
// address itself. With it on, the last word before the first "@" moves to
// the front, followed by a space and the words before it, then the "@" and
// the rest: "Hans Peter Meier@1:2/3" gives "Meier Hans Peter@1:2/3". An
// address without a space before its "@" stays as it is.
Text lastNameKey(std::string_view address, bool sortLastName);
// The same with settings.sortLastName.
Text lastNameKey(std::string_view address);

}  // namespace jubilot
