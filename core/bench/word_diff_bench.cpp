#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "core/word_diff.hpp"

namespace {

std::vector<std::string> vocabulary() {
  return {"the", "team", "will", "send", "a", "report", "on", "Friday", "about", "our", "plans", "for",
          "next", "quarter", "and", "budget", "with", "notes", "from", "meeting", "we", "agreed", "to"};
}

// `words` words from a small vocabulary, as prose.
std::string prose(int words, unsigned seed) {
  std::mt19937 rng(seed);
  const auto vocab = vocabulary();
  std::string s;
  for (int i = 0; i < words; ++i) {
    s += i ? (i % 17 == 0 ? ".\n" : " ") : "";
    s += vocab[rng() % vocab.size()];
  }
  return s;
}

// A rewrite that changes about one word in `every` across the whole text.
std::string edited(const std::string& text, int every, unsigned seed) {
  std::mt19937 rng(seed);
  std::string out;
  std::size_t i = 0;
  int word = 0;
  while (i < text.size()) {
    const std::size_t sp = text.find_first_of(" \n", i);
    const std::size_t end = sp == std::string::npos ? text.size() : sp;
    out += (++word % every == 0) ? "changed" + std::to_string(rng() % 5) : text.substr(i, end - i);
    if (sp == std::string::npos) break;
    out += text[sp];
    i = sp + 1;
  }
  return out;
}

// Two 2,000-word texts with edits spread over the whole text: the middle is
// above the pair bound, so this is the fallback a long rewrite takes.
void BM_Diff2000WordsSpreadEdits(benchmark::State& state) {
  const std::string a = prose(2000, 1);
  const std::string b = edited(a, 12, 2);
  for (auto _ : state) benchmark::DoNotOptimize(core::word_diff(a, b));
}
BENCHMARK(BM_Diff2000WordsSpreadEdits)->Unit(benchmark::kMicrosecond);

// Two 2,000-word texts edited in one paragraph: prefix and suffix trimming
// leave a small middle for the table.
void BM_Diff2000WordsLocalEdit(benchmark::State& state) {
  const std::string a = prose(2000, 3);
  const std::size_t cut = a.size() / 2;
  const std::string b = a.substr(0, cut) + edited(a.substr(cut, 1200), 5, 4) + a.substr(cut + 1200);
  for (auto _ : state) benchmark::DoNotOptimize(core::word_diff(a, b));
}
BENCHMARK(BM_Diff2000WordsLocalEdit)->Unit(benchmark::kMicrosecond);

// The largest table: 1,000-word texts (about 2,000 tokens each) changed
// throughout, just under the 4,000,000-pair bound.
void BM_DiffLargestTable(benchmark::State& state) {
  const std::string a = prose(1000, 5);
  const std::string b = edited(a, 12, 6);
  for (auto _ : state) benchmark::DoNotOptimize(core::word_diff(a, b));
}
BENCHMARK(BM_DiffLargestTable)->Unit(benchmark::kMicrosecond);

}  // namespace
