// Small patterns and word lists that many rules share.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "torvel-core/expr/expr.hpp"
#include "torvel-core/expr/word_matcher.hpp"

namespace torvel {

// Sequences of one step.
ExprSequence whitespace_seq();
ExprSequence number_seq();
ExprSequence any_word_seq();
ExprSequence any_token_seq();

// A number from zero to ninety-nine written in words ("twenty-one" and
// "twenty one" as three tokens).
class SpelledNumber final : public Expr {
 public:
  std::optional<TokenSpan> run(std::size_t cursor, std::span<const Token> tokens,
                               CharSlice source) const override;
};

// A whitespace run, else a hyphen.
class SpaceOrHyphen final : public Expr {
 public:
  std::optional<TokenSpan> run(std::size_t cursor, std::span<const Token> tokens,
                               CharSlice source) const override;
};

// A quantity, whitespace and a unit of time: "a couple of days", "3 hours".
class DurationPhrase final : public Expr {
 public:
  std::optional<TokenSpan> run(std::size_t cursor, std::span<const Token> tokens,
                               CharSlice source) const override;
};

// A pronoun the dictionary marks reflexive; with `nonstandard`, also
// "hisself", "oneselves", "theirself" and "theirselves".
class ReflexivePronoun final : public Expr {
 public:
  explicit ReflexivePronoun(bool nonstandard) : nonstandard(nonstandard) {}
  std::optional<TokenSpan> run(std::size_t cursor, std::span<const Token> tokens,
                               CharSlice source) const override;
  bool nonstandard = false;
};

// Process-wide word sets, built once on first use.
const WordGroup& adjectives_taking_to();
inline const WordGroup& shared_word_set() { return adjectives_taking_to(); }
// The modal verbs with their negated forms; two sets of equal content that
// serve different rules.
const WordGroup& modal_verb_set();
const WordGroup& modal_verb_set_b();

// The matched tokens' text; with a context, the text before and after is
// shown dimmed around it (for the developer tool, never for a log).
std::string token_texts_join(std::span<const Token> matched,
                             std::optional<std::pair<std::span<const Token>, std::span<const Token>>> context,
                             CharSlice source);

}  // namespace torvel
