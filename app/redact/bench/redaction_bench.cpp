/*
 * Benchmarks redact_text on a 12,000-character page and restore_placeholders on its redacted form.
 * The page is built before each timed loop.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "app/redact/redaction.hpp"

namespace {

// A 12,000-character page of mail-thread prose with a few private values.
std::string page() {
  const std::string para =
      "Hello Ana, thanks for the notes from Tuesday. The draft budget is attached and the figures for "
      "the second quarter look fine to me. Could you check the supplier list before Friday? ";
  std::string s;
  int i = 0;
  while (s.size() < 12000) {
    s += para;
    // Every tenth paragraph adds a sentence with private values, so the patterns have matches to
    // replace.
    if (++i % 10 == 0) s += "Reach me at ana.lopez@example.org or pay to DE89370400440532013000. ";
  }
  // The last paragraph is cut, so the page is exactly 12000 bytes.
  s.resize(12000);
  return s;
}

void BM_RedactPage(benchmark::State& state) {
  const std::string text = page();
  // Building the patterns before the loop keeps their one-time construction out of the timing.
  redact::redaction_patterns();  // built once per process, not per request
  for (auto _ : state) {
    // A fresh map each iteration restarts placeholder numbering and keeps the map from growing
    // across iterations.
    redact::RedactionMap map;
    benchmark::DoNotOptimize(redact::redact_text(text, map));
  }
}
BENCHMARK(BM_RedactPage)->Unit(benchmark::kMicrosecond);

void BM_RestoreAnswer(benchmark::State& state) {
  redact::RedactionMap map;
  // Redaction runs once outside the loop, so only restoring is timed.
  const std::string sent = redact::redact_text(page(), map);
  for (auto _ : state) benchmark::DoNotOptimize(redact::restore_placeholders(sent, map));
}
BENCHMARK(BM_RestoreAnswer)->Unit(benchmark::kMicrosecond);

}  // namespace
