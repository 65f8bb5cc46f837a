// Mail templates: the "$"-variables of a template line, the "$INCLUDE" of
// a text file, and the body of one mail built from a template.
//
// A line is expanded in a fixed order of steps: the "$$"-macros first, then
// each variable name in turn ("$ALTER" ... "$ZODIAC"), and last a banner
// prefix at the first position. Each step replaces the occurrences of its
// name from left to right until none is left; a value put in by an earlier
// step is subject to the later steps, but never scanned again for the name
// that put it there, so a value that contains its own name ends the step.
// Names are matched exactly, upper case. A line keeps at most 255 bytes.
//
// The body gets the expanded template lines, one signature, and for a
// FidoNet echo area (net type 30, an address without "@") the tear line and
// the origin line. "$INCLUDE name" at the first position of a template line
// takes the lines of the file `name` (relative to the current directory,
// one level deep) in place of that line; a missing file or an include inside
// an included file leaves a marker in the line and a warning on the console.
// Failures: exit code 6 when memory runs out, 100 when an include file that
// exists cannot be read.
#pragma once

#include <cstdint>
#include <string_view>

#include "calendar/date_value.h"
#include "data/records.h"
#include "support/text.h"

namespace jubilot {

// The values one mail is composed from.
struct MailContext {
  Text occasion;               // as written in the DAT file
  Text address;                // the recipient as written in the DAT file
  Text alias;                  // the alias, or firstName when the DAT file gives none
  Text firstName;              // see firstName()
  DateValue origin = 0;        // birth or reference date, possibly without a year
  DateValue next = 0;          // the coming occurrence
  std::int32_t dayCount = -1;  // days from origin to next; -1 without a year
  DateValue today = 0;
  unsigned hour = 0;  // the time of day when the mail is composed
  unsigned minute = 0;
  unsigned second = 0;
  // The box the mail goes through: its name, point name and net type give
  // the origin line of a FidoNet echo area.
  Text boxName;
  Text pointName;
  std::uint8_t netType = 0;
};

// The address up to its first blank (unless the blank is its first
// character), then up to its first "@" (unless that is the first
// character): "Hans Meier @ 2:999/999" gives "Hans", "hans@box" "hans".
Text firstName(std::string_view address);

// The line with every variable and "$$"-macro replaced. A line that
// becomes a banner appends its upper rows to `body` and gives the last row.
Text expandTemplateLine(Text line, const MailContext& context, TextList& body);

// Appends the whole body of one mail to `body`: the template lines expanded
// (includes resolved), one randomly chosen signature, and the tear and
// origin lines for an echo area. The origin text of settings.fidoOrigin is
// cut to fit the origin line into 79 characters the first time it is too
// long, and stays cut for the rest of the run.
void buildMailBody(const TextList& templateLines, const MailContext& context, TextList& body);

}  // namespace jubilot
