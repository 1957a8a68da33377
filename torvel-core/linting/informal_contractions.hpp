// The spoken contractions "gonna", "gotta" and "wanna", each a rule of its
// own, with their full forms; also the doubled "gonna to" and the "a" of
// "gotta a", which stands for "to" already.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "torvel-core/expr/expr.hpp"
#include "torvel-core/linting/lint_group/lint_group.hpp"
#include "torvel-core/linting/linter.hpp"

namespace torvel {

// One contraction: a whole-document rule that runs its pattern over every
// chunk and looks at the words after each match.
class InformalContractionLinter final : public Linter {
 public:
  // The word is the lower-case contraction, the replacement the stem of
  // its full form; the dialect picks between "got a" and "got an".
  InformalContractionLinter(std::string_view word, std::string_view replacement, std::uint8_t dialect);

  std::vector<Lint> lint(const Document& document) override;
  std::string description() const override {
    return "Corrects the informal contractions `gonna`, `gotta`, and `wanna` to their full forms.";
  }

  const Expr& pattern() const { return match_.expr(); }
  std::uint8_t dialect() const { return match_.dialect; }

 private:
  struct Match final : ExprLinter {
    ExprSequence pattern;
    std::string_view word;
    std::string_view replacement;
    std::uint8_t dialect = 0;

    const Expr& expr() const override { return pattern; }
    std::optional<Lint> lint_for_match_in_context(std::span<const Token> matched, CharSlice source,
                                                  std::optional<MatchContext> context) const override;
    std::string description() const override { return {}; }
  };
  Match match_;
};

// Gonna, Gotta and Wanna as whole-document rules, all switched on.
LintGroup informal_contractions_new(std::uint8_t dialect);

}  // namespace torvel
