#include "output/generation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/tables.h"
#include "state/settings.h"
#include "tests/support/fresh_run.h"
#include "tests/support/scoped_temp_dir.h"
#include "tests/support/scripted_console.h"

namespace jubilot {
namespace {

using testing::ScopedTempDir;
using testing::ScriptedConsole;

TEST(CalendarRow, SeventyEightCharactersWithTheFrame) {
  const DateValue today = makeDate(2026, 12, 21);
  struct Case {
    const char* occasion;
    DateValue next;
    std::string address;
    std::string row;
  };
  const Case cases[] = {
      {"ZAHNARZT", makeDate(2026, 12, 23), "*Termine",
       "\xBA Mi, 23.12.2026 \xB3   2 \xB3 Termine, ZAHNARZT" + std::string(35, ' ') + "\xBA"},
      {"Heute", makeDate(2026, 12, 21), "*Praxis Dr. M\x81ller",
       "\xBA Mo, 21.12.2026 \xB3   0 \xB3 Praxis Dr. M\x81ller, Heute" + std::string(28, ' ') +
           "\xBA"},
      {"Lang", makeDate(2029, 1, 1), "*" + std::string(70, 'x'),
       "\xBA Mo, 01.01.2029 \xB3 742 \xB3 " + std::string(52, 'x') + "\xBA"},
      {"Fern", makeDate(2030, 1, 1), "*x",
       "\xBA Di, 01.01.2030 \xB3 1107 \xB3 x, Fern" + std::string(44, ' ') + "\xBA"},
  };
  for (const Case& c : cases) {
    const Text row = calendarRow(c.occasion, c.next, c.address, today);
    EXPECT_EQ(row.str(), c.row) << c.address;
    EXPECT_EQ(row.size(), 78u) << c.address;
  }
}

}  // namespace
}  // namespace jubilot
