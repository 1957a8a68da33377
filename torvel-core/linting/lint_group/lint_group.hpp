// A named collection of rules with their switches and two result caches.
// Groups nest: a group is itself a whole-document rule.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "torvel-core/linting/linter.hpp"
#include "torvel-core/linting/lint_group/switches.hpp"

namespace torvel {

// Rule name to its lints, in byte order of the names.
using LintsByRule = std::map<std::string, std::vector<Lint>, std::less<>>;

// Appends the piece's lints to the result, moved by `offset` (modulo 2^64,
// undoing the subtraction made before caching exactly).
void merge_chunk_lints(LintsByRule& result, const LintsByRule& piece, std::uint64_t offset);

struct LintCacheKey {
  std::uint64_t text_hash = 0;
  std::uint64_t switch_hash = 0;
  friend bool operator==(LintCacheKey, LintCacheKey) = default;
};

// Least-recently-used piece results.
class LintCache {
 public:
  static constexpr std::size_t capacity = 1000;
  LintCache();
  // The entry becomes the most recently used.
  const LintsByRule* get(LintCacheKey key);
  // Stores as the most recently used, evicting the least recently used when full.
  void put(LintCacheKey key, LintsByRule value);
  std::size_t size() const { return map_.size(); }

 private:
  struct KeyHash {
    std::size_t operator()(LintCacheKey k) const { return k.text_hash ^ (k.switch_hash * 0x9e3779b97f4a7c15ULL); }
  };
  using Entry = std::pair<LintCacheKey, LintsByRule>;
  std::list<Entry> order_;  // most recent first
  std::unordered_map<LintCacheKey, std::list<Entry>::iterator, KeyHash> map_;
};

class LintGroup final : public Linter {
 public:
  // Empty, with a fresh random key seed.
  LintGroup();
  LintGroup(LintGroup&&) = default;
  LintGroup& operator=(LintGroup&&) = default;

  // A name held in any of the three maps is refused: recorded in
  // duplicate_names and the rule destroyed. Returns whether it was stored.
  bool add_linter(std::string_view name, LinterBox rule);
  bool add_expr_linter(std::string_view name, ExprLinterBox rule);
  bool add_sentence_rule(std::string_view name, ExprLinterBox rule);

  // Takes the other group's switches and rules; an incoming rule replaces
  // one of the same name in the same map.
  void merge(LintGroup other);
  void set_all_rules_state(SwitchState state);
  void set_config(LintGroupSwitches config) { config_ = std::move(config); }

  bool contains(std::string_view name) const;
  const std::optional<std::vector<std::string>>& duplicate_names() const { return duplicate_names_; }
  const LintGroupSwitches& config() const { return config_; }
  LintGroupSwitches& config() { return config_; }
  const std::map<std::string, LinterBox, std::less<>>& linters() const { return linters_; }
  const std::map<std::string, ExprLinterBox, std::less<>>& chunk_rules() const { return chunk_rules_; }
  const std::map<std::string, ExprLinterBox, std::less<>>& sentence_rules() const { return sentence_rules_; }
  const LintCache& chunk_cache() const { return chunk_lint_cache_; }
  const LintCache& sentence_cache() const { return sentence_lint_cache_; }
  std::uint64_t key_seed() const { return key_seed_; }

  // Lints per enabled rule; pattern rules' results are cached per piece.
  LintsByRule run(const Document& document);
  // The run flattened in name order.
  std::vector<Lint> lint(const Document& document) override;
  std::string description() const override;

 private:
  void record_duplicate(std::string_view name);
  template <class Map, class Box>
  bool add_to(Map& map, std::string_view name, Box rule);
  std::uint64_t switches_hash() const;

  std::optional<std::vector<std::string>> duplicate_names_;
  LintGroupSwitches config_;
  LintCache chunk_lint_cache_;
  LintCache sentence_lint_cache_;
  std::map<std::string, LinterBox, std::less<>> linters_;
  std::map<std::string, ExprLinterBox, std::less<>> chunk_rules_;
  std::map<std::string, ExprLinterBox, std::less<>> sentence_rules_;
  std::uint64_t key_seed_ = 0;
};

inline LintGroup lint_group_new() { return LintGroup(); }
inline bool group_contains(const LintGroup& group, std::string_view name) { return group.contains(name); }
inline void lint_group_merge(LintGroup& group, LintGroup other) { group.merge(std::move(other)); }
inline LintGroup lint_group_set_config(LintGroup group, LintGroupSwitches config) {
  group.set_config(std::move(config));
  return group;
}
inline LintsByRule lint_group_run(LintGroup& group, const Document& document) { return group.run(document); }
inline std::vector<Lint> lint_group_lint(LintGroup& group, const Document& document) {
  return group.lint(document);
}

}  // namespace torvel
