/*
 * Turns the mails of a received buffer into server, address and date records and appends them to
 * the DAT file. importBuffer hands each mail by its kind to importList, which gathers the records
 * of the whole list and appends them once, or to importFreeText, which appends after each accepted
 * find. Both fill an ImportEntry, let the user edit it unless settings.batch is set, and put it
 * through reportFault before its records are built. One endChecked flag travels through all mails,
 * so the end of the user's own file is dealt with once per run.
 */
#include "import/extraction.h"

#include <string>

#include "calendar/calendar.h"
#include "calendar/date_format.h"
#include "data/dat_file.h"
#include "import/buffer_reader.h"
#include "import/field_editor.h"
#include "platform/appending.h"
#include "state/file_names.h"
#include "state/settings.h"
#include "support/console.h"
#include "support/strings.h"

namespace jubilot {
namespace {

constexpr std::string_view START_LEAD_DAYS = "2";

constexpr std::string_view NOTHING_FOUND = "Keine verwertbaren Daten gefunden.";
constexpr std::string_view ONLY_NEW_PROMPT = "Nur neu aufgenommene Adressen einlesen (j/n)? ";
// The bytes \x84, \x81 and \xE1 are ä, ü and ß in the DOS code page. A hex escape runs on while
// hex digits follow, so a letter from a to f right behind one needs a split literal.
constexpr std::string_view SKIP_CHARACTERS = "Unzul\x84ssige Zeichen, nicht eingetragen.";
constexpr std::string_view SKIP_INCOMPLETE = "Angaben unvollst\x84ndig, nicht eingetragen.";
constexpr std::string_view SKIP_DATE = "Datum ung\x81ltig, nicht eingetragen: ";
constexpr std::string_view SKIP_TOO_LONG = "Adresse und Anla\xE1 zu lang, nicht eingetragen.";

constexpr std::string_view LINE_END = "\r\n";

// The lengths up to which the editor lets the user type.
constexpr std::size_t SERVER_LENGTH = 20;
constexpr std::size_t ADDRESS_LENGTH = 70;
constexpr std::size_t OCCASION_LENGTH = 70;
constexpr std::size_t DATE_LENGTH = 10;
constexpr std::size_t LEAD_DAYS_LENGTH = 3;

// ------------------------------------------------------------ the DAT file

// A text the editor could have typed: codes 32..255 only.
bool isStorable(std::string_view text) {
  return fieldAcceptsAll(FieldChars::Printable, text);
}

// A "#" is printable, so the editor's character test lets it through and it has to be refused
// separately.
bool isStorableServer(std::string_view server) {
  return isStorable(server) && server.find('#') == std::string_view::npos;
}

std::string datPath() {
  return ownFilePath(settings.datFileName);
}

}  // namespace

// Appends the lines, each ending in CR LF, to the DAT file in one piece.
// The first piece of an import looks at the end of the file the user may
// have edited; after it the file ends with a line end of ours.
void appendToDat(bool& endChecked, const std::vector<std::string>& lines) {
  std::string block;
  for (const std::string& line : lines) {
    block += line;
    block += LINE_END;
  }
  if (!endChecked) {
    endChecked = true;
    // appendTextLine puts the last line end itself, so the block goes in without one; otherwise
    // the file would end in one empty line too many. `lines` must hold at least one line, or the
    // size would wrap below zero.
    block.resize(block.size() - LINE_END.size());
    platform::appendTextLine(datPath(), block, ownFilePath(WORK_FILE_NAME),
                             ownFilePath(DAT_BACKUP_NAME));
    return;
  }
  platform::appendFileBytes(datPath(), block);
}

std::string serverRecord(const Text& server) {
  return "Server: " + server.str();
}
std::string addressRecord(const Text& address) {
  return "A: " + address.str();
}
std::string dateRecord(const ImportEntry& entry) {
  return "D: " + entry.occasion.str() + ", " + entry.dateText.str() + ", " + entry.leadDays.str();
}

// Writes why the entry is not written; false when it is fine.
bool reportFault(const ImportEntry& entry) {
  switch (entryFault(entry, settings.today)) {
    case EntryFault::None: return false;
    case EntryFault::Characters: writeLine(SKIP_CHARACTERS); break;
    case EntryFault::Incomplete: writeLine(SKIP_INCOMPLETE); break;
    case EntryFault::InvalidDate:
      writeLine(SKIP_DATE + entry.address + " " + entry.dateText);
      break;
    case EntryFault::TooLong: writeLine(SKIP_TOO_LONG); break;
  }
  return true;
}

namespace {

void editLine(std::string_view prompt, Text& value, FieldChars allowed, std::size_t maxLength) {
  writeText(prompt);
  editField(value, allowed, maxLength);
  writeLine();
  writeLine();
}

// ---------------------------------------------------------------- one mail

std::string_view listFoundLine(MailKind kind) {
  switch (kind) {
    case MailKind::KaliDottedList: return "KONTAKT.GER Altersliste (K.A.L.I.) gefunden.";
    case MailKind::KaliDashList: return "KONTAKT.GER Altersliste (Kali) gefunden.";
    case MailKind::FlirtyList: return "FLIRT.GER Geburtstagsliste (Flirty) gefunden.";
    case MailKind::FreeText: break;
  }
  return {};
}

void importList(const BufferMail& mail, bool& endChecked) {
  writeLine(listFoundLine(mail.kind));
  writeLine();
  ImportEntry entry;
  entry.server = mail.server;
  entry.occasion = BIRTHDAY;
  entry.leadDays = START_LEAD_DAYS;
  // A server that cannot be stored is not shown for editing either.
  if (!isStorableServer(entry.server)) {
    writeLine(SKIP_CHARACTERS);
    return;
  }
  // Stays false in batch mode, so a K.A.L.I. list then goes in whole, old and new entries alike.
  bool onlyNew = false;
  if (!settings.batch) {
    if (mail.kind == MailKind::KaliDottedList) {
      onlyNew = askYesNo(ONLY_NEW_PROMPT);
      writeLine();
      writeLine();
    }
    editLine("Server: ", entry.server, FieldChars::Printable, SERVER_LENGTH);
    editLine("Maillaufzeit: ", entry.leadDays, FieldChars::Digits, LEAD_DAYS_LENGTH);
    // Tested again because typing can add a "#". Refusing before the loop gives one message for
    // the list instead of one per entry, and nothing is appended.
    if (!isStorableServer(entry.server)) {
      writeLine(SKIP_CHARACTERS);
      return;
    }
    if (entry.leadDays.empty()) {
      writeLine(SKIP_INCOMPLETE);
      return;
    }
  }
  // The server record is there from the start, so a list without a usable entry still appends it
  // between two empty lines.
  std::vector<std::string> records = {"", serverRecord(entry.server), ""};
  std::uint32_t count = 0;
  BodyLines lines{mail.body};
  while (!atEnd(lines)) {
    const Text line = nextBodyLine(lines);
    if (line.empty()) {
      continue;
    }
    const std::optional<ListEntry> found = readListEntry(mail.kind, line.view(), settings.today);
    if (!found || (onlyNew && !found->isNew)) {
      continue;
    }
    // Only address and date change from line to line; server, occasion and lead days keep what was
    // set before the loop.
    entry.address = found->address;
    entry.dateText = found->dateText;
    if (reportFault(entry)) {
      continue;
    }
    writeLine(entry.address + " " + entry.dateText);
    ++count;
    records.push_back(addressRecord(entry.address));
    records.push_back(dateRecord(entry));
    records.emplace_back();
  }
  appendToDat(endChecked, records);
  writeLine();
  writeLine(numberToText(count) + " Adressen in " + settings.datFileName + " eingetragen.");
  writeLine();
}

void importFreeText(const BufferMail& mail, bool& endChecked) {
  const std::vector<TextFind> finds = scanFreeText(mail.body, settings.today);
  if (finds.empty()) {
    writeLine(NOTHING_FOUND);
    return;
  }
  // What the user edits at one find is the start of the next in this mail.
  Text server = mail.server;
  Text address = mail.sender;
  for (const TextFind& find : finds) {
    ImportEntry entry{server, address, find.occasion, formatDate(find.date, DateStyle::German),
                      Text(START_LEAD_DAYS)};
    writeLine(entry.occasion + " gefunden.");
    writeLine();
    // Texts that cannot be stored are not shown for editing either.
    if (!isStorableServer(entry.server) || !isStorable(entry.address)) {
      writeLine(SKIP_CHARACTERS);
      continue;
    }
    // Here the line is written before the entry is tested, so a find refused below has still been
    // shown; importList tests first.
    if (settings.batch) {
      writeLine(entry.address + " " + entry.dateText);
      writeLine();
    } else {
      writeLine("Termin in " + settings.datFileName + " eintragen:");
      writeLine();
      editLine("Server: ", entry.server, FieldChars::Printable, SERVER_LENGTH);
      editLine("Adresse: ", entry.address, FieldChars::Printable, ADDRESS_LENGTH);
      editLine("Anla\xE1: ", entry.occasion, FieldChars::Printable, OCCASION_LENGTH);
      editLine("Datum: ", entry.dateText, FieldChars::DateChars, DATE_LENGTH);
      editLine("Maillaufzeit: ", entry.leadDays, FieldChars::Digits, LEAD_DAYS_LENGTH);
      // Taken over before reportFault, so a correction reaches the next find even when this entry
      // is refused. Occasion, date and lead days start afresh for every find.
      server = entry.server;
      address = entry.address;
    }
    if (reportFault(entry)) {
      continue;
    }
    // Each find brings its own server record and its own empty lines, so two finds in a row stand
    // two empty lines apart.
    appendToDat(endChecked, {"", serverRecord(entry.server), "", addressRecord(entry.address),
                             dateRecord(entry), ""});
  }
}

}  // namespace
EntryFault entryFault(const ImportEntry& entry, DateValue today) {
  if (!isStorableServer(entry.server) || !isStorable(entry.address) ||
      !isStorable(entry.occasion) || entry.occasion.find(',') != Text::npos ||
      !isStorable(entry.dateText) || !fieldAcceptsAll(FieldChars::Digits, entry.leadDays.view())) {
    return EntryFault::Characters;
  }
  // The address and the occasion as the DAT reader takes them.
  const std::size_t comma = entry.address.find(',');
  // Without a comma, find gives npos and substr takes the whole address; "hans, Hansi" counts as
  // "hans". What follows the comma neither makes up for an empty address nor uses up room in the
  // log line.
  const std::string_view address = trimmedView(entry.address.view().substr(0, comma));
  const std::string_view occasion = trimmedView(entry.occasion.view());
  if (address.empty() || occasion.empty() || entry.leadDays.empty()) {
    return EntryFault::Incomplete;
  }
  // The || stops at a text that fails isDateText, so parseDate is called only for one that has
  // passed it.
  if (!isDateText(entry.dateText.view()) || isInvalidDate(parseDate(entry.dateText, today))) {
    return EntryFault::InvalidDate;
  }
  // The two lengths count together: a 230-byte address fits with the 10 bytes of "Geburtstag", a
  // 231-byte one does not.
  if (!fitsLogLine(address, occasion)) {
    return EntryFault::TooLong;
  }
  return EntryFault::None;
}

// Each mail is finished before the next is read, so what earlier mails appended stays in the file
// when a later one stops the run.
void importBuffer() {
  BufferReader reader = openBuffer(settings.addBufferFile);
  bool endChecked = false;
  BufferMail mail;
  while (readBufferMail(reader, mail)) {
    if (mail.kind == MailKind::FreeText) {
      importFreeText(mail, endChecked);
    } else {
      importList(mail, endChecked);
    }
  }
}

}  // namespace jubilot
