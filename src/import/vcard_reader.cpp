/*
 * Splits the bytes of a vCard file into cards and brings their values into code page 437.
 * readVCards joins physical lines into logical ones, parseProperty takes a logical line apart, and
 * CardReading::take keeps the few properties the import needs. Decoding follows a fixed order:
 * quoted-printable to bytes, then the backslash escapes, then the character set. vCardAlias and
 * vCardDateText work later on the finished values, so a date of unknown form is still in its card
 * and can be named in a message.
 */
#include "import/vcard_reader.h"

#include <cstddef>
#include <string>
#include <utility>

#include "support/code_page.h"
#include "support/strings.h"

namespace jubilot {
namespace {

constexpr std::string_view UTF8_BYTE_ORDER_MARK = "\xEF\xBB\xBF";
// A PREF above every rank that 4.0 allows (1..100): no preference.
constexpr unsigned NO_PREFERENCE = 101;

// Changes ASCII letters alone; bytes of other characters pass through as they are.
char asciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// True when the text, upper-cased, is `upper`.
bool equalsUpper(std::string_view text, std::string_view upper) {
  // `upper` must itself be in upper case, or nothing with letters in it matches.
  return text.size() == upper.size() && upperCopy(text).view() == upper;
}

std::string upperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    c = asciiUpper(c);
  }
  return out;
}

// The physical lines: each ends at CR LF, LF or CR.
std::vector<std::string_view> physicalLines(std::string_view bytes) {
  // The views point into `bytes`, which must outlive them. Empty lines are kept, but a line end at
  // the very end of the file adds none.
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r' && bytes[i] != '\n') {
      continue;
    }
    lines.push_back(bytes.substr(start, i - start));
    // CR LF is one line end; without this step it would leave an empty line after each line and
    // break the joining of folded ones.
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      ++i;
    }
    start = i + 1;
  }
  if (start < bytes.size()) {
    lines.push_back(bytes.substr(start));
  }
  return lines;
}

// The position of the first `c` outside double quotes, or npos.
std::size_t findUnquoted(std::string_view text, char c) {
  // Each quote switches the state, so in X;P="a:b":v the colon found is the second one. After a
  // quote that is never closed nothing more is found.
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') {
      quoted = !quoted;
    } else if (text[i] == c && !quoted) {
      return i;
    }
  }
  return std::string_view::npos;
}

// A logical line whose value is quoted-printable and ends in "=" goes on in
// the next physical line.
bool continuesQuotedPrintable(std::string_view line) {
  if (line.empty() || line.back() != '=') {
    return false;
  }
  // The encoding is looked for before the colon, so the word in a value does not count. Base64
  // values may end in "=" as well and must not swallow the next line.
  const std::size_t colon = findUnquoted(line, ':');
  return colon != std::string_view::npos &&
         upperAscii(line.substr(0, colon)).find("QUOTED-PRINTABLE") != std::string::npos;
}

// A parameter name may occur several times, as in TYPE=HOME;TYPE=PREF, so the pairs stay in a list
// in their written order.
struct Property {
  std::string name;                                             // upper case, without its group
  std::vector<std::pair<std::string, std::string>> parameters;  // name upper case, value as written
  std::string value;
};

// The parameter's values (a list separated by ","), without quotes.
std::vector<std::string> parameterValues(const Property& property, std::string_view name) {
  std::vector<std::string> values;
  for (const auto& [key, value] : property.parameters) {
    if (key != name) {
      continue;
    }
    std::size_t start = 0;
    // With "<=" an empty value still gives one empty item, and "a," gives "a" and an empty one.
    while (start <= value.size()) {
      // The position found counts from `start`, hence the addition in the next line. A quoted
      // comma does not split: a,"b,c" gives a and b,c.
      const std::size_t comma = findUnquoted(std::string_view(value).substr(start), ',');
      const std::size_t end = comma == std::string_view::npos ? value.size() : start + comma;
      std::string item(trimmedView(std::string_view(value).substr(start, end - start)));
      if (item.size() >= 2 && item.front() == '"' && item.back() == '"') {
        item = item.substr(1, item.size() - 2);
      }
      values.push_back(std::move(item));
      start = end + 1;
    }
  }
  return values;
}

bool hasParameterValue(const Property& property, std::string_view name, std::string_view upper) {
  for (const std::string& value : parameterValues(property, name)) {
    if (equalsUpper(value, upper)) {
      return true;
    }
  }
  return false;
}

// Splits "group.NAME;param=value;BARE:value". Nothing for a line without ":".
std::optional<Property> parseProperty(std::string_view line) {
  const std::size_t colon = findUnquoted(line, ':');
  if (colon == std::string_view::npos) {
    return std::nullopt;
  }
  Property property;
  property.value = std::string(line.substr(colon + 1));
  std::string_view head = line.substr(0, colon);
  std::size_t semicolon = findUnquoted(head, ';');
  std::string_view name = head.substr(0, semicolon);
  // Drops the group, so "item1.EMAIL" is read as EMAIL.
  if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos) {
    name.remove_prefix(dot + 1);
  }
  property.name = upperAscii(trimmedView(name));
  // `head` loses one parameter with each pass, and `semicolon` counts from its new start.
  // EMAIL;INTERNET;PREF ends up as TYPE=INTERNET and TYPE=PREF.
  while (semicolon != std::string_view::npos) {
    head.remove_prefix(semicolon + 1);
    semicolon = findUnquoted(head, ';');
    const std::string_view parameter = head.substr(0, semicolon);
    const std::size_t equals = parameter.find('=');
    if (equals != std::string_view::npos) {
      property.parameters.emplace_back(upperAscii(trimmedView(parameter.substr(0, equals))),
                                       std::string(trimmedView(parameter.substr(equals + 1))));
      continue;
    }
    // 2.1 writes a bare value: an encoding, or else a type.
    const std::string bare = upperAscii(trimmedView(parameter));
    const bool encoding =
        bare == "QUOTED-PRINTABLE" || bare == "BASE64" || bare == "8BIT" || bare == "7BIT";
    // Filed under the names that the later versions write out, so rawValue and preference need not
    // know the bare form.
    property.parameters.emplace_back(encoding ? "ENCODING" : "TYPE", bare);
  }
  return property;
}

// Gives -1 for a character that is no hex digit; small letters count too, "c" is 12.
int hexValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  const char upper = asciiUpper(c);
  return upper >= 'A' && upper <= 'F' ? upper - 'A' + 10 : -1;
}

// "=XX" gives the byte XX; an "=" without two hex digits stays.
std::string decodeQuotedPrintable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The bound lets an "=XX" at the very end through: for "=3D" the size is 3 and i + 2 is 2. The
    // result is bytes, not characters: "=C3=BC" gives the two bytes of a UTF-8 "ü", which toCp437
    // joins later.
    if (text[i] == '=' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
        hexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The value's bytes as written, quoted-printable decoded.
std::string rawValue(const Property& property) {
  if (hasParameterValue(property, "ENCODING", "QUOTED-PRINTABLE")) {
    return decodeQuotedPrintable(property.value);
  }
  return property.value;
}

Charset valueCharset(const Property& property) {
  const std::vector<std::string> names = parameterValues(property, "CHARSET");
  if (names.empty()) {
    return Charset::Utf8;
  }
  // The first name counts; a name that charsetNamed does not know is treated like none, as UTF-8.
  return charsetNamed(names.front()).value_or(Charset::Utf8);
}

// The pieces of a value between unescaped `separator`s (none: one piece),
// each unescaped.
std::vector<std::string> splitEscaped(std::string_view value, std::optional<char> separator) {
  // Starts with one piece, so the callers may take front() even of an empty value.
  std::vector<std::string> pieces(1);
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    // An escaped separator is used up here and never reaches the split below. A backslash at the
    // very end has nothing to escape and is kept as a character.
    if (c == '\\' && i + 1 < value.size()) {
      const char next = value[++i];
      switch (next) {
        case 'n':
        case 'N': pieces.back() += '\n'; break;
        case ',':
        case ';':
        case '\\': pieces.back() += next; break;
        default:
          pieces.back() += c;
          pieces.back() += next;
          break;
      }
    } else if (separator && c == *separator) {
      pieces.emplace_back();
    } else {
      pieces.back() += c;
    }
  }
  return pieces;
}

Text textValue(std::string_view bytes, Charset charset) {
  return Text(std::string(trimmedView(toCp437(bytes, charset))));
}

// A smaller rank is the better one. PREF=0, PREF=101 and texts that are not all digits leave the
// rank at NO_PREFERENCE; of several valid values the smallest counts.
unsigned preference(const Property& property) {
  unsigned rank = NO_PREFERENCE;
  for (const std::string& value : parameterValues(property, "PREF")) {
    // At most three characters, so the number of a valid text cannot overflow.
    if (const std::string_view text = value; !text.empty() && text.size() <= 3) {
      unsigned number = 0;
      bool digits = true;
      for (const char c : text) {
        digits = digits && isDigit(c);
        number = number * 10 + static_cast<unsigned>(c - '0');
      }
      if (digits && number >= 1 && number < rank) {
        rank = number;
      }
    }
  }
  // The older way to mark the preferred address; it ranks like PREF=1.
  if (hasParameterValue(property, "TYPE", "PREF")) {
    rank = 1;
  }
  return rank;
}

// One card as it is read.
struct CardReading {
  VCard card;
  // One above NO_PREFERENCE, so that the first address without a preference (101 < 102) is taken.
  // A second one at 101 is not smaller and does not replace it.
  unsigned emailRank = NO_PREFERENCE + 1;

  void take(const Property& property) {
    const std::string bytes = rawValue(property);
    const Charset charset = valueCharset(property);
    if (property.name == "FN") {
      card.formattedName = textValue(splitEscaped(bytes, std::nullopt).front(), charset);
    } else if (property.name == "N") {
      // Family name; given names (separated by ","); ...
      const std::size_t family = componentEnd(bytes);
      // Without a ";" the end is the size of the value, there are no given names, and givenName
      // stays as it was.
      if (family < bytes.size()) {
        std::string_view given = std::string_view(bytes).substr(family + 1);
        given = given.substr(0, componentEnd(given));
        // The value is cut while still escaped and unescaped afterwards, or an escaped ";" would
        // count as a border. "Muster;Hans,Peter;;" gives "Hans,Peter" and then "Hans".
        card.givenName = textValue(splitEscaped(given, ',').front(), charset);
      }
    } else if (property.name == "EMAIL") {
      const Text email = textValue(splitEscaped(bytes, std::nullopt).front(), charset);
      const unsigned rank = preference(property);
      // An address with a blank or "," in it is none the DAT file could hold.
      if (!email.empty() && email.view().find_first_of(", ") == std::string_view::npos &&
          rank < emailRank) {
        card.email = email;
        emailRank = rank;
      }
    } else if (property.name == "BDAY" && !card.birthday) {
      // The first BDAY stands even when its form is not readable; a later one does not replace it.
      // ANNIVERSARY below works the same way.
      card.birthday = textValue(bytes, charset);
    } else if (property.name == "ANNIVERSARY" && !card.anniversary) {
      card.anniversary = textValue(bytes, charset);
    }
  }

  // The end of the first component of a structured value: its first ";"
  // that no backslash escapes.
  static std::size_t componentEnd(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      // Steps over the escaped character as well: in A\;B;C the result is 4, not 2.
      if (text[i] == '\\') {
        ++i;
      } else if (text[i] == ';') {
        return i;
      }
    }
    return text.size();
  }
};

}  // namespace

std::vector<VCard> readVCards(std::string_view bytes) {
  // Left in place, the mark would become part of the first property name; BEGIN would not be
  // recognised and the first card would be lost.
  if (bytes.starts_with(UTF8_BYTE_ORDER_MARK)) {
    bytes.remove_prefix(UTF8_BYTE_ORDER_MARK.size());
  }
  std::vector<VCard> cards;
  // Holds a value exactly while depth is at least 1.
  std::optional<CardReading> reading;
  int depth = 0;
  bool version21 = false;
  auto handle = [&](std::string_view line) {
    const std::optional<Property> property = parseProperty(line);
    if (!property) {
      return;
    }
    const std::string_view value = trimmedView(property->value);
    if (property->name == "BEGIN" && equalsUpper(value, "VCARD")) {
      // A card may contain another card. The inner one just raises the depth, so it neither
      // restarts the outer reading nor becomes a card of its own.
      if (++depth == 1) {
        reading.emplace();
        version21 = false;
      }
      return;
    }
    // An END without its BEGIN must not take the depth below zero.
    if (property->name == "END" && equalsUpper(value, "VCARD") && depth > 0) {
      if (--depth == 0) {
        cards.push_back(std::move(reading->card));
        reading.reset();
      }
      return;
    }
    // Skips lines outside the cards and those of inner cards, and guarantees that `reading` holds
    // a value in take.
    if (depth != 1) {
      return;
    }
    if (property->name == "VERSION") {
      // Needed for the folding below. A logical line is handled when the next one begins, so the
      // version is known before any later line is joined.
      version21 = value == "2.1";
      return;
    }
    reading->take(*property);
  };
  std::string logical;
  bool haveLine = false;
  for (const std::string_view line : physicalLines(bytes)) {
    // Must come before the test for folding: after a soft line break a leading blank belongs to
    // the value. "M=C3=" and "=BCnch" join to "M=C3=BCnch", which can then be decoded.
    if (haveLine && continuesQuotedPrintable(logical)) {
      logical.pop_back();
      logical += line;
      continue;
    }
    if (haveLine && !line.empty() && (line.front() == ' ' || line.front() == '\t')) {
      // From 3.0 on the leading blank is just the mark of the fold: "Mus" and " ter" give
      // "Muster". In 2.1 it belongs to the text, so "Hans" and " Muster" keep their blank.
      logical += version21 ? line : line.substr(1);
      continue;
    }
    if (haveLine) {
      handle(logical);
    }
    logical = std::string(line);
    haveLine = true;
  }
  // The last line has no successor that would hand it over.
  if (haveLine) {
    handle(logical);
  }
  // A card that the file does not close gives what it holds.
  if (reading) {
    cards.push_back(std::move(reading->card));
  }
  return cards;
}

Text vCardAlias(const VCard& card) {
  std::string alias(card.givenName.view());
  if (alias.empty()) {
    // "Muster, Hans" names the family first.
    std::string_view name = card.formattedName.view();
    if (const std::size_t comma = name.find(','); comma != std::string_view::npos) {
      name = trimmedView(name.substr(comma + 1));
    }
    // The first word: "Hans Peter Muster" and "Muster, Hans Peter" both give "Hans". A card
    // without names gives an empty alias, and the import then writes the address alone.
    alias = name.substr(0, name.find(' '));
  }
  // A "," would end the alias in the DAT file.
  std::erase(alias, ',');
  return Text(alias);
}

std::optional<Text> vCardDateText(std::string_view value) {
  value = trimmedView(value);
  // Checks the length before it reads, so short values fail instead of being read past their end.
  auto digits = [&](std::size_t from, std::size_t count) {
    if (from + count > value.size()) {
      return false;
    }
    for (std::size_t i = from; i < from + count; ++i) {
      if (!isDigit(value[i])) {
        return false;
      }
    }
    return true;
  };
  // The date ends the value or is followed by its time.
  auto endsAt = [&](std::size_t position) {
    return position == value.size() || value[position] == 'T' || value[position] == 't';
  };
  // `month` and `day` are the positions where the two digits begin. An empty year leaves "DD.MM.",
  // with its closing dot.
  auto text = [&](std::size_t month, std::size_t day, std::string_view year) {
    return Text(concat({value.substr(day, 2), ".", value.substr(month, 2), ".", year}));
  };
  if (value.starts_with("--")) {
    // "--03-15" gives "15.03."; the branch below reads the same day from "--0315".
    if (digits(2, 2) && value.size() > 4 && value[4] == '-' && digits(5, 2) && endsAt(7)) {
      return text(2, 5, "");
    }
    if (digits(2, 4) && endsAt(6)) {
      return text(2, 4, "");
    }
    return std::nullopt;
  }
  // "1960-03-12T00:00" gives "12.03.1960" and drops the time. "1960-03" has no day and ends as
  // nullopt.
  if (digits(0, 4) && value.size() > 4 && value[4] == '-' && digits(5, 2) && value.size() > 7 &&
      value[7] == '-' && digits(8, 2) && endsAt(10)) {
    return text(5, 8, value.substr(0, 4));
  }
  // "19600312" without dashes gives the same text. Month and day are not checked against their
  // ranges here.
  if (digits(0, 8) && endsAt(8)) {
    return text(4, 6, value.substr(0, 4));
  }
  return std::nullopt;
}

}  // namespace jubilot
