// Feeds arbitrary template lines to the mail body builder: variables,
// "$$"-macros, banners and includes (of files that are not there) in any
// mix. It must always return, every body line must keep at most 255 bytes,
// and a banner adds at most 7 rows to its line.
//
// The first two bytes choose the reference day; the next byte whether the
// origin has a year; the rest, up to a NUL byte, is split at line feeds into
// template lines, and what follows the NUL is the file INC.TXT, which a
// template line can take in with "$INCLUDE INC.TXT".

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "calendar/calendar.h"
#include "compose/template.h"
#include "data/tables.h"
#include "fuzz_support.h"
#include "platform/memory_files.h"
#include "state/settings.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  jubilot::fuzz::setUp("template");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) {
    return 0;
  }
  jubilot::fuzz::freshRun();
  const jubilot::DateValue today = jubilot::fuzz::referenceDay(data);
  jubilot::MailContext context;
  context.today = today;
  context.next = jubilot::addDays(today, data[2] % 15);
  context.origin = (data[2] & 0x80) != 0
                       ? jubilot::packDate(jubilot::NO_YEAR, jubilot::monthOf(context.next),
                                           jubilot::dayOf(context.next))
                       : jubilot::addDays(context.next, -(data[1] * 97));
  context.dayCount = (data[2] & 0x80) != 0 ? -1 : data[1] * 97;
  context.occasion = "$ANLASS $ALIAS";
  context.address = "Hans $ADRESSE@2:240/5";
  context.firstName = jubilot::firstName(context.address);
  context.alias = "$ALIAS";
  context.boxName = "2:240/5";
  context.netType = (data[2] & 1) != 0 ? 30 : 2;
  jubilot::settings.fidoOrigin = std::string(data[2], 'o');

  jubilot::TextList templateLines;
  std::string_view text(reinterpret_cast<const char*>(data) + 3, size - 3);
  std::size_t includedLines = 1;
  if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
    const std::string_view included = text.substr(nul + 1);
    jubilot::platform::serveFromMemory("INC.TXT", std::string(included));
    for (const char c : included) {
      includedLines += c == '\n' ? 1 : 0;
    }
    text = text.substr(0, nul);
  }
  for (const std::string_view line : jubilot::fuzz::splitAtLineFeeds(text)) {
    templateLines.push_back(jubilot::TextLine{jubilot::Text(line)});
  }
  jubilot::TextList body;
  jubilot::buildMailBody(templateLines, context, body);
  // An include takes the place of one line with the lines of its file, and
  // a banner draws a line in up to 8 rows.
  jubilot::fuzz::require(body.size() <= templateLines.size() * includedLines * 8 + 2);
  for (const jubilot::TextLine& line : body) {
    jubilot::fuzz::require(line.text.size() <= 255);
  }
  return 0;
}
