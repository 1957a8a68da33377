// Chat-style initialisms ("btw", "imo", "tbh"), each a rule of its own so
// that settings can switch them one by one, offering the phrase it stands
// for.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "torvel-core/expr/expr.hpp"
#include "torvel-core/linting/lint_group/lint_group.hpp"
#include "torvel-core/linting/linter.hpp"

namespace torvel {

struct InitialismEntry {
  std::string_view name;
  std::string_view initialism;
  std::span<const std::string_view> expansions;
};

// The members in registration order.
std::span<const InitialismEntry> initialism_table();

class InitialismLinter final : public ExprLinter {
 public:
  // Each expansion is kept as its words, split at every space.
  InitialismLinter(std::string_view initialism, std::span<const std::string_view> expansions);

  const Expr& expr() const override { return *matcher_; }
  std::optional<Lint> lint_for_match(std::span<const Token> matched, CharSlice source) const override;
  std::string description() const override { return "Expands an initialism."; }

  const std::vector<std::vector<std::u32string>>& expansions() const { return expansions_; }

 private:
  std::vector<std::vector<std::u32string>> expansions_;
  ExprBox matcher_;
};

inline InitialismLinter initialism_linter_new(std::string_view initialism,
                                              std::span<const std::string_view> expansions) {
  return InitialismLinter(initialism, expansions);
}

// Every member as a chunk rule, all switched on.
LintGroup initialisms_new();

}  // namespace torvel
