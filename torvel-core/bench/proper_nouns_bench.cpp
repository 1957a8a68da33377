// The proper-noun capitalisation rules, all groups, over a text of about
// 1,000 words, chunk by chunk as the curated group runs them.
#include <benchmark/benchmark.h>

#include <string>

#include "torvel-core/linting/proper_nouns.hpp"

namespace torvel {
namespace {

void BM_ProperNounRules(benchmark::State& state) {
  std::string text;
  while (text.size() < 6000)
    text +=
        "The delegation flew from new york to Kuala Lumpur, where the meeting on the budget of the "
        "world health organization was held before Christmas Day. ";
  const Document doc = document_from_str(text);
  const LintGroup family = proper_nouns_new();
  for (auto _ : state)
    for (const auto& [name, rule] : family.chunk_rules()) benchmark::DoNotOptimize(lint_chunks(*rule, doc));
}
BENCHMARK(BM_ProperNounRules)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace torvel
