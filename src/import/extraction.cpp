#include "import/extraction.h"

#include <cstdint>
#include <string>
#include <utility>

#include "calendar/calendar.h"
#include "calendar/date_format.h"
#include "data/dat_file.h"
#include "fido/ftn_address.h"
#include "import/buffer_reader.h"
#include "import/field_editor.h"
#include "platform/appending.h"
#include "state/file_names.h"
#include "state/settings.h"
#include "support/console.h"
#include "support/strings.h"

namespace jubilot {
namespace {

constexpr std::string_view BIRTHDAY = "Geburtstag";
constexpr std::string_view NAME_DAY = "Namenstag";
constexpr std::string_view START_LEAD_DAYS = "2";

constexpr std::string_view NOTHING_FOUND = "Keine verwertbaren Daten gefunden.";
constexpr std::string_view ONLY_NEW_PROMPT = "Nur neu aufgenommene Adressen einlesen (j/n)? ";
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

constexpr char VERTICAL_LINE = '\xB3';  // the column rule of the Flirty list

bool startsWithDigit(const Text& text) {
  return !text.empty() && isDigit(text.front());
}

// ------------------------------------------------------------ list entries

// The name at the front of a list line: the text before the first digit
// among all but the last character (all but the last character when there
// is none). It is removed from the line.
Text takeName(Text& line) {
  if (line.empty()) {
    return Text();
  }
  std::size_t end = line.size() - 1;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    if (isDigit(line[i])) {
      end = i;
      break;
    }
  }
  Text name = line.substr(0, end);
  line.erase(0, end);
  return name;
}

// Takes the text before the next blank and removes it with the blank; when
// there is no blank, nothing is taken and the line stays.
Text takeField(Text& line) {
  const std::size_t blank = line.find(' ');
  if (blank == Text::npos) {
    return Text();
  }
  Text field = line.substr(0, blank);
  line.erase(0, blank + 1);
  return field;
}

// Puts the part before the first `separator` last: "Muster Hans Peter"
// becomes "Hans Peter Muster" at " ", "Muster, Hans" becomes "Hans Muster"
// at ", ". A name without the separator stays.
Text swapName(const Text& name, std::string_view separator) {
  const std::size_t at = name.find(separator);
  if (at == Text::npos) {
    return name;
  }
  return name.substr(at + separator.size()) + " " + name.substr(0, at);
}

// The name and the address field; without a field, the name alone.
Text joinAddress(const Text& name, const Text& field) {
  return field.empty() ? name : name + "@" + field;
}

Text listDateText(std::string_view field, DateValue today) {
  return formatDate(parseDate(field, today), DateStyle::German);
}

std::optional<ListEntry> taken(const Text& name, ListEntry entry, bool check) {
  if (!check || name.empty() || entry.dateText.empty()) {
    return std::nullopt;
  }
  return entry;
}

std::optional<ListEntry> readKaliDottedEntry(Text line, DateValue today) {
  if (line.size() != 77) {
    return std::nullopt;
  }
  bool check = line[76] == ')';
  trimBlanks(line);
  ListEntry entry;
  if (line.startsWith(">")) {
    entry.isNew = true;
    line.erase(0, 1);
  }
  if (line.startsWith("-")) {
    line.erase(0, 1);
  }
  Text name = takeName(line);
  check = check && startsWithDigit(line);
  trimBlanks(name);
  name = swapName(name, " ");
  takeField(line);
  check = check && startsWithDigit(line);
  entry.dateText = listDateText(takeField(line).view(), today);
  check = check && startsWithDigit(line);
  entry.address = joinAddress(name, takeField(line));
  return taken(name, entry, check);
}

// The start of the Kali and Flirty rules: the line without trailing blanks
// must have minLength..maxLength characters, and its check starts out true
// when it ends in a digit. The line is then trimmed.
bool measureLine(Text& line, std::size_t minLength, std::size_t maxLength, bool& check) {
  trimRightBlanks(line);
  if (line.size() < minLength || line.size() > maxLength) {
    return false;
  }
  check = isDigit(line.back());
  trimBlanks(line);
  return true;
}

// The FTN address column of the Kali and Flirty lists: the field before
// the next blank, which must begin with a digit and be an FTN address.
void takeFtnAddress(Text& line, const Text& name, ListEntry& entry, bool& check) {
  check = check && startsWithDigit(line);
  const Text field = takeField(line);
  entry.address = joinAddress(name, field);
  check = check && isFtnAddress(field.view());
  trimBlanks(line);
}

// The rest of the line is the date, only digits, ".", "-" and "/".
void takeDateRest(const Text& line, ListEntry& entry, bool& check, DateValue today) {
  check = check && isDateText(line.view());
  entry.dateText = listDateText(line.view(), today);
}

std::optional<ListEntry> readKaliDashEntry(Text line, DateValue today) {
  bool check = false;
  if (!measureLine(line, 72, 76, check)) {
    return std::nullopt;
  }
  if (line.startsWith("*")) {
    line.erase(0, 1);
  }
  Text name = takeName(line);
  trimBlanks(name);
  name = swapName(name, ", ");
  ListEntry entry;
  takeFtnAddress(line, name, entry, check);
  check = check && startsWithDigit(line);
  takeField(line);
  trimBlanks(line);
  takeDateRest(line, entry, check, today);
  return taken(name, entry, check);
}

std::optional<ListEntry> readFlirtyEntry(Text line, DateValue today) {
  bool check = false;
  if (!measureLine(line, 65, 70, check)) {
    return std::nullopt;
  }
  if (line.startsWith("*") || line.startsWith(">")) {
    line.erase(0, 1);
  }
  Text name;
  const std::size_t rule = line.find(VERTICAL_LINE);
  if (rule != Text::npos) {
    name = line.substr(0, rule);
    line.erase(0, rule + 1);
  }
  trimBlanks(line);
  trimBlanks(name);
  name = swapName(name, ", ");
  ListEntry entry;
  takeFtnAddress(line, name, entry, check);
  const bool ruled = !line.empty() && line.front() == VERTICAL_LINE;
  check = check && ruled;
  if (ruled) {
    line.erase(0, 1);
  }
  trimBlanks(line);
  takeDateRest(line, entry, check, today);
  return taken(name, entry, check);
}

// ---------------------------------------------------------------- free text

constexpr std::int64_t NONE = -1;
constexpr std::int64_t USED_UP = -2;
// A date may stand this far before or after its keyword.
constexpr std::int64_t WINDOW_BEFORE = 40;
constexpr std::int64_t WINDOW_AFTER = 120;
// A ">" up to this column marks the line as quoted.
constexpr std::int64_t QUOTE_COLUMNS = 20;
// "GEB" alone is a birth word only this close to a "DAT..." word.
constexpr std::int64_t GEB_DAT_DISTANCE = 10;

bool isLetter(char c) {
  return c >= 'A' && c <= 'Z';
}
bool isLetterOrDot(char c) {
  return isLetter(c) || c == '.';
}
bool isDateChar(char c) {
  return isDigit(c) || c == '.' || c == '-' || c == '/';
}
bool isWordBreak(char c) {
  return c == '\n' || c == '\r' || c == ' ' || c == '>';
}

bool inWindow(std::int64_t distance) {
  return distance >= -WINDOW_BEFORE && distance <= WINDOW_AFTER;
}

// The scan over one mail's text, its bytes upper-cased as they are read.
class FreeTextScan {
 public:
  FreeTextScan(std::string_view text, DateValue today) : text_(text), today_(today) {}

  std::vector<TextFind> run() {
    while (position_ < text_.size()) {
      while (position_ < text_.size() && !startsSomething(at(position_))) {
        step();
      }
      if (position_ >= text_.size()) {
        break;
      }
      look();
      if (datePosition_ != NONE) {
        evaluate();
      }
    }
    return std::move(finds_);
  }

 private:
  char at(std::size_t i) const { return upperChar(text_[i]); }

  static bool startsSomething(char c) {
    return c == '\r' || isDigit(c) || c == '>' || c == 'D' || c == 'G' || c == 'N';
  }

  void step() {
    previous_ = at(position_);
    ++position_;
    ++column_;
  }

  // Moves over the run of characters that `belongs` accepts, starting at
  // the current one, and gives its start and length.
  template <class Belongs>
  std::string_view readRun(Belongs belongs) {
    const std::size_t start = position_;
    while (position_ < text_.size() && belongs(at(position_))) {
      step();
    }
    return text_.substr(start, position_ - start);
  }

  std::int64_t here() const { return static_cast<std::int64_t>(position_); }

  void look() {
    const char c = at(position_);
    const std::int64_t start = here();
    if (c == 'G' && birthWord_ != USED_UP && isWordBreak(previous_)) {
      readBirthWord(start);
    } else if (c == 'D' && (isWordBreak(previous_) || previous_ == '.')) {
      if (upperCopy(readRun(isLetter)).startsWith("DAT")) {
        datWord_ = start;
      }
    } else if (c == 'N' && nameDayWord_ != USED_UP && isWordBreak(previous_)) {
      if (upperCopy(readRun(isLetter)) == "NAMENSTAG") {
        nameDayWord_ = start;
      }
    } else if (c == '>') {
      if (column_ <= QUOTE_COLUMNS) {
        quoted_ = true;
      }
      step();
    } else if (isDigit(c)) {
      const std::string_view token = readRun(isDateChar);
      if (token.size() >= 4 && !quoted_) {
        const DateValue d = parseDate(token, today_);
        if (!isInvalidDate(d)) {
          lastDate_ = d;
          datePosition_ = start;
        }
      }
    } else if (c == '\r') {
      ++position_;
      if (position_ < text_.size() && text_[position_] == '\n') {
        ++position_;
      }
      column_ = 1;
      quoted_ = false;
      previous_ = '\r';
    } else {
      step();
    }
  }

  void readBirthWord(std::int64_t start) {
    Text word = upperCopy(readRun(isLetterOrDot));
    const std::size_t dot = word.find('.');
    if (dot != Text::npos) {
      word.erase(dot + 1);
      if (word != "GEB.") {
        word.popBack();
      }
    }
    if (word.startsWith("GEBURT") || word == "GEBOREN" || word == "GEB." || word == "GEB") {
      birthText_ = word;
      birthWord_ = start;
    }
  }

  bool birthWordQualifies() const {
    if (birthWord_ < 0) {
      return false;
    }
    if (birthText_.size() > 3) {
      return true;
    }
    return birthText_ == "GEB" && datWord_ != NONE && datWord_ - birthWord_ < GEB_DAT_DISTANCE &&
           birthWord_ - datWord_ < GEB_DAT_DISTANCE;
  }

  void evaluate() {
    std::string_view occasion;
    if (birthWordQualifies() && inWindow(datePosition_ - birthWord_)) {
      occasion = BIRTHDAY;
      datePosition_ = NONE;
      datWord_ = NONE;
      birthWord_ = USED_UP;
    } else if (nameDayWord_ >= 0 && inWindow(datePosition_ - nameDayWord_)) {
      occasion = NAME_DAY;
      datePosition_ = NONE;
      nameDayWord_ = USED_UP;
    }
    if (!occasion.empty()) {
      finds_.push_back(TextFind{Text(occasion), lastDate_});
    }
  }

  std::string_view text_;
  DateValue today_;
  std::size_t position_ = 0;
  std::int64_t column_ = 1;
  char previous_ = '\r';
  bool quoted_ = false;
  std::int64_t birthWord_ = NONE;
  std::int64_t datWord_ = NONE;
  std::int64_t nameDayWord_ = NONE;
  std::int64_t datePosition_ = NONE;
  Text birthText_;
  DateValue lastDate_ = 0;
  std::vector<TextFind> finds_;
};

// ------------------------------------------------------------ the DAT file

// A text the editor could have typed: codes 32..255 only.
bool isStorable(std::string_view text) {
  return fieldAcceptsAll(FieldChars::Printable, text);
}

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
  bool onlyNew = false;
  if (!settings.batch) {
    if (mail.kind == MailKind::KaliDottedList) {
      onlyNew = askYesNo(ONLY_NEW_PROMPT);
      writeLine();
      writeLine();
    }
    editLine("Server: ", entry.server, FieldChars::Printable, SERVER_LENGTH);
    editLine("Maillaufzeit: ", entry.leadDays, FieldChars::Digits, LEAD_DAYS_LENGTH);
    if (!isStorableServer(entry.server)) {
      writeLine(SKIP_CHARACTERS);
      return;
    }
    if (entry.leadDays.empty()) {
      writeLine(SKIP_INCOMPLETE);
      return;
    }
  }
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
      server = entry.server;
      address = entry.address;
    }
    if (reportFault(entry)) {
      continue;
    }
    appendToDat(endChecked, {"", serverRecord(entry.server), "", addressRecord(entry.address),
                             dateRecord(entry), ""});
  }
}

}  // namespace

std::optional<ListEntry> readListEntry(MailKind kind, std::string_view line, DateValue today) {
  switch (kind) {
    case MailKind::KaliDottedList: return readKaliDottedEntry(Text(line), today);
    case MailKind::KaliDashList: return readKaliDashEntry(Text(line), today);
    case MailKind::FlirtyList: return readFlirtyEntry(Text(line), today);
    case MailKind::FreeText: break;
  }
  return std::nullopt;
}

std::vector<TextFind> scanFreeText(std::string_view text, DateValue today) {
  return FreeTextScan(text, today).run();
}

EntryFault entryFault(const ImportEntry& entry, DateValue today) {
  if (!isStorableServer(entry.server) || !isStorable(entry.address) ||
      !isStorable(entry.occasion) || entry.occasion.find(',') != Text::npos ||
      !isStorable(entry.dateText) || !fieldAcceptsAll(FieldChars::Digits, entry.leadDays.view())) {
    return EntryFault::Characters;
  }
  // The address and the occasion as the DAT reader takes them.
  const std::size_t comma = entry.address.find(',');
  const std::string_view address = trimmedView(entry.address.view().substr(0, comma));
  const std::string_view occasion = trimmedView(entry.occasion.view());
  if (address.empty() || occasion.empty() || entry.leadDays.empty()) {
    return EntryFault::Incomplete;
  }
  if (!isDateText(entry.dateText.view()) || isInvalidDate(parseDate(entry.dateText, today))) {
    return EntryFault::InvalidDate;
  }
  if (!fitsLogLine(address, occasion)) {
    return EntryFault::TooLong;
  }
  return EntryFault::None;
}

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
