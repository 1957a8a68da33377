/*
 * Benchmarks ClipStore on a file database in a temporary folder. One case records 10,000 distinct
 * clips into a fresh store on each iteration. The other lists with a search over 2,000 clips, once
 * with a query that matches and once with one that matches nothing. sample_text varies content and
 * length by index, so every clip hashes differently.
 */
#include <benchmark/benchmark.h>
#include <fmt/core.h>

#include "app/store/clip_store.hpp"
#include "app/test_support.hpp"

namespace lumiro {
namespace {

std::string sample_text(int i) {
  return fmt::format("Copied paragraph {} about the quarterly report and what the team should change next {:x}. ", i,
                     i * 2654435761u) +
         std::string(static_cast<std::size_t>(200 + (i * 37) % 1800), 'a' + i % 26);
}

// Recording a burst of distinct clips into a file database.
void BM_Record10000(benchmark::State& state) {
  for (auto _ : state) {
    // Creating the folder and the store is kept out of the timing.
    state.PauseTiming();
    testing::TempDir folder;
    ClipStore store(folder.path() / "clips.sqlite");
    state.ResumeTiming();
    for (int i = 0; i < 10'000; ++i) store.record_clip("text", sample_text(i), "Editor");
  }
  state.SetItemsProcessed(state.iterations() * 10'000);
}
BENCHMARK(BM_Record10000)->Unit(benchmark::kMillisecond);

// A search over a full history: the 2,000 unpinned entries the prune keeps.
void BM_ListWithSearch(benchmark::State& state) {
  testing::TempDir folder;
  ClipStore store(folder.path() / "clips.sqlite");
  for (int i = 0; i < 2'000; ++i) store.record_clip(i % 5 == 0 ? "code" : "text", sample_text(i), "Editor");
  // Argument 0 looks for a word every clip holds in lower case, which tests the case folding;
  // argument 1 looks for words no clip holds.
  const char* query = state.range(0) == 0 ? "Quarterly" : "no such words anywhere";
  std::size_t found = 0;
  for (auto _ : state) found += store.list_clips(query, "all").size();
  benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_ListWithSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumiro
