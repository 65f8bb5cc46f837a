#include "data/dat_file.h"

#include <cstdint>
#include <new>
#include <optional>
#include <string_view>
#include <utility>

#include "calendar/calendar.h"
#include "calendar/date_value.h"
#include "data/cfg_file.h"
#include "data/dat_date_field.h"
#include "data/dat_messages.h"
#include "data/line_reader.h"
#include "data/records.h"
#include "data/tables.h"
#include "platform/reading.h"
#include "platform/stop.h"
#include "state/file_names.h"
#include "state/settings.h"
#include "support/console.h"
#include "support/strings.h"

namespace jubilot {
namespace {

using namespace dat_messages;

// The largest lead time: the entry keeps it in 16 bits.
constexpr std::uint32_t MAX_LEAD_DAYS = 65535;
constexpr char CALENDAR_MARK = '*';

enum class Kind { None, Macro, Server, Address, Date };

// True when the word, upper-cased, is `upper`.
bool isWord(std::string_view word, std::string_view upper) {
  if (word.size() != upper.size()) {
    return false;
  }
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (upperChar(word[i]) != upper[i]) {
      return false;
    }
  }
  return true;
}

// The kind of a record by a kind word of more than one letter, in any case.
Kind longKindOf(std::string_view word) {
  if (isWord(word, "MAKRO")) {
    return Kind::Macro;
  }
  if (isWord(word, "SERVER")) {
    return Kind::Server;
  }
  if (isWord(word, "ADRESSE")) {
    return Kind::Address;
  }
  if (isWord(word, "DATUM")) {
    return Kind::Date;
  }
  return Kind::None;
}

// The kind of a record by its kind word, in any case. Most kind words are
// a single letter.
inline Kind kindOf(std::string_view word) {
  if (word.size() != 1) {
    return longKindOf(word);
  }
  switch (upperChar(word.front())) {
    case 'M': return Kind::Macro;
    case 'S': return Kind::Server;
    case 'A': return Kind::Address;
    case 'D': return Kind::Date;
    default: return Kind::None;
  }
}

InsertMode insertModeFromSettings() {
  if (!settings.sort) {
    return InsertMode::AtEnd;
  }
  return settings.sortInverse ? InsertMode::Descending : InsertMode::Ascending;
}

// The reader's state during its one pass: the line rest, the kind word of
// the record at hand, and the server and address that are open.
struct DatReader {
  LineSource& source;
  std::string path;
  // The mode of the settings. In a sorted mode, the addresses of a server
  // and the dates of an address are put at the end while they are read and
  // sorted once when the server or address ends (sortAsInserted), which
  // gives the list that inserting each with the mode would have built.
  InsertMode mode = InsertMode::AtEnd;
  FieldRest rest{};
  // The occasion of a date record whose next field begins on a later line.
  Text keptOccasion{};
  // The record at hand: its kind, and whether its kind word was empty (a
  // record nevertheless when its line has a ":").
  Kind kind = Kind::None;
  bool noKindWord = true;
  ServerRecord* server = nullptr;
  AddressRecord* address = nullptr;
  RepeatedText occasions{};  // most dates repeat the occasion of the one before
  // Whether a mail can be made with the occasion of `occasions` (the
  // occasion of the last date), worked out when occasions.changes() was
  // `occasionChecked`.
  std::uint64_t occasionChecked = 0;
  bool occasionMailable = true;
};

[[noreturn]] void fail(DatReader& r, int exitCode, std::string_view tail) {
  lineError(r.source, exitCode, concat({"Fehler in ", r.path, tail}), ErrorLead::EmptyLines);
}

void warn(const DatReader& r, std::string_view tail) {
  lineWarning(concat({"Warnung in ", r.path, tail}));
}

// Runs `action`; when memory runs out, ends the run with exit code 6 and
// `message` below the line being read. The tables read so far are given
// back first: the run ends anyway, and the error block needs memory too.
template <class Action>
decltype(auto) guarded(DatReader& r, std::string_view message, Action&& action) {
  try {
    return action();
  } catch (const std::bad_alloc&) {
    freeServers();
    freeMacros();
    lineError(r.source, 6, message, ErrorLead::EmptyLines);
  }
}

void progress(char mark) {
  if (!settings.quiet) {
    writeText(std::string_view(&mark, 1));
  }
}

// The file is at its end and no record is left. A last line without ":"
// still counts as a record (with an empty rest), so that it is read or
// refused like the same line anywhere else instead of being dropped.
bool finished(const DatReader& r) {
  return atEnd(r.source) && r.rest.empty() && r.noKindWord;
}

void setKind(DatReader& r, std::string_view word) {
  r.kind = kindOf(word);
  r.noKindWord = word.empty();
}

void readRecordHead(DatReader& r) {
  r.rest.setLine(readDataLineView(r.source));
  r.rest.applyMacro();
  setKind(r, r.rest.nextField(r.source, ':'));
  r.rest.applyMacro();
}

// After a macro record the rest is empty: the kind word comes from the next
// significant line, which gets no substitution as a whole.
void readRecordHeadAfterMacro(DatReader& r) {
  setKind(r, r.rest.nextField(r.source, ':'));
  r.rest.applyMacro();
}

void readServer(DatReader& r) {
  progress('S');
  r.rest.dropFirst();
  std::string_view name;
  if (!r.rest.empty()) {
    name = r.rest.nextField(r.source, '#');
  }
  r.rest.applyMacro();
  if (!r.rest.empty()) {
    fail(r, 4, SYNTAX_TAIL);
  }
  r.server = &guarded(r, SERVER_MEMORY, [&]() -> ServerRecord& {
    return insertServer(servers, newServer(name), r.mode);
  });
  r.address = nullptr;
  readRecordHead(r);
}

// The first field of an address or date record, up to its ",": the record
// ends the run with `exitCode` and `tail` when it has none.
std::string_view takeFirstField(DatReader& r, int exitCode, std::string_view tail) {
  r.rest.dropFirst();
  if (r.rest.empty()) {
    fail(r, exitCode, tail);
  }
  const std::string_view field = r.rest.nextField(r.source, ',');
  r.rest.applyMacro();
  if (field.empty()) {
    fail(r, exitCode, tail);
  }
  return field;
}

void readAddress(DatReader& r) {
  progress('A');
  const std::string_view address = takeFirstField(r, 8, NO_ADDRESS_TAIL);
  r.rest.dropFirst();
  r.rest.trim();
  r.address = &guarded(r, ADDRESS_MEMORY, [&]() -> AddressRecord& {
    return insertAddress(r.server->addresses, newAddress(address, r.rest.view()),
                         InsertMode::AtEnd);
  });
  r.rest.clear();
  readRecordHead(r);
}

// Whether a date of the occasion just stored can be mailed: the CFG file
// has the occasion, with a description.
bool isMailableOccasion(DatReader& r, std::string_view occasion) {
  if (r.occasionChecked != r.occasions.changes()) {
    r.occasionChecked = r.occasions.changes();
    r.occasionMailable = occasionForMail(occasions, occasion) != nullptr;
  }
  return r.occasionMailable;
}

// The next field of a date record after its occasion. When it begins on a
// later line, the occasion, a view of the line before, is copied first.
std::string_view nextDateField(DatReader& r, std::string_view& occasion, char separator) {
  if (r.rest.empty() && occasion.data() != r.keptOccasion.view().data()) {
    r.keptOccasion = occasion;
    occasion = r.keptOccasion.view();
  }
  return r.rest.nextField(r.source, separator);
}

void readDate(DatReader& r) {
  progress('D');
  std::string_view occasion = takeFirstField(r, 9, NO_DATE_TAIL);
  if (!r.rest.takeSeparator(',')) {
    fail(r, 4, SYNTAX_TAIL);
  }
  const std::string_view dateText = nextDateField(r, occasion, ',');
  const DateFieldReading reading = readDateField(dateText, settings.today);
  if (reading.exitCode != 0) {
    fail(r, reading.exitCode, reading.errorTail);
  }
  if (!reading.warningTail.empty()) {
    warn(r, reading.warningTail);
  }
  r.rest.applyMacro();
  if (dateText.empty()) {
    fail(r, 9, NO_DATE_TAIL);
  }
  if (!reading.exists) {
    fail(r, 10, INVALID_DATE_TAIL);
  }
  if (!r.rest.takeSeparator(',')) {
    fail(r, 4, SYNTAX_TAIL);
  }
  const std::string_view leadField = nextDateField(r, occasion, '#');
  r.rest.applyMacro();
  if (leadField.empty()) {
    fail(r, 9, NO_DATE_TAIL);
  }
  if (!r.rest.empty()) {
    fail(r, 4, SYNTAX_TAIL);
  }
  const DateValue date = reading.date;
  const DateValue nextDate = reading.nextDate;
  const std::int32_t daysSince = hasYear(date) ? daysBetween(date, nextDate) : -1;
  std::string_view leadText = leadField;
  const std::optional<std::int32_t> leadValue =
      takeDecimal(leadText, Overflow::Refuse, 0, MAX_LEAD_DAYS);
  if (!leadText.empty()) {
    fail(r, 4, SYNTAX_TAIL);
  }
  if (!leadValue) {
    fail(r, 9, LEAD_DAYS_TAIL);
  }
  const auto leadDays = static_cast<std::uint16_t>(*leadValue);
  const std::string_view address = r.address->address.view();
  if (!fitsLogLine(address, occasion)) {
    fail(r, 9, TOO_LONG_TAIL);
  }
  // The log must hold every entry at least as long as its lead time; a
  // holding time of 0 keeps the log for ever and stays.
  if (settings.logKeepDays > 0 && leadDays > settings.logKeepDays) {
    settings.logKeepDays = leadDays;
  }
  guarded(r, DATE_MEMORY, [&] {
    DateEntry entry = newDateEntry(r.occasions.of(occasion), date, nextDate, leadDays, daysSince);
    if (reading.isMacro) {
      entry.macroText = StoredText(reading.macroText);
    }
    insertDateEntry(r.address->dates, std::move(entry), InsertMode::AtEnd);
  });
  // The composer stops the run on the day a date of an occasion that the
  // CFG file lacks is due; this says so on every run before. Calendar
  // entries are listed, not mailed, and need no occasion.
  if (address.front() != CALENDAR_MARK && !isMailableOccasion(r, occasion)) {
    warn(r, concat({": Anlass ", occasion, NO_OCCASION_TAIL}));
  }
  readRecordHead(r);
}

void readMacro(DatReader& r) {
  progress('M');
  r.rest.dropFirst();
  Text name(r.rest.nextField(r.source, '='));
  upperCase(name);
  if (name.size() <= 1 || name.front() != '$') {
    fail(r, 11, NO_MACRO_TAIL);
  }
  if (!r.rest.takeSeparator('=')) {
    fail(r, 4, SYNTAX_TAIL);
  }
  const std::string_view value = r.rest.nextField(r.source, '#');
  if (value.empty()) {
    fail(r, 11, NO_MACRO_TAIL);
  }
  if (!r.rest.empty()) {
    fail(r, 4, SYNTAX_TAIL);
  }
  guarded(r, MACRO_MEMORY, [&] { insertMacro(macros, newMacro(name, value), InsertMode::AtEnd); });
  readRecordHeadAfterMacro(r);
}

// An address is open: its dates and macros, up to the next address or
// server record or the end of the file.
void readAddressLevel(DatReader& r) {
  readAddress(r);
  while (!finished(r) && r.kind != Kind::Server && r.kind != Kind::Address) {
    switch (r.kind) {
      case Kind::Macro: readMacro(r); break;
      case Kind::Date: readDate(r); break;
      default: fail(r, 9, NO_DATE_TAIL);
    }
  }
  guarded(r, DATE_MEMORY, [&] { r.address->dates.sortAsInserted(r.mode); });
}

// A server is open: its addresses and macros, up to the next server record
// or the end of the file.
void readServerLevel(DatReader& r) {
  readServer(r);
  while (!finished(r) && r.kind != Kind::Server) {
    switch (r.kind) {
      case Kind::Macro: readMacro(r); break;
      case Kind::Address: readAddressLevel(r); break;
      default: fail(r, 8, NO_ADDRESS_TAIL);
    }
  }
  guarded(r, ADDRESS_MEMORY, [&] { r.server->addresses.sortAsInserted(r.mode); });
}

// No server open yet: macros and servers only.
void readRecords(LineSource& source, std::string_view path) {
  DatReader r{.source = source, .path = std::string(path), .mode = insertModeFromSettings()};
  watchEncoding(source);
  readRecordHead(r);
  while (!finished(r)) {
    switch (r.kind) {
      case Kind::Macro: readMacro(r); break;
      case Kind::Server: readServerLevel(r); break;
      default: fail(r, 7, NO_SERVER_TAIL);
    }
  }
}

void beginReading() {
  runState.lineNumber = 0;
  if (!settings.quiet) {
    writeLine(READING_LINE);
  }
}

void endReading() {
  if (!settings.quiet) {
    writeLine();
    writeLine();
  }
  if (settings.info) {
    writeLine(Text(KEEP_DAYS_LINE) + numberToText(settings.logKeepDays) + " Tage.");
    writeLine();
  }
}

}  // namespace

void parseDatLines(std::vector<Text> lines, std::string_view path) {
  beginReading();
  LineSource source{std::move(lines), 0};
  readRecords(source, path);
  warnIfUtf8(source, path);
  closeLines(source);
  endReading();
}

void readDatFile() {
  beginReading();
  const std::string path = ownFilePath(settings.datFileName);
  LineSource source;
  // An /ADD: or /VCF: run needs no DAT file: the import creates it. Read as
  // an empty file, so that the first import of a new installation can make it.
  if (openLineStream(path, source) == platform::ReadStatus::NotFound && !isImportRun(settings)) {
    platform::readFailure(path);
  }
  readRecords(source, path);
  warnIfUtf8(source, path);
  closeLines(source);
  endReading();
}

}  // namespace jubilot
