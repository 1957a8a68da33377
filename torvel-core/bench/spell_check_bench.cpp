// The spelling rule over a text of about 1,000 words with a misspelling in
// every sentence: once with a fresh suggestion cache, once with a warm one.
#include <benchmark/benchmark.h>

#include <string>

#include "torvel-core/linting/spell_check.hpp"
#include "torvel-core/spell/fst_dictionary.hpp"

namespace torvel {
namespace {

// Repeats five sentences, three of which hold a misspelling, then copies onto each word token the
// metadata the dictionary returns for it. Words get_metadata finds nothing for keep the metadata
// the builder gave them.
Document sample_document(const Dictionary& dict) {
  const std::string sentences[] = {
      "The comittee met on Tuesday to discuss the new budget for the library. ",
      "Everyone agreed that the proposal was reasonable, but the details were unclear to teh members. ",
      "A short report will be sent to the board before the next meeting in New York. ",
      "They recieved several letters from residents who wanted longer opening hours. ",
      "The chair thanked the volunteers for their work and closed the meeting at nine o'clock. ",
  };
  std::string text;
  // Length is checked only after a full round of five sentences, so the text can pass 6,000 bytes
  // by up to one round.
  while (text.size() < 6000)
    for (const std::string& s : sentences) text += s;
  Document doc = document_from_str(text);
  for (Token& t : doc.tokens)
    if (Word* w = t.as<Word>())
      if (const MetadataRef m = dict.get_metadata(span_content(t, doc.chars()))) w->metadata = *m;
  return doc;
}

void BM_SpellCheckColdCache(benchmark::State& state) {
  const auto dict = shared_fst_dictionary();
  const Document doc = sample_document(*dict);
  for (auto _ : state) {
    // Construction is paused out of the timing, so each round times one lint by a new rule whose
    // suggestion cache starts empty.
    state.PauseTiming();
    SpellCheck rule(dict, DialectFlags{dialect::AMERICAN});
    state.ResumeTiming();
    benchmark::DoNotOptimize(rule.lint(doc));
  }
}
BENCHMARK(BM_SpellCheckColdCache)->Unit(benchmark::kMillisecond);

void BM_SpellCheckWarmCache(benchmark::State& state) {
  const auto dict = shared_fst_dictionary();
  const Document doc = sample_document(*dict);
  SpellCheck rule(dict, DialectFlags{dialect::AMERICAN});
  // This untimed first lint fills the cache, so the loop times repeat runs over misspellings
  // already seen.
  rule.lint(doc);
  for (auto _ : state) benchmark::DoNotOptimize(rule.lint(doc));
}
BENCHMARK(BM_SpellCheckWarmCache)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace torvel
