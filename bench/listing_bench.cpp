// The date listings over many dates: the time must grow no faster than
// n log n from 10,000 to 100,000 listed dates.
//
// The server table is built once per size: 20 servers, 5 dates per address,
// dates spread over the coming year and over a century of birth years, some
// without a year, all within the listing limit. Each iteration runs the
// whole showListings (walk, ordering of the entries, line building, output) into a
// console that discards what it is given. Reported: the fitted complexity
// and "per_date" (seconds per listed date).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>

#include "bench_support.h"
#include "calendar/calendar.h"
#include "data/tables.h"
#include "listing/listings.h"
#include "platform/console.h"
#include "state/settings.h"

namespace {

using jubilot::DateValue;
using jubilot::InsertMode;
using jubilot::ListKind;

constexpr DateValue TODAY = jubilot::makeDate(2026, 12, 21);
constexpr std::size_t SERVERS = 20;
constexpr std::size_t DATES_PER_ADDRESS = 5;

const char* const OCCASIONS[] = {"GEBURTSTAG", "HOCHZEIT", "NAMENSTAG", "JUBILAEUM"};

// Fills the server table as the DAT reader does with a file of `dateCount`
// dates: server by server, each address followed by its dates.
void buildServers(std::size_t dateCount) {
  jubilot::freeAllTables();
  std::mt19937 random(4711);
  const std::size_t addressCount = (dateCount + DATES_PER_ADDRESS - 1) / DATES_PER_ADDRESS;
  std::size_t datesLeft = dateCount;
  for (std::size_t s = 0; s < SERVERS; ++s) {
    jubilot::ServerRecord server = jubilot::newServer("BOX" + std::to_string(s));
    server.userName = "Jan Berger";
    server.netType = static_cast<std::uint8_t>(s % 2 == 0 ? 30 : 2);
    jubilot::ServerRecord& box =
        jubilot::insertServer(jubilot::servers, std::move(server), InsertMode::AtEnd);
    const std::size_t first = addressCount * s / SERVERS;
    const std::size_t last = addressCount * (s + 1) / SERVERS;
    for (std::size_t a = first; a < last; ++a) {
      const std::string text = "Person " + std::to_string(a) +
                               "@2:" + std::to_string(random() % 300) + "/" +
                               std::to_string(random() % 1000);
      jubilot::AddressRecord& address = jubilot::insertAddress(
          box.addresses, jubilot::newAddress(text, "Alias"), InsertMode::AtEnd);
      for (std::size_t d = 0; d < DATES_PER_ADDRESS && datesLeft > 0; ++d, --datesLeft) {
        const DateValue next = jubilot::addDays(TODAY, static_cast<std::int32_t>(random() % 366));
        const bool withYear = random() % 5 != 0;
        const unsigned year =
            withYear ? jubilot::yearOf(next) - 1 - static_cast<unsigned>(random() % 100)
                     : jubilot::NO_YEAR;
        const DateValue date =
            jubilot::makeDate(year, jubilot::monthOf(next), jubilot::dayOf(next));
        const std::int32_t since = withYear ? jubilot::daysBetween(date, next) : -1;
        jubilot::insertDateEntry(
            address.dates, jubilot::newDateEntry(OCCASIONS[random() % 4], date, next, 7, since),
            InsertMode::AtEnd);
      }
    }
  }
}

void BM_ShowListings(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  jubilot::resetSettings();
  jubilot::settings.today = TODAY;
  jubilot::settings.verbose = state.range(1) != 0;
  jubilot::settings.listKind = static_cast<ListKind>(state.range(2));
  buildServers(count);

  jubilot::platform::ConsoleHooks discard;
  std::size_t written = 0;
  discard.write = [&written](std::string_view bytes) { written += bytes.size(); };
  discard.flush = [] {};
  discard.readKey = [] { return 13; };
  discard.inputEnded = [] { return true; };
  discard.screenRows = [] { return 25; };
  jubilot::platform::ConsoleHooks previous = jubilot::platform::setConsole(std::move(discard));

  for (auto _ : state) {
    jubilot::showListings();
  }
  benchmark::DoNotOptimize(written);

  jubilot::platform::setConsole(std::move(previous));
  jubilot::freeAllTables();
  jubilot::resetSettings();
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(static_cast<std::int64_t>(count) * state.iterations());
  state.counters["per_date"] = jubilot::bench::secondsPer(count);
}

// Sizes for one kind of listing: verbose on or off, compact list kind.
void sizes(benchmark::internal::Benchmark* b, std::int64_t verbose, ListKind kind) {
  for (const std::int64_t n : {10000, 30000, 100000}) {
    b->Args({n, verbose, static_cast<std::int64_t>(kind)});
  }
  b->ArgNames({"n", "verbose", "kind"})
      ->Unit(benchmark::kMillisecond)
      ->Complexity(benchmark::oNLogN);
}

BENCHMARK(BM_ShowListings)->Name("VerboseAndAgeList")->Apply([](benchmark::internal::Benchmark* b) {
  sizes(b, 1, ListKind::AgeList);
});
BENCHMARK(BM_ShowListings)->Name("DateList")->Apply([](benchmark::internal::Benchmark* b) {
  sizes(b, 0, ListKind::DateList);
});
BENCHMARK(BM_ShowListings)->Name("VerboseOnly")->Apply([](benchmark::internal::Benchmark* b) {
  sizes(b, 1, ListKind::NoList);
});

}  // namespace

BENCHMARK_MAIN();
