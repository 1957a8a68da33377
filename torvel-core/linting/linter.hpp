// The two shapes of grammar rule: one that checks a whole document, and one
// that owns a pattern and turns each match into at most one lint.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "torvel-core/document.hpp"
#include "torvel-core/expr/expr.hpp"
#include "torvel-core/linting/lint.hpp"

namespace torvel {

// The tokens of the piece before and after one match.
struct MatchContext {
  std::span<const Token> before;
  std::span<const Token> after;
};

class Linter {
 public:
  virtual ~Linter() = default;
  // May update caches the rule keeps for itself.
  virtual std::vector<Lint> lint(const Document& document) = 0;
  virtual std::string description() const = 0;
};

// A rule overrides at least one of the two match operations; each one
// inherited falls back on the other. Overriding neither is a programming
// error that stops the program on the first match.
class ExprLinter {
 public:
  virtual ~ExprLinter() = default;
  virtual const Expr& expr() const = 0;
  virtual std::optional<Lint> lint_for_match(std::span<const Token> matched, CharSlice source) const;
  virtual std::optional<Lint> lint_for_match_in_context(std::span<const Token> matched, CharSlice source,
                                                        std::optional<MatchContext> context) const;
  virtual std::string description() const = 0;

 private:
  // Set while one operation falls back on the other, to catch a rule that
  // overrides neither.
  mutable bool falling_back_ = false;
};

using LinterBox = std::unique_ptr<Linter>;
using ExprLinterBox = std::unique_ptr<ExprLinter>;

// Which match operation the loop calls.
enum class MatchCall : bool { Plain, InContext };

// Every position of the run is tried; a match starting before the end of
// the last match taken (declined or not) is skipped.
std::vector<Lint> pattern_lint_loop(const ExprLinter& rule, std::span<const Token> tokens, CharSlice source,
                                    MatchCall call);

// A whole-document rule built from one pattern rule: the loop over every
// chunk in order, without context unless asked, spans as the rule gives
// them.
std::vector<Lint> lint_chunks(const ExprLinter& rule, const Document& document, MatchCall call = MatchCall::Plain);

}  // namespace torvel
