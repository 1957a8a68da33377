// Pattern expressions over tokens. An expression, run at a cursor over a
// token slice, gives at most one match: a span of token indices relative to
// the slice. Matching never backtracks.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "torvel-core/lexing/token.hpp"

namespace torvel {

class Expr {
 public:
  virtual ~Expr() = default;
  // `cursor` runs from 0 to tokens.size() inclusive; `source` is the whole
  // document's characters, which the tokens' spans index.
  virtual std::optional<TokenSpan> run(std::size_t cursor, std::span<const Token> tokens,
                                       CharSlice source) const = 0;
};

using ExprBox = std::unique_ptr<Expr>;
using SharedExprHandle = std::shared_ptr<const Expr>;

// Steps in order; the matches of the steps inside `report_range` form the
// reported span, while every step must match.
class ExprSequence final : public Expr {
 public:
  struct Range {
    std::uint64_t start = 0;
    std::uint64_t end = std::numeric_limits<std::uint64_t>::max();
  };

  ExprSequence() = default;
  ExprSequence& then(ExprBox step) {
    steps.push_back(std::move(step));
    return *this;
  }
  template <class E>
    requires std::derived_from<E, Expr>
  ExprSequence& then(E step) {
    return then(std::make_unique<E>(std::move(step)));
  }
  std::optional<TokenSpan> run(std::size_t cursor, std::span<const Token> tokens,
                               CharSlice source) const override;

  std::vector<ExprBox> steps;
  Range report_range;
};

// The first alternative that matches, empty matches included.
class FirstAlternative final : public Expr {
 public:
  FirstAlternative() = default;
  explicit FirstAlternative(std::vector<ExprBox> alternatives) : alternatives(std::move(alternatives)) {}
  std::optional<TokenSpan> run(std::size_t cursor, std::span<const Token> tokens,
                               CharSlice source) const override;
  std::vector<ExprBox> alternatives;
};

// The longest match of all alternatives; ties go to the later one.
class LongestAlternative final : public Expr {
 public:
  LongestAlternative() = default;
  explicit LongestAlternative(std::vector<ExprBox> alternatives)
      : alternatives(std::move(alternatives)) {}
  std::optional<TokenSpan> run(std::size_t cursor, std::span<const Token> tokens,
                               CharSlice source) const override;
  std::vector<ExprBox> alternatives;
};

// Matches only when every part matches; gives the longest match, ties to
// the earlier part.
class AllOf final : public Expr {
 public:
  AllOf() = default;
  explicit AllOf(std::vector<ExprBox> parts) : parts(std::move(parts)) {}
  std::optional<TokenSpan> run(std::size_t cursor, std::span<const Token> tokens,
                               CharSlice source) const override;
  std::vector<ExprBox> parts;
};

// The inner match, or the empty span at the cursor.
class Optional final : public Expr {
 public:
  explicit Optional(ExprBox inner) : inner(std::move(inner)) {}
  std::optional<TokenSpan> run(std::size_t cursor, std::span<const Token> tokens,
                               CharSlice source) const override;
  ExprBox inner;
};

// The inner expression as often as it matches (greedy), at least
// `min_count` times.
class Repeating final : public Expr {
 public:
  Repeating(ExprBox inner, std::uint64_t min_count) : inner(std::move(inner)), min_count(min_count) {}
  std::optional<TokenSpan> run(std::size_t cursor, std::span<const Token> tokens,
                               CharSlice source) const override;
  ExprBox inner;
  std::uint64_t min_count = 0;
};

// The first part's match, narrowed by each further part to the first place
// inside it where that part matches.
class FocusPart final : public Expr {
 public:
  FocusPart() = default;
  explicit FocusPart(std::vector<ExprBox> parts) : parts(std::move(parts)) {}
  std::optional<TokenSpan> run(std::size_t cursor, std::span<const Token> tokens,
                               CharSlice source) const override;
  std::vector<ExprBox> parts;
};

// Patterns with a value each; runs as a FirstAlternative over them, and the
// rule reads the value of the pattern that matched.
class ExprMap final : public Expr {
 public:
  struct Entry {
    ExprBox expr;
    std::string value;
  };
  void insert(ExprBox expr, std::string value) { entries.push_back({std::move(expr), std::move(value)}); }
  std::optional<TokenSpan> run(std::size_t cursor, std::span<const Token> tokens,
                               CharSlice source) const override;
  // The value of the first entry matching at the cursor.
  const std::string* lookup(std::size_t cursor, std::span<const Token> tokens, CharSlice source) const;
  std::vector<Entry> entries;
};

// One expression object at several places of a pattern.
class SharedExpr final : public Expr {
 public:
  explicit SharedExpr(SharedExprHandle shared) : shared(std::move(shared)) {}
  std::optional<TokenSpan> run(std::size_t cursor, std::span<const Token> tokens,
                               CharSlice source) const override {
    return shared->run(cursor, tokens, source);
  }
  SharedExprHandle shared;
};

// A test of the one token at the cursor. At the end of the tokens it gives
// nothing; a cursor beyond the end is a programming error.
class Step final : public Expr {
 public:
  using Test = std::function<bool(const Token&, CharSlice source)>;
  explicit Step(Test test) : test(std::move(test)) {}
  std::optional<TokenSpan> run(std::size_t cursor, std::span<const Token> tokens,
                               CharSlice source) const override;
  Test test;
};

// A word whose metadata makes it a subject, object or possessive pronoun,
// or a possessive determiner.
class PronounOrPossessiveStep final : public Expr {
 public:
  PronounOrPossessiveStep() = default;
  // The builder hands over a handle that the step keeps alive.
  explicit PronounOrPossessiveStep(SharedExprHandle kept) : kept(std::move(kept)) {}
  std::optional<TokenSpan> run(std::size_t cursor, std::span<const Token> tokens,
                               CharSlice source) const override;
  SharedExprHandle kept;
};

// Guards the cursor of one-token tests: true when a token is there; stops
// the program when the cursor lies beyond the end.
bool token_at(std::size_t cursor, std::span<const Token> tokens);

// Every non-overlapping match of an expression, left to right. Each index
// is tried once; a match that begins before the end of the previous one is
// dropped whole.
class ExprMatches {
 public:
  // Borrows the expression, which must outlive the walk.
  ExprMatches(const Expr& expr, std::span<const Token> tokens, CharSlice source)
      : expr_(&expr), tokens_(tokens), source_(source), end_index_(tokens.size()) {}
  // Shares the expression for the walk's life.
  ExprMatches(SharedExprHandle expr, std::span<const Token> tokens, CharSlice source)
      : ExprMatches(*expr, tokens, source) {
    shared_ = std::move(expr);
  }

  std::optional<TokenSpan> next();
  // Lower bound 0; the upper bound is the number of indices left.
  std::pair<std::size_t, std::optional<std::size_t>> size_hint() const {
    return {0, end_index_ > next_index_ ? end_index_ - next_index_ : 0};
  }
  // Skips n matches; gives how many were still to be skipped at the end.
  std::size_t advance_by(std::size_t n);
  std::optional<TokenSpan> nth(std::size_t n);

 private:
  const Expr* expr_;
  SharedExprHandle shared_;
  std::span<const Token> tokens_;
  CharSlice source_;
  std::size_t last_end_ = 0;
  std::size_t next_index_ = 0;
  std::size_t end_index_;
};

// The walk handed out as an object, for rules that keep it while they work
// through the matches.
inline std::unique_ptr<ExprMatches> iter_expr_matches(const Expr& expr, std::span<const Token> tokens,
                                                      CharSlice source) {
  return std::make_unique<ExprMatches>(expr, tokens, source);
}

}  // namespace torvel
