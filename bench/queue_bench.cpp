// The queue and the crawl state file at their full size: appending and finding 1,000,000
// distinct addresses, writing and reading a state file of 1,000,000 entries, and the
// queue's memory per entry beyond the address text.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "model/url_queue.h"
#include "project/crawl_state.h"

namespace {

// Entry count for every benchmark here; the page number keeps each address distinct.
constexpr int kEntries = 1'000'000;

std::vector<std::string> makeAddresses() {
  std::vector<std::string> addresses;
  addresses.reserve(kEntries);
  for (int i = 0; i < kEntries; ++i)
    addresses.push_back("http://www.example.org/section" + std::to_string(i % 97) + "/page" + std::to_string(i) + ".html");
  return addresses;
}

const std::vector<std::string>& addresses() {
  // Built once on first call and shared by all benchmarks.
  static const std::vector<std::string> list = makeAddresses();
  return list;
}

std::size_t heapInUse() {
  struct mallinfo2 info = ::mallinfo2();
  // Heap bytes in use: uordblks counts allocated arena bytes and hblkhd counts bytes held in
  // mmapped blocks.
  return info.uordblks + info.hblkhd;
}

void BM_AppendDistinct(benchmark::State& state) {
  const auto& list = addresses();
  std::size_t textBytes = 0;
  for (const auto& a : list) textBytes += a.size();
  for (auto _ : state) {
    std::size_t before = heapInUse();
    korvex::model::UrlQueue queue;
    for (const auto& a : list) queue.append(a, true);
    // The heap growth during the fill, less the raw character count of the addresses, spread over
    // the entries. Each round overwrites the counter, so the last round's figure is reported.
    state.counters["bytes_per_entry_beyond_text"] =
        static_cast<double>(heapInUse() - before - textBytes) / static_cast<double>(kEntries);
    benchmark::DoNotOptimize(queue.count());
  }
}
BENCHMARK(BM_AppendDistinct)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FindEach(benchmark::State& state) {
  const auto& list = addresses();
  korvex::model::UrlQueue queue;
  for (const auto& a : list) queue.append(a, true);
  // One lookup before the timed loop, so whatever the first find does happens outside the timing.
  queue.find(list[0]);
  for (auto _ : state) {
    std::int64_t found = 0;
    // has_value counts hits; every address was appended, so each lookup is expected to succeed.
    for (const auto& a : list) found += queue.find(a).has_value();
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_FindEach)->Unit(benchmark::kMillisecond)->Iterations(3);

// The process id in the name keeps concurrent runs from sharing a file.
std::string statePath() { return "/tmp/korvex-bench-" + std::to_string(::getpid()) + ".dat"; }

void BM_WriteCrawlState(benchmark::State& state) {
  korvex::model::UrlQueue queue;
  for (const auto& a : addresses()) queue.append(a, true);
  for (auto _ : state) {
    auto s = korvex::project::WriteCrawlState(statePath(), queue, true);
    // A failed write is reported as the benchmark's error along with its description.
    if (!s.ok()) state.SkipWithError(s.error().describe().c_str());
  }
}
BENCHMARK(BM_WriteCrawlState)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadCrawlState(benchmark::State& state) {
  {
    korvex::model::UrlQueue queue;
    for (const auto& a : addresses()) queue.append(a, true);
    (void)korvex::project::WriteCrawlState(statePath(), queue, false);
  }
  for (auto _ : state) {
    korvex::model::UrlQueue queue;
    auto s = korvex::project::ReadCrawlState(statePath(), queue, {});
    if (!s.ok()) state.SkipWithError(s.error().describe().c_str());
    benchmark::DoNotOptimize(queue.count());
  }
  // Removes the state file once reading is done.
  std::remove(statePath().c_str());
}
BENCHMARK(BM_ReadCrawlState)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
