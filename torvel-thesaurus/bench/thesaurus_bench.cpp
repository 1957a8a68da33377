/*
 * Measures the built-in thesaurus: a full decode and index of the compressed frame on each
 * iteration, synonym lookups on the shared instance, and frequency-rank lookups. The shared
 * thesaurus is fetched before the timed loop, so its one-time build is not counted in the lookups.
 */
#include <benchmark/benchmark.h>

#include "embedded/thesaurus_data.hpp"
#include "torvel-thesaurus/thesaurus.hpp"

namespace torvel {
namespace {

// The one-time cost of the first synonym query: decompressing and indexing.
void BM_ThesaurusLoad(benchmark::State& state) {
  // A missing embedded file gives an empty frame, so each iteration would time only a failing
  // decode.
  const std::string_view frame = embedded::thesaurus_data("data/thesaurus.zst").value_or("");
  for (auto _ : state) {
    auto thesaurus = Thesaurus::from_frame(frame);
    benchmark::DoNotOptimize(thesaurus);
  }
}
// Measured in milliseconds, since each iteration decompresses and indexes the whole list.
BENCHMARK(BM_ThesaurusLoad)->Unit(benchmark::kMillisecond);

void BM_Synonyms(benchmark::State& state) {
  const Thesaurus& thesaurus = shared_thesaurus();
  for (auto _ : state) {
    for (const char* word : {"dull", "good", "big", "say", "qwzx"}) {
      auto synonyms = thesaurus.synonyms(word);
      benchmark::DoNotOptimize(synonyms);
    }
  }
}
BENCHMARK(BM_Synonyms);

void BM_FrequencyRank(benchmark::State& state) {
  for (auto _ : state) {
    for (const char* word : {"the", "Good", "excellent", "qwzx"}) {
      // The first call builds the rank table inside the timed loop; "Good" goes through the A to Z
      // lowering.
      benchmark::DoNotOptimize(word_frequency_rank(word));
    }
  }
}
BENCHMARK(BM_FrequencyRank);

}  // namespace
}  // namespace torvel
