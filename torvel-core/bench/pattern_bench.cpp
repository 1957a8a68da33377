// The pattern vocabulary's costs: a table of a few hundred fixed phrases
// walked over a long text (what a phrase-correction rule does per chunk),
// and case-matched suggestions.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "torvel-core/document.hpp"
#include "torvel-core/expr/fixed_phrase.hpp"
#include "torvel-core/expr/shared_exprs.hpp"
#include "torvel-core/expr/suggestion.hpp"

namespace torvel {
namespace {

// Builds the shared sample text from 500 copies of one sentence, and each copy holds "much adieu"
// once.
std::string long_text() {
  std::string text;
  for (int i = 0; i < 500; ++i) {
    text += "On the other hand, we spent a couple of days in 3 rooms with much adieu about nothing. ";
  }
  return text;
}

// Adds state.range(0) decoy phrases, "much adieu 0" and on, before the real "much adieu". The
// decoys share its first two words, but the text never has a digit after those words.
void BM_PhraseTable(benchmark::State& state) {
  std::vector<ExprBox> phrases;
  for (int i = 0; i < state.range(0); ++i) {
    phrases.push_back(std::make_unique<ExprSequence>(fixed_phrase_from_str("much adieu " + std::to_string(i))));
  }
  phrases.push_back(std::make_unique<ExprSequence>(fixed_phrase_from_str("much adieu")));
  // The table and document are built once, outside the timed loop, so each round times only the
  // walk over the tokens.
  const LongestAlternative table(std::move(phrases));
  const Document doc = document_from_str(long_text());
  for (auto _ : state) {
    ExprMatches walk(table, doc.tokens, doc.chars());
    std::size_t n = 0;
    while (walk.next()) ++n;
    benchmark::DoNotOptimize(n);
  }
  // Counting tokens rather than matches makes the reported rate tokens per second over all
  // iterations.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(doc.tokens.size()));
}
BENCHMARK(BM_PhraseTable)->Arg(10)->Arg(300);

void BM_DurationPhrase(benchmark::State& state) {
  const Document doc = document_from_str(long_text());
  const DurationPhrase duration;
  for (auto _ : state) {
    ExprMatches walk(duration, doc.tokens, doc.chars());
    std::size_t n = 0;
    while (walk.next()) ++n;
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(doc.tokens.size()));
}
BENCHMARK(BM_DurationPhrase);

// The replacement and the matched text differ in their last word, so the casing is copied between
// words of unequal length.
void BM_ReplaceWithMatchCase(benchmark::State& state) {
  const std::u32string matched = U"Further Adieu";
  for (auto _ : state) benchmark::DoNotOptimize(replace_with_match_case(U"further ado", matched));
}
BENCHMARK(BM_ReplaceWithMatchCase);

}  // namespace
}  // namespace torvel
