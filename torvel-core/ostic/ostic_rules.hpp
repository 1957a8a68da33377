// The built-in rule-language rules as one rule group: the top-level rules
// by scope, each sub-group as one whole-document rule.
#pragma once

#include <string_view>

#include "torvel-core/linting/lint_group/lint_group.hpp"
#include "torvel-core/ostic/rule_source.hpp"

namespace torvel {

inline constexpr std::uint8_t ostic_priority = 31;

// A compiled rule seen as a pattern rule.
class OsticRules final : public ExprLinter {
 public:
  explicit OsticRules(CompiledOsticRule rule) : rule_(std::move(rule)) {}
  const Expr& expr() const override { return *rule_.main; }
  std::optional<Lint> lint_for_match(std::span<const Token> matched, CharSlice source) const override;
  std::string description() const override { return rule_.description; }
  const CompiledOsticRule& rule() const { return rule_; }

 private:
  CompiledOsticRule rule_;
};

// Compiles the source and registers it under the name, by its scope; a
// taken name is recorded in the group's duplicate names. A source that does
// not compile is broken built-in data and stops the program.
void add_ostic_rule(LintGroup& group, std::string_view name, std::string_view source);

// Every built-in source, every rule and sub-group switched on.
LintGroup ostic_rules_new();

}  // namespace torvel
