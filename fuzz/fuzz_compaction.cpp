// Feeds arbitrary bytes to /C as its DAT file: the file is read as a /C
// run reads it (sorted, redundancies removed), compacted, and the compacted
// bytes are read again with the same settings. A file the reader refuses
// is an expected end. Otherwise the compaction either refuses a record
// that no line can hold (exit code 4), or its file must read without a
// stop to the same servers, addresses, dates and macros in the same order,
// hold no line over 255 bytes, and compact again to the same bytes; any
// other outcome, a crash or a sanitizer report is a finding.
//
// The first byte chooses the settings (inverse order, last-name order,
// progress output, log holding time), the second the reference day; the
// rest is the file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/calendar.h"
#include "data/compaction.h"
#include "data/dat_file.h"
#include "data/redundancy.h"
#include "data/tables.h"
#include "fuzz_support.h"
#include "platform/reading.h"
#include "platform/stop.h"
#include "state/settings.h"
#include "support/text.h"
#include "tests/support/dat_tables.h"

using namespace jubilot;

namespace {

constexpr std::string_view DAT_NAME = "JUBILOT.DAT";

std::string datPath() {
  return fuzz::scratchDir() + std::string(DAT_NAME);
}

// The settings of a /C run as the first two bytes choose them.
void prepare(std::uint8_t choice, std::uint8_t day) {
  settings.sort = true;
  settings.compact = true;
  settings.sortInverse = (choice & 1) != 0;
  settings.sortLastName = (choice & 2) != 0;
  settings.quiet = (choice & 4) != 0;
  settings.logKeepDays = static_cast<std::uint16_t>((choice >> 3) * 3);
  static const DateValue DAYS[] = {makeDate(2026, 12, 21), makeDate(2028, 2, 29),
                                   makeDate(2027, 2, 28), makeDate(2026, 1, 1)};
  settings.today = day < 4 ? DAYS[day] : makeDate(1700 + day % 500, 1 + day % 12, 1 + day % 28);
}

// Reads `bytes` as the DAT file as a /C run does; false when the reader
// stops.
bool readAsCompactionDoes(std::string_view bytes, std::uint8_t choice, std::uint8_t day) {
  fuzz::startRun(DAT_NAME, bytes);
  prepare(choice, day);
  return testing::readAsCompactionDoes();
}

std::string compactedContent() {
  return testing::compactedContentOf(datPath());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::setUp("compaction");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) {
    return 0;
  }
  const std::uint8_t choice = data[0];
  const std::uint8_t day = data[1];
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
  if (!readAsCompactionDoes(bytes, choice, day)) {
    freeAllTables();
    return 0;  // a file the reader refuses
  }
  const std::string before = testing::datTablesText();
  std::string content;
  try {
    content = compactedContent();
  } catch (const platform::RunStopped& stopped) {
    fuzz::require(stopped.exitCode == 4 && testing::holdsATooLongRecord());
    freeAllTables();
    return 0;
  }
  fuzz::require(!testing::holdsATooLongRecord());
  std::size_t lineStart = 0;
  for (std::size_t end = content.find("\r\n"); end != std::string::npos;
       end = content.find("\r\n", lineStart)) {
    fuzz::require(end - lineStart <= 255);
    lineStart = end + 2;
  }
  fuzz::require(readAsCompactionDoes(content, choice, day));
  fuzz::require(testing::datTablesText() == before);
  fuzz::require(compactedContent() == content);
  freeAllTables();
  return 0;
}
