#include <benchmark/benchmark.h>

#include "torvel-core/ostic/rule_list.hpp"
#include "torvel-core/ostic/rule_source.hpp"

namespace {

// Compiling every built-in source, as each build of the rule group does;
// after the first round the parses come from the cache.
void BM_CompileRuleList(benchmark::State& state) {
  const torvel::OsticRuleTable& table = torvel::ostic_rules_generated_list();
  std::size_t count = 0;
  for (auto _ : state) {
    count = 0;
    for (const auto& entry : table.top_level) {
      benchmark::DoNotOptimize(torvel::compile_rule_source(entry.source));
      ++count;
    }
    for (const auto& group : table.sub_groups) {
      for (const auto& member : group.members) {
        benchmark::DoNotOptimize(torvel::compile_rule_source(member.source));
        ++count;
      }
    }
  }
  state.counters["sources"] = static_cast<double>(count);
}
BENCHMARK(BM_CompileRuleList)->Unit(benchmark::kMicrosecond);

// The first compile of a source, parse included: a fresh source each time.
void BM_ParseAndCompileUncached(benchmark::State& state) {
  const auto& table = torvel::ostic_rules_generated_list();
  const std::string base(table.top_level.front().source);
  std::uint64_t n = 0;
  for (auto _ : state) {
    const std::string source = base + "\n# " + std::to_string(n++) + "\n";
    benchmark::DoNotOptimize(torvel::compile_rule_source(source));
  }
}
BENCHMARK(BM_ParseAndCompileUncached)->Unit(benchmark::kMicrosecond);

}  // namespace
