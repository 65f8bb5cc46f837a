// Shared pieces of the benchmarks: the names the generated DAT files are
// made of, the quiet state a DAT table benchmark runs in, and the counter
// of seconds per processed item.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>

#include "calendar/date_value.h"
#include "data/tables.h"
#include "platform/console.h"
#include "state/settings.h"

namespace jubilot::bench {

inline const char* const FIRST_NAMES[] = {"Anna", "Bernd", "Clara",     "Dieter", "Eva",  "Frank",
                                          "Gerda", "Hans", "Ilse", "J\x81rgen", "Karin", "Lutz"};
inline const char* const LAST_NAMES[] = {"Adam",       "Becker",   "M\x81ller", "Meier",
                                         "Schmidt",    "Schulz",   "Wei\xE1",   "Wagner",
                                         "Zimmermann", "\x99zdemir"};

// One item of the table, drawn from `random`.
template <class T, std::size_t N>
const T& pick(std::mt19937& random, const T (&items)[N]) {
  return items[random() % N];
}

// For its lifetime: a console that shows nothing, and fresh settings with
// the progress output off, the reference day 21.12.2026 and sorting as
// asked. On its end it frees the tables and puts the console back.
class QuietDatRun {
 public:
  explicit QuietDatRun(bool sorted) : previous_(platform::setConsole(silentConsole())) {
    resetSettings();
    settings.quiet = true;
    settings.sort = sorted;
    settings.today = makeDate(2026, 12, 21);
  }
  ~QuietDatRun() {
    freeAllTables();
    platform::setConsole(previous_);
  }
  QuietDatRun(const QuietDatRun&) = delete;
  QuietDatRun& operator=(const QuietDatRun&) = delete;

 private:
  static platform::ConsoleHooks silentConsole() {
    platform::ConsoleHooks silent = platform::terminalConsole();
    silent.write = [](std::string_view) {};
    return silent;
  }

  platform::ConsoleHooks previous_;
};

// The seconds per item of a run that processes `items` items in each
// iteration.
inline benchmark::Counter secondsPer(std::size_t items) {
  return benchmark::Counter(static_cast<double>(items),
                            benchmark::Counter::kIsIterationInvariantRate |
                                benchmark::Counter::kInvert);
}

}  // namespace jubilot::bench
