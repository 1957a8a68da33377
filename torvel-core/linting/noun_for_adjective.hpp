// A noun (or, for "worry", a verb) written after a subject and a form of
// "be" where the participial adjective belongs: "they are bias" for "they
// are biased". Five rules, one per noun, each switched by its own name.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "torvel-core/document.hpp"
#include "torvel-core/expr/expr.hpp"
#include "torvel-core/linting/lint_group/lint_group.hpp"
#include "torvel-core/linting/linter.hpp"

namespace torvel {

inline constexpr std::string_view noun_for_adjective_description =
    "Detects incorrect use of 'be + verb' instead of `be + adjective`.";
inline constexpr std::uint8_t noun_for_adjective_priority = 127;

// One member: a whole-document rule that walks the document chunk by
// chunk and hands each match, with the chunk around it, to its lint step.
class NounForAdjective final : public Linter, private ExprLinter {
 public:
  // The texts live as long as the program (they come from a static table).
  NounForAdjective(std::string_view noun, std::string_view adjective, std::span<const std::string_view> exceptions,
                   std::string_view message);

  std::vector<Lint> lint(const Document& document) override;
  std::string description() const override { return std::string(noun_for_adjective_description); }

  // The pattern: a subject and "be" (or their contraction), whitespace and
  // the noun, not starting at "it".
  const Expr& expr() const override { return expr_; }
  std::optional<Lint> lint_for_match_in_context(std::span<const Token> matched, CharSlice source,
                                                std::optional<MatchContext> context) const override;

  std::string_view noun() const { return noun_; }
  std::string_view adjective() const { return adjective_; }
  std::span<const std::string_view> exceptions() const { return exceptions_; }
  std::string_view message() const { return message_; }

 private:
  AllOf expr_;
  std::string_view noun_;
  std::string_view adjective_;
  std::span<const std::string_view> exceptions_;
  std::string_view message_;
};

// The five members in table order, every one on.
LintGroup noun_for_adjective_new();

}  // namespace torvel
