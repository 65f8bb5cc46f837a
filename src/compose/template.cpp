#include "compose/template.h"

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "calendar/date_format.h"
#include "calendar/name_tables.h"
#include "compose/banner.h"
#include "data/tables.h"
#include "output/server_boxes.h"
#include "output/signature_file.h"
#include "platform/paths.h"
#include "platform/reading.h"
#include "state/identity.h"
#include "state/settings.h"
#include "support/console.h"
#include "support/strings.h"

namespace jubilot {
namespace {

constexpr std::string_view INCLUDE_NAME = "$INCLUDE";
constexpr std::string_view INCLUDE_MISSING = " *** $INCLUDE: Datei nicht gefunden ***";
constexpr std::string_view INCLUDE_NESTED = " *** $INCLUDE: Rekursionsfehler ***";
constexpr std::string_view INCLUDE_WARNING = "WARNUNG: ";
constexpr std::string_view WEEKDAY_UNKNOWN = "(Wochentag unbekannt)";
constexpr std::string_view TEAR_LINE_START = "--- ";
constexpr std::string_view ORIGIN_START = " * Origin: ";

// Replaces every occurrence of `name` from the left by `value`. The search
// goes on behind the inserted value, so the value is never scanned for the
// name again; after a removal it goes on where a name could now be formed
// from the text on both sides. When `value` is empty, one character of
// `dropAfter` directly behind the name goes with it.
void replaceName(Text& line, std::string_view name, std::string_view value,
                 std::string_view dropAfter = {}) {
  std::size_t pos = line.find(name);
  while (pos != Text::npos) {
    std::size_t length = name.size();
    if (value.empty() && pos + length < line.size() &&
        dropAfter.find(line[pos + length]) != std::string_view::npos) {
      ++length;
    }
    line.erase(pos, length);
    line.insert(pos, value);
    std::size_t resume = pos + value.size();
    if (value.empty()) {
      resume = pos >= name.size() - 1 ? pos - (name.size() - 1) : 0;
    }
    pos = line.find(name, resume);
  }
}

// The German weekday name of the date, at most `length` characters; a date
// without a year has no weekday.
Text weekdayText(DateValue date, std::size_t length) {
  if (!hasYear(date)) {
    return Text(WEEKDAY_UNKNOWN);
  }
  return Text(weekdayName(weekdayOf(date), Language::German).substr(0, length));
}

// One replacement step: a variable name and its value for a mail. An
// empty value removes the name together with one of `dropAfter` behind it.
struct VariableStep {
  std::string_view name;
  Text (*value)(const MailContext&);
  std::string_view dropAfter;
};

// The age in whole years, and in days; nothing for a date without a year.
Text yearsText(const MailContext& c) {
  return c.dayCount == -1 ? Text() : Text(std::to_string(c.dayCount / 365));
}
Text daysText(const MailContext& c) {
  return c.dayCount == -1 ? Text() : Text(std::to_string(c.dayCount));
}

template <Text MailContext::*text>
Text contextText(const MailContext& c) {
  return c.*text;
}

template <DateValue MailContext::*date, DateStyle style>
Text dateText(const MailContext& c) {
  return formatDate(c.*date, style);
}

// The weekday of one of the dates; today always has a year.
template <DateValue MailContext::*date, std::size_t length>
Text weekdayOfDate(const MailContext& c) {
  return weekdayText(c.*date, length);
}

template <Language language>
Text zodiacText(const MailContext& c) {
  return Text(zodiacName(zodiacSign(c.origin), language));
}

Text versionText(const MailContext&) {
  return Text(PROGRAM_TITLE);
}

// A constant table of plain functions: nothing to build at the first mail,
// nothing to tear down at the exit.
constexpr VariableStep VARIABLE_STEPS[] = {
    {"$ALTER", yearsText, " ."},
    {"$JAHRE", yearsText, " ."},
    {"$TAGE", daysText, " "},
    {"$VNAME", contextText<&MailContext::firstName>, {}},
    {"$VORNAME", contextText<&MailContext::firstName>, {}},
    {"$PSEUDO", contextText<&MailContext::firstName>, {}},
    {"$DATUM", dateText<&MailContext::today, DateStyle::German>, {}},
    {"$DATE", dateText<&MailContext::today, DateStyle::English>, {}},
    {"$UHRZEIT", [](const MailContext& c) { return formatTime(c.hour, c.minute, c.second); }, {}},
    {"$TERMIN", dateText<&MailContext::next, DateStyle::German>, {}},
    {"$EXPDATE", dateText<&MailContext::next, DateStyle::English>, {}},
    {"$GEBOREN", dateText<&MailContext::origin, DateStyle::German>, {}},
    {"$BEZUGSDATUM", dateText<&MailContext::origin, DateStyle::German>, {}},
    {"$REFDATE", dateText<&MailContext::origin, DateStyle::English>, {}},
    {"$TAG2TERMIN", weekdayOfDate<&MailContext::next, 2>, {}},
    {"$TAG2BEZUG", weekdayOfDate<&MailContext::origin, 2>, {}},
    {"$TAGTERMIN", weekdayOfDate<&MailContext::next, 10>, {}},
    {"$TAGBEZUG", weekdayOfDate<&MailContext::origin, 10>, {}},
    {"$TAG2", weekdayOfDate<&MailContext::today, 2>, {}},
    {"$TAG", weekdayOfDate<&MailContext::today, 10>, {}},
    {"$ANLASS", contextText<&MailContext::occasion>, {}},
    {"$ALIAS", contextText<&MailContext::alias>, {}},
    {"$ADRESSE", contextText<&MailContext::address>, {}},
    {"$VERSION", versionText, {}},
    {"$STERNZEICHEN", zodiacText<Language::German>, {}},
    {"$ZODIAC", zodiacText<Language::English>, {}},
};

static_assert(std::size(VARIABLE_STEPS) <= 32, "one bit a step");

// The steps whose names occur in the line, one bit each (step i as bit i),
// found in one pass over the line's "$" signs.
std::uint32_t stepsInLine(std::string_view line) {
  std::uint32_t found = 0;
  for (std::size_t at = line.find('$'); at != std::string_view::npos; at = line.find('$', at + 1)) {
    const std::string_view from = line.substr(at);
    for (std::size_t i = 0; i < std::size(VARIABLE_STEPS); ++i) {
      if (from.starts_with(VARIABLE_STEPS[i].name)) {
        found |= std::uint32_t{1} << i;
      }
    }
  }
  return found;
}

void warnAboutInclude(const Text& line) {
  writeLine(INCLUDE_WARNING + line);
  writeLine();
}

// A line of an included file: one that tries to include again is refused.
Text refuseNestedInclude(Text line) {
  if (line.startsWith(INCLUDE_NAME)) {
    line += INCLUDE_NESTED;
    warnAboutInclude(line);
  }
  return line;
}

void appendExpanded(const Text& line, const MailContext& context, TextList& body) {
  if (line.empty()) {
    appendLineOrStop(body, "");
    return;
  }
  appendLineOrStop(body, expandTemplateLine(line, context, body));
}

// The template line "$INCLUDE name": the lines of the file, or the line
// with its marker when the file is missing.
void appendInclude(const Text& line, const MailContext& context, TextList& body) {
  const Text name(trimmedView(line.view().substr(INCLUDE_NAME.size())));
  if (!fileExists(name)) {
    const Text marked = line + INCLUDE_MISSING;
    warnAboutInclude(marked);
    appendExpanded(marked, context, body);
    return;
  }
  std::vector<Text> lines;
  platform::readTextLines(name, lines);
  if (lines.empty()) {
    lines.emplace_back();
  }
  for (Text& included : lines) {
    appendExpanded(refuseNestedInclude(std::move(included)), context, body);
  }
}

// The tear line and the origin line that close a mail to a FidoNet echo
// area.
void appendOriginLines(const MailContext& context, TextList& body) {
  appendLineOrStop(body, TEAR_LINE_START + Text(PROGRAM_TITLE));
  Text address = context.boxName;
  if (!context.pointName.empty()) {
    address += "." + context.pointName;
  }
  Text& origin = settings.fidoOrigin;
  if (14 + origin.size() + address.size() > 79) {
    const long room = 65 - static_cast<long>(address.size());
    origin.resize(room > 0 ? static_cast<std::size_t>(room) : 0);
  }
  appendLineOrStop(body, ORIGIN_START + origin + " (" + address + ")");
}

}  // namespace

Text firstName(std::string_view address) {
  Text name(address);
  const std::size_t blank = name.find(' ');
  if (blank != Text::npos && blank != 0) {
    name.resize(blank);
  }
  const std::size_t at = name.find('@');
  if (at != Text::npos && at != 0) {
    name.resize(at);
  }
  return name;
}

Text expandTemplateLine(Text line, const MailContext& context, TextList& body) {
  const DollarMacroDates dates{context.origin, context.next, context.today};
  while (expandDollarMacro(line, dates)) {
  }
  // Which names the line holds is known from one pass, and looked at again
  // only after a step changed the line.
  std::uint32_t present = stepsInLine(line.view());
  for (std::size_t i = 0; i < std::size(VARIABLE_STEPS) && (present >> i) != 0; ++i) {
    if ((present & (std::uint32_t{1} << i)) == 0) {
      continue;
    }
    const VariableStep& step = VARIABLE_STEPS[i];
    replaceName(line, step.name, step.value(context).view(), step.dropAfter);
    present = stepsInLine(line.view());
  }
  if (const std::optional<BannerPrefix> prefix = bannerPrefixOf(line)) {
    return renderBanner(line.view().substr(prefix->length), prefix->style, body);
  }
  return line;
}

void buildMailBody(const TextList& templateLines, const MailContext& context, TextList& body) {
  for (const TextLine& templateLine : templateLines) {
    if (templateLine.text.startsWith(INCLUDE_NAME)) {
      appendInclude(templateLine.text, context, body);
    } else {
      appendExpanded(templateLine.text, context, body);
    }
  }
  appendSignature(body);
  if (context.netType == NET_TYPE_FIDO && context.address.find('@') == Text::npos) {
    appendOriginLines(context, body);
  }
}

}  // namespace jubilot
