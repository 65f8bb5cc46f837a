// Reading a DAT file: the time per date entry must stay about the same from
// 10,000 to 100,000 entries, read in file order and sorted (as /S does).
//
// The file is made in memory beforehand: a few text macros, 50 servers, and
// addresses with four dates each (plain dates with and without a year, and
// date macros of every form). Each run reads it into empty tables with the
// progress output off. Reported: items_per_second and "per_entry" (seconds
// per date entry).

#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "data/dat_file.h"
#include "data/tables.h"
#include "support/text.h"

namespace {

using jubilot::Text;
using jubilot::bench::FIRST_NAMES;
using jubilot::bench::LAST_NAMES;
using jubilot::bench::pick;

const char* const MACRO_DATES[] = {"&OSTERN+49",          "&2SO5", "&4DO11", "&TAGE(*14;2.1.2026)",
                                   "&TERMIN(24.12.2027)", "&MO12"};

std::vector<Text> makeDatFile(std::size_t dateCount) {
  std::mt19937 random(4711);
  std::vector<Text> lines = {"# Erzeugte Testdaten", "M:$GEB=GEBURTSTAG", "M:$HZ=HOCHZEIT",
                             "M:$NT=NAMENSTAG"};
  const std::size_t addressCount = dateCount / 4;
  const std::size_t perServer = addressCount / 50 + 1;
  for (std::size_t a = 0; a < addressCount; ++a) {
    if (a % perServer == 0) {
      lines.push_back("S:BOX" + std::to_string(random() % 1000));
    }
    lines.push_back(std::string("A:") + pick(random, FIRST_NAMES) + " " + pick(random, LAST_NAMES) +
                    "@2:" + std::to_string(random() % 300) + "/" + std::to_string(random() % 1000) +
                    "," + pick(random, FIRST_NAMES));
    const std::string day =
        std::to_string(1 + random() % 28) + "." + std::to_string(1 + random() % 12) + ".";
    lines.push_back("D:$GEB," + day + std::to_string(1930 + random() % 90) + ",7");
    lines.push_back("D:$NT," + day + ",3");
    lines.push_back(std::string("D:TERMIN,") + pick(random, MACRO_DATES) + ",14");
    lines.push_back("D:$HZ," + day + std::to_string(1960 + random() % 60) + "," +
                    std::to_string(random() % 30));
  }
  return lines;
}

void readDat(benchmark::State& state, bool sorted) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const std::vector<Text> file = makeDatFile(count);
  const jubilot::bench::QuietDatRun run(sorted);
  for (auto _ : state) {
    state.PauseTiming();
    jubilot::freeAllTables();
    std::vector<Text> lines = file;
    state.ResumeTiming();
    jubilot::parseDatLines(std::move(lines), "/bench/JUBILOT.DAT");
    benchmark::DoNotOptimize(jubilot::servers.size());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
  state.counters["per_entry"] = jubilot::bench::secondsPer(count);
}

void BM_ReadDatInFileOrder(benchmark::State& state) {
  readDat(state, false);
}
void BM_ReadDatSorted(benchmark::State& state) {
  readDat(state, true);
}

BENCHMARK(BM_ReadDatInFileOrder)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDatSorted)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
