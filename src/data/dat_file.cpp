#include "data/dat_file.h"

#include <cstdint>
#include <new>
#include <optional>
#include <string_view>
#include <utility>

#include "calendar/calendar.h"
#include "calendar/date_macros.h"
#include "calendar/date_value.h"
#include "data/cfg_file.h"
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

constexpr std::string_view READING_LINE = "Daten werden eingelesen ...";
constexpr std::string_view KEEP_DAYS_LINE = "LOG-Haltezeit nach Einlesen der Daten: ";

constexpr std::string_view SYNTAX_TAIL = ".";
constexpr std::string_view NO_SERVER_TAIL = ": kein Servereintrag.";
constexpr std::string_view NO_ADDRESS_TAIL = ": kein Adresseintrag.";
constexpr std::string_view NO_DATE_TAIL = ": kein Dateneintrag.";
constexpr std::string_view INVALID_DATE_TAIL = ": Datum ung\x81ltig.";
constexpr std::string_view NO_MACRO_TAIL = ": kein Makroeintrag.";
constexpr std::string_view LEAD_DAYS_TAIL = ": Vorlauftage ung\x81ltig.";
constexpr std::string_view TOO_LONG_TAIL = ": Adresse und Anlass zu lang f\x81r das Log.";
constexpr std::string_view PAST_TAIL = ": Datum liegt in der Vergangenheit.";
constexpr std::string_view FUTURE_TAIL = ": Datum liegt in der Zukunft.";
// Between ": Anlass " + the occasion as written and this.
constexpr std::string_view NO_OCCASION_TAIL = " nicht in CFG vorhanden.";

// The largest lead time: the entry keeps it in 16 bits.
constexpr std::uint32_t MAX_LEAD_DAYS = 65535;
constexpr char CALENDAR_MARK = '*';

constexpr std::string_view SERVER_MEMORY = "DAT/SERV: Zu wenig Speicher.";
constexpr std::string_view ADDRESS_MEMORY = "DAT/ADR: Zu wenig Speicher.";
constexpr std::string_view DATE_MEMORY = "DAT/DAT: Zu wenig Speicher.";
constexpr std::string_view MACRO_MEMORY = "CFG: Zu wenig Speicher.";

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

// The fields of a record that stands whole on its line in its plain form:
// "S:name", "A:address[,alias]" or "D:occasion,date,lead days", each field
// present, no "#" behind the last one, no text macro defined yet. Such a
// line gives the same fields as the general reading below (which takes the
// fields off a rest that may go on over the next lines and may hold macro
// names), without copying the line and its rest again and again; every check
// on the fields themselves is the same for both. Any other line, and every
// line once a macro is defined, is read the general way.
struct PlainFields {
  bool valid = false;
  std::string_view first;
  std::string_view second;
  std::string_view third;
};

// The reader's state during its one pass: the line rest, the kind word of
// the record at hand, its plain fields if it has them, and the server and
// address that are open.
struct DatReader {
  LineSource& source;
  std::string path;
  // The mode of the settings. In a sorted mode, the addresses of a server
  // and the dates of an address are put at the end while they are read and
  // sorted once when the server or address ends (sortAsInserted), which
  // gives the list that inserting each with the mode would have built.
  InsertMode mode = InsertMode::AtEnd;
  Text rest{};
  // The record at hand: its kind, and whether its kind word was empty (a
  // record nevertheless when its line has a ":").
  Kind kind = Kind::None;
  bool noKindWord = true;
  PlainFields plain{};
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

// Removes the separator the rest begins with; an empty rest stays empty.
void dropFirst(Text& rest) {
  if (!rest.empty()) {
    rest.erase(0, 1);
  }
}

// True when the rest begins with the separator, which is then removed.
bool takeSeparator(Text& rest, char separator) {
  if (rest.empty() || rest.front() != separator) {
    return false;
  }
  rest.erase(0, 1);
  return true;
}

// The file is at its end and no record is left. A last line without ":"
// still counts as a record (with an empty rest), so that it is read or
// refused like the same line anywhere else instead of being dropped.
bool finished(const DatReader& r) {
  return isFinished(r.source, r.rest) && r.noKindWord;
}

// `after` is the line behind the ":" of its kind word; it ends with a
// non-blank byte or is empty, as the line is trimmed. Each field is cut to
// the 255 bytes that a text of it keeps.
PlainFields splitPlainRecord(Kind kind, std::string_view after) {
  PlainFields fields;
  switch (kind) {
    case Kind::Server:
      if (after.find('#') != std::string_view::npos) {
        return fields;
      }
      fields.first = Text::keptPart(trimmedView(after));
      break;
    case Kind::Address: {
      const std::size_t comma = after.find(',');
      fields.first = Text::keptPart(trimmedView(after.substr(0, comma)));
      if (comma != std::string_view::npos) {
        fields.second = Text::keptPart(trimmedView(after.substr(comma + 1)));
      }
      if (fields.first.empty()) {
        return fields;
      }
      break;
    }
    case Kind::Date: {
      const std::size_t firstComma = after.find(',');
      if (firstComma == std::string_view::npos) {
        return fields;
      }
      fields.first = Text::keptPart(trimmedView(after.substr(0, firstComma)));
      const std::string_view dateAndLead = after.substr(firstComma + 1);
      const std::size_t secondComma = dateAndLead.find(',');
      if (fields.first.empty() || secondComma == std::string_view::npos) {
        return fields;
      }
      fields.second = Text::keptPart(trimmedView(dateAndLead.substr(0, secondComma)));
      const std::string_view lead = dateAndLead.substr(secondComma + 1);
      if (lead.empty() || lead.find('#') != std::string_view::npos) {
        return fields;
      }
      fields.third = Text::keptPart(trimmedView(lead));
      break;
    }
    default: return fields;
  }
  fields.valid = true;
  return fields;
}

void setKind(DatReader& r, std::string_view word) {
  r.kind = kindOf(word);
  r.noKindWord = word.empty();
}

void readRecordHead(DatReader& r) {
  r.plain = PlainFields();
  if (!macros.empty()) {
    r.rest = readDataLine(r.source);
    applyMacro(r.rest);
    setKind(r, nextField(r.rest, r.source, ':'));
    applyMacro(r.rest);
    return;
  }
  // Without macros the line splits at its first ":" as nextField splits
  // it; the rest keeps the ":" for the general reading.
  const std::string_view line = readDataLineView(r.source);
  const std::size_t colon = line.find(':');
  setKind(r, trimmedView(line.substr(0, colon)));
  if (colon == std::string_view::npos) {
    r.rest.clear();
    return;
  }
  r.plain = splitPlainRecord(r.kind, line.substr(colon + 1));
  if (r.plain.valid) {
    r.rest.clear();
  } else {
    r.rest = line.substr(colon);
  }
}

// After a macro record the rest is empty: the kind word comes from the next
// significant line, which gets no substitution as a whole.
void readRecordHeadAfterMacro(DatReader& r) {
  r.plain = PlainFields();
  setKind(r, nextField(r.rest, r.source, ':'));
  applyMacro(r.rest);
}

void readServer(DatReader& r) {
  progress('S');
  Text name;
  if (r.plain.valid) {
    name = r.plain.first;
  } else {
    dropFirst(r.rest);
    if (!r.rest.empty()) {
      name = nextField(r.rest, r.source, '#');
    }
    applyMacro(r.rest);
    if (!r.rest.empty()) {
      fail(r, 4, SYNTAX_TAIL);
    }
  }
  r.server = &guarded(r, SERVER_MEMORY, [&]() -> ServerRecord& {
    return insertServer(servers, newServer(name), r.mode);
  });
  r.address = nullptr;
  readRecordHead(r);
}

// The first field of an address or date record, up to its ",": the record
// ends the run with `exitCode` and `tail` when it has none.
Text takeFirstField(DatReader& r, int exitCode, std::string_view tail) {
  dropFirst(r.rest);
  if (r.rest.empty()) {
    fail(r, exitCode, tail);
  }
  Text field = nextField(r.rest, r.source, ',');
  applyMacro(r.rest);
  if (field.empty()) {
    fail(r, exitCode, tail);
  }
  return field;
}

void readAddress(DatReader& r) {
  progress('A');
  // A plain record's fields are views of its line, which stays until the
  // next line is read; the general reading owns its fields.
  std::string_view address = r.plain.first;
  std::string_view alias = r.plain.second;
  Text addressField;
  Text aliasField;
  if (!r.plain.valid) {
    addressField = takeFirstField(r, 8, NO_ADDRESS_TAIL);
    dropFirst(r.rest);
    trimBlanks(r.rest);
    aliasField = std::exchange(r.rest, Text());
    address = addressField;
    alias = aliasField;
  }
  r.address = &guarded(r, ADDRESS_MEMORY, [&]() -> AddressRecord& {
    return insertAddress(r.server->addresses, newAddress(address, alias), InsertMode::AtEnd);
  });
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

// A date macro on 29 February keeps that day without a year as its origin,
// which no calendar year check accepts. The day is real when the occurrence,
// which carries the year, is: then the entry stands, so that a yearly macro
// does not stop every run for the year before a leap day.
bool isLeapDayOccurrence(DateValue origin, DateValue nextDate) {
  return !hasYear(origin) && monthOf(origin) == 2 && dayOf(origin) == 29 &&
         !isInvalidDate(nextDate);
}

void readDate(DatReader& r) {
  progress('D');
  const bool plain = r.plain.valid;
  // As in readAddress: views of a plain line, owned fields otherwise.
  std::string_view occasion = r.plain.first;
  std::string_view dateText = r.plain.second;
  Text occasionField;
  Text dateField;
  if (!plain) {
    occasionField = takeFirstField(r, 9, NO_DATE_TAIL);
    if (!takeSeparator(r.rest, ',')) {
      fail(r, 4, SYNTAX_TAIL);
    }
    dateField = nextField(r.rest, r.source, ',');
    occasion = occasionField;
    dateText = dateField;
  }
  const DateValue today = settings.today;
  const bool isMacro = !dateText.empty() && dateText.front() == '&';
  DateValue date = 0;
  DateValue nextDate = 0;
  Text macroText;
  if (isMacro) {
    macroText = upperCopy(dateText);
    const DateMacroResult result = evaluateDateMacro(macroText, today);
    if (result.error != DateMacroError::None) {
      fail(r, dateMacroExitCode(result.error), dateMacroMessage(result.error));
    }
    date = result.origin;
    nextDate = result.nextDate;
    if (nextDate < today) {
      warn(r, PAST_TAIL);
    }
  } else {
    const std::optional<DateValue> plainDate = readDateText(dateText, today);
    if (!plainDate) {
      fail(r, 10, INVALID_DATE_TAIL);
    }
    date = *plainDate;
    if (date > today) {
      warn(r, FUTURE_TAIL);
    }
    nextDate = nextOccurrence(date, today);
  }
  applyMacro(r.rest);
  if (dateText.empty()) {
    fail(r, 9, NO_DATE_TAIL);
  }
  if (isInvalidDate(date) && !(isMacro && isLeapDayOccurrence(date, nextDate))) {
    fail(r, 10, INVALID_DATE_TAIL);
  }
  std::string_view leadText = r.plain.third;
  Text leadField;
  if (!plain) {
    if (!takeSeparator(r.rest, ',')) {
      fail(r, 4, SYNTAX_TAIL);
    }
    leadField = nextField(r.rest, r.source, '#');
    applyMacro(r.rest);
    if (leadField.empty()) {
      fail(r, 9, NO_DATE_TAIL);
    }
    if (!r.rest.empty()) {
      fail(r, 4, SYNTAX_TAIL);
    }
    leadText = leadField;
  }
  const std::int32_t daysSince = hasYear(date) ? daysBetween(date, nextDate) : -1;
  const std::optional<std::uint32_t> leadValue = takeCount(leadText, MAX_LEAD_DAYS);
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
    if (isMacro) {
      entry.macroText = StoredText(macroText);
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
  dropFirst(r.rest);
  Text name = nextField(r.rest, r.source, '=');
  upperCase(name);
  if (name.size() <= 1 || name.front() != '$') {
    fail(r, 11, NO_MACRO_TAIL);
  }
  if (!takeSeparator(r.rest, '=')) {
    fail(r, 4, SYNTAX_TAIL);
  }
  const Text value = nextField(r.rest, r.source, '#');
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
