/*
 * Computes the keys by which the sorted tables order their records, and fills new records from
 * their parts. Text keys are built on demand: the texts are joined and folded first, then TextKey
 * packs the leading 16 bytes into two numbers. Address and listing keys read the settings at each
 * call, so keys made under different settings must not be compared with one another.
 */
#include "data/records.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "state/settings.h"
#include "support/strings.h"

namespace jubilot {

namespace {

// Eight bytes as one number, the first byte highest.
std::uint64_t highFirst(const char* bytes) {
  std::uint64_t word = wordAt(bytes);
  // A little-endian load puts the first byte lowest, so in "AB" the B would outweigh the A. After
  // the swap, comparing the numbers gives byte order.
  if constexpr (std::endian::native == std::endian::little) {
    word = __builtin_bswap64(word);
  }
  return word;
}

}  // namespace

TextKey::TextKey(Text text) : text_(std::move(text)) {
  // The zeros stand in for the bytes a shorter text lacks: "ABC" gives 0x4142430000000000 and 0.
  char first[16] = {};
  std::memcpy(first, text_.view().data(), std::min<std::size_t>(16, text_.size()));
  head_[0] = highFirst(first);
  head_[1] = highFirst(first + 8);
}

DateOrder::Key DateOrder::key(const DateEntry& entry) {
  return Key{entry.date, TextKey{entry.occasion.text()}, entry.leadDays};
}

AddressOrder::Key AddressOrder::key(const AddressRecord& address) {
  if (!settings.sortLastName) {
    // The address and the alias side by side, cut as the joined text would be.
    char joined[2 * Text::MAX_LENGTH];
    const std::size_t a = address.address.size();
    // The alias gets only the room the address leaves. The subtraction is unsigned, so it relies
    // on an address no longer than MAX_LENGTH.
    const std::size_t b = std::min(address.alias.size(), Text::MAX_LENGTH - a);
    std::memcpy(joined, address.address.view().data(), a);
    std::memcpy(joined + a, address.alias.view().data(), b);
    return TextKey{upperFolded(std::string_view(joined, a + b))};
  }
  return TextKey{upperFolded(lastNameKey(address.address) + address.alias.view())};
}

int AddressOrder::variant() {
  // Tells the two forms of key() apart: an order built under one number does not fit keys made
  // under the other.
  return settings.sortLastName ? 1 : 0;
}

ServerOrder::Key ServerOrder::key(const ServerRecord& server) {
  return TextKey{upperFolded(server.name)};
}

ListingOrder::Key ListingOrder::key(std::int32_t daysSince, std::uint16_t daysUntil) {
  if (settings.listKind == ListKind::AgeList) {
    // 3650 days from the origin and 10 days away gives 3640. Without a year daysSince is -1, so
    // the same 10 days give -11.
    return daysSince - static_cast<std::int32_t>(daysUntil);
  }
  return daysUntil;
}

ServerRecord newServer(std::string_view name) {
  ServerRecord server;
  server.name = name;
  return server;
}

AddressRecord newAddress(std::string_view address, std::string_view alias) {
  AddressRecord record;
  record.address = address;
  record.alias = alias;
  return record;
}

DateEntry newDateEntry(std::string_view occasion, DateValue date, DateValue nextDate,
                       std::uint16_t leadDays, std::int32_t daysSince) {
  return newDateEntry(StoredText(occasion), date, nextDate, leadDays, daysSince);
}
DateEntry newDateEntry(const StoredText& occasion, DateValue date, DateValue nextDate,
                       std::uint16_t leadDays, std::int32_t daysSince) {
  DateEntry entry;
  entry.occasion = occasion;
  entry.date = date;
  entry.nextDate = nextDate;
  entry.leadDays = leadDays;
  entry.daysSince = daysSince;
  return entry;
}

Occasion newOccasion(std::string_view name, std::string_view description) {
  Occasion occasion;
  occasion.name = name;
  occasion.description = description;
  return occasion;
}

Macro newMacro(std::string_view name, std::string_view value) {
  return Macro{name, value};
}

TextLine newTextLine(std::string_view text) {
  return TextLine{text};
}

LogEntry newLogEntry(std::string_view name, std::string_view occasion, DateValue date) {
  return LogEntry{StoredText(name), StoredText(occasion), date};
}
LogEntry newLogEntry(std::string_view name, const StoredText& occasion, DateValue date) {
  return LogEntry{StoredText(name), occasion, date};
}

SignatureBlock newSignatureBlock() {
  return SignatureBlock{};
}

Text lastNameKey(std::string_view address, bool sortLastName) {
  if (!sortLastName) {
    return Text(address);
  }
  const std::size_t at = address.find('@');
  const std::size_t end = at == std::string_view::npos ? address.size() : at;
  // With end at 0, end - 1 would wrap and rfind would also look behind the "@".
  const std::size_t space = end == 0 ? std::string_view::npos : address.rfind(' ', end - 1);
  if (space == std::string_view::npos) {
    return Text(address);
  }
  // In "Hans Peter Meier@1:2/3" end is 16 and space is 10, so the key starts with the 5 characters
  // from 11. Without an "@" end is the size, and the last piece appended is empty.
  Text key(address.substr(space + 1, end - space - 1));
  key += ' ';
  key += address.substr(0, space);
  key += address.substr(end);
  return key;
}

Text lastNameKey(std::string_view address) {
  return lastNameKey(address, settings.sortLastName);
}

}  // namespace jubilot
