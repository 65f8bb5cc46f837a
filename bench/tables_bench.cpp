// Sorted insertion into the address and date entry lists: the time per
// insertion must stay about the same from 10,000 to 100,000 records.
//
// Each run inserts N records, prepared beforehand in random order, into an
// empty list with the given mode. Reported: items_per_second and
// "per_insert" (seconds per insertion).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "bench_support.h"
#include "data/tables.h"

namespace {

using jubilot::AddressList;
using jubilot::AddressRecord;
using jubilot::DateEntry;
using jubilot::DateEntryList;
using jubilot::DateValue;
using jubilot::InsertMode;

// Names hold single code page 437 bytes as hex escapes. An escape swallows every hex digit after
// it, so it works unsplit here only because the next letters (r, l, z) are not hex digits.
const char* const FIRST_NAMES[] = {"Anna",  "Bernd", "Clara", "Dieter",    "Eva",   "Frank",
                                   "Gerda", "Hans",  "Ilse",  "J\x81rgen", "Karin", "Lutz"};
const char* const LAST_NAMES[] = {"Adam",   "Becker",  "M\x81ller", "Meier",      "Schmidt",
                                  "Schulz", "Wei\xE1", "Wagner",    "Zimmermann", "\x99zdemir"};
const char* const OCCASIONS[] = {"GEBURTSTAG", "HOCHZEIT", "NAMENSTAG", "TERMIN"};

template <class T, std::size_t N>
const T& pick(std::mt19937& random, const T (&items)[N]) {
  return items[random() % N];
}

// The fixed seed repeats the generator's sequence on each call, so both insert modes work on the
// same records for a given count.
std::vector<AddressRecord> makeAddresses(std::size_t count) {
  std::mt19937 random(1234);
  std::vector<AddressRecord> records;
  records.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string address = std::string(pick(random, FIRST_NAMES)) + " " +
                                pick(random, LAST_NAMES) + "@2:" + std::to_string(random() % 300) +
                                "/" + std::to_string(random() % 1000) + "." +
                                std::to_string(random() % 100);
    // Records 0, 3, 6 and so on get an alias, the rest an empty one.
    records.push_back(jubilot::newAddress(address, i % 3 == 0 ? pick(random, FIRST_NAMES) : ""));
  }
  return records;
}

std::vector<DateEntry> makeDateEntries(std::size_t count) {
  std::mt19937 random(5678);
  std::vector<DateEntry> records;
  records.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    // About one record in eight carries 65535 in the year field, the others 1900 to 2024.
    const unsigned year =
        random() % 8 == 0 ? 65535u : 1900u + static_cast<unsigned>(random() % 125);
    // Year sits above bit 16, month above bit 8, day below: 24.12.2000 becomes 0x07D00C18, so
    // comparing the numbers compares the dates. Days stop at 28 to be valid in every month.
    const auto date =
        static_cast<DateValue>((year << 16) | ((1 + random() % 12) << 8) | (1 + random() % 28));
    records.push_back(jubilot::newDateEntry(pick(random, OCCASIONS), date, date,
                                            static_cast<std::uint16_t>(random() % 30), -1));
  }
  return records;
}

// List cannot be deduced from the arguments, so callers name it; Record follows from the vector.
template <class List, class Record>
void insertAll(benchmark::State& state, const std::vector<Record>& prepared) {
  const auto mode = static_cast<InsertMode>(state.range(1));
  for (auto _ : state) {
    // Insertion moves the records away, so each iteration needs a new set, built off the clock.
    state.PauseTiming();
    std::vector<Record> records;
    records.reserve(prepared.size());
    for (const Record& r : prepared) {
      // The branch must be constexpr: the address and alias members are named for AddressRecord
      // only.
      if constexpr (std::is_same_v<Record, AddressRecord>) {
        records.push_back(jubilot::newAddress(r.address, r.alias));
      } else {
        records.push_back(r);
      }
    }
    List list;
    state.ResumeTiming();
    for (Record& r : records) {
      list.insert(std::move(r), mode);
    }
    // Needs a non-empty list, which the registered sizes ensure.
    benchmark::DoNotOptimize(list.front());
    // Destroying the records stays untimed; the timer must run again before the iteration ends.
    state.PauseTiming();
    list.clear();
    records.clear();
    state.ResumeTiming();
  }
  const auto inserted = static_cast<std::int64_t>(prepared.size()) * state.iterations();
  state.SetItemsProcessed(inserted);
  state.counters["per_insert"] = jubilot::bench::secondsPer(prepared.size());
}

void BM_InsertAddresses(benchmark::State& state) {
  const std::vector<AddressRecord> prepared =
      makeAddresses(static_cast<std::size_t>(state.range(0)));
  insertAll<AddressList>(state, prepared);
}

void BM_InsertDateEntries(benchmark::State& state) {
  const std::vector<DateEntry> prepared = makeDateEntries(static_cast<std::size_t>(state.range(0)));
  insertAll<DateEntryList>(state, prepared);
}

// Argument order is fixed: range(0) is read as the count, range(1) cast back to the mode.
void sizesAndModes(benchmark::internal::Benchmark* b) {
  for (const auto mode : {InsertMode::Ascending, InsertMode::Descending}) {
    for (const std::int64_t n : {10000, 100000}) {
      b->Args({n, static_cast<std::int64_t>(mode)});
    }
  }
  b->ArgNames({"n", "mode"})->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_InsertAddresses)->Apply(sizesAndModes);
BENCHMARK(BM_InsertDateEntries)->Apply(sizesAndModes);

}  // namespace

BENCHMARK_MAIN();
