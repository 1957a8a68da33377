#include <benchmark/benchmark.h>

#include <string>

#include "torvel-core/document.hpp"
#include "torvel-core/linting/phrase_corrections.hpp"

namespace {

// Building the hundred members, as each build of the curated group does.
void BM_BuildPhraseCorrections(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(torvel::phrase_corrections_new());
}
BENCHMARK(BM_BuildPhraseCorrections)->Unit(benchmark::kMicrosecond);

// Every member over a page of ordinary prose with a few faults in it, each
// rule run directly so that the group's result cache plays no part.
void BM_PhraseCorrectionsOverAPage(benchmark::State& state) {
  const torvel::LintGroup group = torvel::phrase_corrections_new();
  std::string text;
  while (text.size() < 4000)
    text +=
        "We looked at how the parser handles its input, and without further adieu we got rid off the old "
        "code. The results were not unusual, but the team was chomping at the bit to ship it. ";
  const torvel::Document doc = torvel::document_from_str(text);
  std::size_t lints = 0;
  for (auto _ : state) {
    lints = 0;
    for (const auto& [name, rule] : group.chunk_rules()) lints += torvel::lint_chunks(*rule, doc).size();
  }
  state.counters["lints"] = static_cast<double>(lints);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_PhraseCorrectionsOverAPage)->Unit(benchmark::kMicrosecond);

}  // namespace
