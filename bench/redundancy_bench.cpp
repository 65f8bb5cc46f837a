// Removing redundant entries (/S, /C) from sorted tables of 10,000 to
// 100,000 date entries, a third of them or more duplicates: the time per
// entry must grow no faster than log n.
//
// "Spread": 50 servers with addresses of four dates each (plain dates with
// and without a year, appointments by date macro). The whole block stands
// three times in the file, the second time with other letter case in
// server and address names, so every server, address and date is merged
// twice: addresses move between servers, dates between addresses, and
// repeated dates go.
// "OneAddress": every date under one address, each one three times (one of
// them an appointment of another year, which stays), so the list of one
// address is large.
//
// Each run reads the file into sorted tables with the timer paused and
// times removeRedundancies alone. Reported: "per_entry" (seconds per date
// entry read) and the fitted complexity over the sizes (BigO, RMS).

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "data/dat_file.h"
#include "data/redundancy.h"
#include "data/tables.h"
#include "support/text.h"

namespace {

using jubilot::Text;
using jubilot::bench::FIRST_NAMES;
using jubilot::bench::LAST_NAMES;
using jubilot::bench::pick;


std::string day(std::mt19937& random) {
  return std::to_string(1 + random() % 28) + "." + std::to_string(1 + random() % 12) + ".";
}

// About dateCount date records, three copies of each.
std::vector<Text> spreadFile(std::size_t dateCount) {
  std::mt19937 random(4711);
  const std::size_t addressCount = dateCount / 12;
  const std::size_t perServer = addressCount / 50 + 1;
  std::vector<std::string> block;
  for (std::size_t a = 0; a < addressCount; ++a) {
    if (a % perServer == 0) {
      block.push_back("S:Box" + std::to_string(a / perServer));
    }
    block.push_back(std::string("A:") + pick(random, FIRST_NAMES) + " " + pick(random, LAST_NAMES) +
                    std::to_string(a) + "@2:" + std::to_string(random() % 300) + "/" +
                    std::to_string(random() % 1000));
    const std::string d = day(random);
    block.push_back("D:GEBURTSTAG," + d + std::to_string(1930 + random() % 90) + ",7");
    block.push_back("D:NAMENSTAG," + d + ",3");
    block.push_back("D:TERMIN,&TERMIN(" + d + "2027),1");
    block.push_back("D:HOCHZEIT," + d + std::to_string(1960 + random() % 60) + "," +
                    std::to_string(random() % 30));
  }
  std::vector<Text> lines;
  for (int copy = 0; copy < 3; ++copy) {
    for (const std::string& line : block) {
      std::string written = line;
      if (copy == 1 && (line[0] == 'S' || line[0] == 'A')) {
        for (std::size_t i = 2; i < written.size(); ++i) {
          if (written[i] >= 'a' && written[i] <= 'z') {
            written[i] = static_cast<char>(written[i] - 'a' + 'A');
          }
        }
      }
      lines.emplace_back(written);
    }
  }
  return lines;
}

// dateCount date records under one address: each date three times, once
// as an appointment of another year.
std::vector<Text> oneAddressFile(std::size_t dateCount) {
  std::mt19937 random(4711);
  std::vector<Text> lines = {"S:BOX", "A:Anna Meier@2:240/5"};
  for (std::size_t i = 0; i < dateCount / 3; ++i) {
    const std::string d = day(random);
    const std::string lead = std::to_string(random() % 30);
    lines.emplace_back("D:TERMIN,&TERMIN(" + d + "2027)," + lead);
    lines.emplace_back("D:termin,&TERMIN(" + d + "2027)," + lead);
    lines.emplace_back("D:TERMIN,&TERMIN(" + d + "2028)," + lead);
  }
  return lines;
}

void removeFrom(benchmark::State& state, std::vector<Text> (*makeFile)(std::size_t)) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const std::vector<Text> file = makeFile(count);
  const jubilot::bench::QuietDatRun run(true);
  std::size_t dates = 0;
  for (auto _ : state) {
    state.PauseTiming();
    jubilot::freeAllTables();
    jubilot::parseDatLines(file, "/bench/JUBILOT.DAT");
    state.ResumeTiming();
    jubilot::removeRedundancies();
    state.PauseTiming();
    dates = 0;
    for (const jubilot::ServerRecord& server : jubilot::servers) {
      for (const jubilot::AddressRecord& address : server.addresses) {
        dates += address.dates.size();
      }
    }
    state.ResumeTiming();
  }
  state.SetComplexityN(static_cast<std::int64_t>(count));
  state.counters["dates_left"] = static_cast<double>(dates);
  state.counters["per_entry"] = jubilot::bench::secondsPer(count);
}

void BM_RemoveRedundanciesSpread(benchmark::State& state) {
  removeFrom(state, spreadFile);
}
void BM_RemoveRedundanciesOneAddress(benchmark::State& state) {
  removeFrom(state, oneAddressFile);
}

BENCHMARK(BM_RemoveRedundanciesSpread)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_RemoveRedundanciesOneAddress)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

}  // namespace

BENCHMARK_MAIN();
