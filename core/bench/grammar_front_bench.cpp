#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "core/grammar_front.hpp"

namespace {

// Prose of `words` words in sentences of 8 to 20, with commas, so that
// chunks and sentences rarely repeat.
std::string prose(int words, unsigned seed) {
  static const std::vector<std::string> vocab = {
      "the",    "team",   "will",     "send",    "a",      "report",  "on",      "Friday", "about",
      "our",    "plans",  "for",      "next",    "quarter", "and",    "budget",  "with",   "notes",
      "from",   "meeting", "we",      "agreed",  "to",     "review",  "their",   "going",  "too",
      "its",    "customer", "feedback", "quickly", "because", "it",    "was",     "late",   "an",
      "apple",  "new",    "design",   "could",   "of",     "been",    "better",  "they",   "there"};
  std::mt19937 rng(seed);
  std::string s;
  int left = 0;
  for (int i = 0; i < words; ++i) {
    if (left == 0) {
      if (i) s += ". ";
      left = 8 + static_cast<int>(rng() % 13);
    } else {
      s += rng() % 9 == 0 ? ", " : " ";
    }
    std::string w = vocab[rng() % vocab.size()];
    if (s.empty() || s.ends_with(". ")) w[0] = static_cast<char>(w[0] - 'a' + 'A');
    s += w;
    --left;
  }
  return s + ".";
}

// Each iteration checks a fresh text, so the group's caches do not serve it.
void check(benchmark::State& state, int words) {
  core::grammar_flags("Warm up the shared data.");
  unsigned seed = 1;
  std::size_t flags = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string text = prose(words, seed++);
    state.ResumeTiming();
    flags += core::grammar_flags(text).size();
  }
  state.counters["flags"] = benchmark::Counter(static_cast<double>(flags), benchmark::Counter::kAvgIterations);
}

void BM_GrammarFlags300Words(benchmark::State& state) { check(state, 300); }
void BM_GrammarFlags10000Words(benchmark::State& state) { check(state, 10000); }

// The same paragraph again: the edit-and-recheck case the caches are for.
void BM_GrammarFlags300WordsRepeated(benchmark::State& state) {
  const std::string text = prose(300, 7);
  core::grammar_flags(text);
  for (auto _ : state) benchmark::DoNotOptimize(core::grammar_flags(text));
}

BENCHMARK(BM_GrammarFlags300Words)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrammarFlags10000Words)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrammarFlags300WordsRepeated)->Unit(benchmark::kMillisecond);

}  // namespace
