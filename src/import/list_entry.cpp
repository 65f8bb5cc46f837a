#include "import/list_entry.h"

#include "calendar/calendar.h"
#include "calendar/date_format.h"
#include "fido/ftn_address.h"
#include "support/strings.h"

namespace jubilot {
namespace {

constexpr char VERTICAL_LINE = '\xB3';  // the column rule of the Flirty list

bool startsWithDigit(const Text& text) {
  return !text.empty() && isDigit(text.front());
}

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

}  // namespace jubilot
