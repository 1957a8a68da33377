// The dictionary's costs: building the shared dictionary from the embedded
// texts, and spelling suggestions for misspelt words, side by side with
// hunspell's suggest over the same words where hunspell is installed.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "embedded/dictionary_data.hpp"
#include "torvel-core/spell/fst_dictionary.hpp"
#include "torvel-core/spell/mutable_dictionary.hpp"
#include "torvel-core/spell/suggestion_score.hpp"

#ifdef LUMIRO_HAVE_HUNSPELL
#include <hunspell/hunspell.hxx>
#endif

namespace torvel {
namespace {

void BM_BuildSharedDictionary(benchmark::State& state) {
  std::string_view list = *embedded::dictionary_data("data/words.dict");
  std::string_view attributes = *embedded::dictionary_data("data/affixes.json");
  for (auto _ : state) {
    auto curated = std::make_unique<MutableDictionary>(std::move(*attribute_list_parse(list, attributes)));
    auto d = std::make_unique<FstDictionary>(FstDictionary::from_entries(curated->words.entries()));
    benchmark::DoNotOptimize(d->word_count());
    // The process never frees its dictionaries, so neither is timed here.
    state.PauseTiming();
    curated.reset();
    d.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildSharedDictionary)->Unit(benchmark::kMillisecond);

// The two halves of the build.
void BM_BuildCuratedDictionary(benchmark::State& state) {
  std::string_view list = *embedded::dictionary_data("data/words.dict");
  std::string_view attributes = *embedded::dictionary_data("data/affixes.json");
  for (auto _ : state) {
    auto curated = std::make_unique<MutableDictionary>(std::move(*attribute_list_parse(list, attributes)));
    benchmark::DoNotOptimize(curated->words.word_count());
    state.PauseTiming();
    curated.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildCuratedDictionary)->Unit(benchmark::kMillisecond);

void BM_BuildFstFromCurated(benchmark::State& state) {
  auto curated = curated_dictionary();
  for (auto _ : state) {
    auto d = std::make_unique<FstDictionary>(FstDictionary::from_entries(curated->words.entries()));
    benchmark::DoNotOptimize(d->word_count());
    state.PauseTiming();
    d.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildFstFromCurated)->Unit(benchmark::kMillisecond);

// 1,000 misspellings of lower-case dictionary words: a swap, a dropped, a
// doubled or a changed letter, each unknown to the dictionary. The same
// seed gives the same words on every run.
const std::vector<std::u32string>& misspellings() {
  static const std::vector<std::u32string> words = [] {
    auto d = shared_fst_dictionary();
    std::vector<std::u32string> sources;
    for (CharSlice w : d->words())
      if (w.size() >= 4 && std::all_of(w.begin(), w.end(), [](char32_t c) { return c >= U'a' && c <= U'z'; }))
        sources.emplace_back(w);
    std::mt19937 rng(2026);
    std::vector<std::u32string> out;
    while (out.size() < 1000) {
      std::u32string w = sources[rng() % sources.size()];
      std::size_t i = rng() % (w.size() - 1);
      switch (rng() % 4) {
        case 0: std::swap(w[i], w[i + 1]); break;
        case 1: w.erase(i, 1); break;
        case 2: w.insert(i, 1, w[i]); break;
        default: w[i] = U"aeiou"[rng() % 5]; break;
      }
      if (!d->contains(w)) out.push_back(w);
    }
    return out;
  }();
  return words;
}

// The spelling check's ladder: distance 2, then 3, then 4, until something
// is found; then the ordering.
void BM_SuggestOurs(benchmark::State& state) {
  auto d = shared_fst_dictionary();
  const auto& words = misspellings();
  for (auto _ : state) {
    for (const auto& w : words) {
      for (std::uint8_t distance : {2, 3, 4}) {
        auto ordered = order_suggestions(w, d->fuzzy_lookup(w, distance, 200));
        benchmark::DoNotOptimize(ordered.data());
        if (!ordered.empty()) break;
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(words.size()));
}
BENCHMARK(BM_SuggestOurs)->Unit(benchmark::kMillisecond);

#ifdef LUMIRO_HAVE_HUNSPELL
void BM_SuggestHunspell(benchmark::State& state) {
  Hunspell hunspell("/usr/share/hunspell/en_US.aff", "/usr/share/hunspell/en_US.dic");
  if (!hunspell.spell(std::string("the"))) {
    state.SkipWithError("no en_US dictionary for hunspell (install hunspell-en-us)");
    return;
  }
  std::vector<std::string> words;
  for (const auto& w : misspellings()) words.push_back(encode_utf8(w));
  for (auto _ : state)
    for (const auto& w : words) benchmark::DoNotOptimize(hunspell.suggest(w).size());
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(words.size()));
}
BENCHMARK(BM_SuggestHunspell)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

}  // namespace
}  // namespace torvel
