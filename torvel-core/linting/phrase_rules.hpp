// The two table-made rule families: closed compounds written apart
// ("any body" for "anybody") and wrong phrases ("much adieu" for "much
// ado"). The tables themselves belong to the rules that build these.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "torvel-core/expr/expr.hpp"
#include "torvel-core/expr/suggestion.hpp"
#include "torvel-core/lexing/token.hpp"
#include "torvel-core/linting/linter.hpp"

namespace torvel {

// What a phrase rule makes of one match: the characters covered and the
// fixes offered, before it becomes a lint.
struct PhraseFinding {
  Span span;
  std::vector<Suggestion> suggestions;
};

using PhrasePair = std::pair<std::string_view, std::string_view>;
struct LexedPhrases {
  std::vector<std::string_view> wrong;
  std::vector<std::string_view> right;
};

// The span from the first to the last matched token; nothing for no tokens.
std::optional<Span> matched_span(std::span<const Token> matched);

// Every phrase, in order, with the matched text's case.
std::optional<PhraseFinding> map_phrase_finding(std::span<const std::string> phrases,
                                                std::span<const Token> matched, CharSlice source);

// The right texts of every stored wrong text equal to the matched text with
// A-Z lowered; nothing when none is.
std::optional<PhraseFinding> phrase_correction_finding(std::span<const PhrasePair> single,
                                                       std::span<const LexedPhrases> multi,
                                                       std::span<const Token> matched, CharSlice source);

// The longest-match pattern over the fixed phrases of every wrong text,
// in table order.
LongestAlternative phrase_pattern(std::span<const PhrasePair> single);
LongestAlternative lexed_phrase_pattern(std::span<const LexedPhrases> multi);

// Phrase-correction lints rank ahead of most others.
inline constexpr std::uint8_t phrase_rule_priority = 31;

// A whole-document rule offering fixed phrases for what its pattern finds,
// chunk by chunk.
class MapPhraseLinter final : public Linter {
 public:
  MapPhraseLinter(std::string description, std::vector<std::string> phrases, std::string message, ExprBox pattern,
                  LintKind kind)
      : description_(std::move(description)),
        phrases_(std::move(phrases)),
        message_(std::move(message)),
        pattern_(std::move(pattern)),
        kind_(kind) {}
  std::vector<Lint> lint(const Document& document) override;
  std::string description() const override { return description_; }

 private:
  std::string description_;
  std::vector<std::string> phrases_;
  std::string message_;
  ExprBox pattern_;
  LintKind kind_;
};

// The closed-compound rule over already built variants (the spaced and
// hyphenated forms), longest match first, ties to the later variant.
MapPhraseLinter closed_compound_linter_from_exprs(std::vector<ExprBox> variants, std::string_view compound);

// A pattern rule over a static table of wrong phrases and their fixes.
class PhraseCorrectionLinter final : public ExprLinter {
 public:
  PhraseCorrectionLinter(std::string description, LongestAlternative pattern, std::string message,
                         std::span<const PhrasePair> single, std::span<const LexedPhrases> multi, LintKind kind)
      : description_(std::move(description)),
        pattern_(std::move(pattern)),
        message_(std::move(message)),
        single_(single),
        multi_(multi),
        kind_(kind) {}
  const Expr& expr() const override { return pattern_; }
  std::optional<Lint> lint_for_match(std::span<const Token> matched, CharSlice source) const override;
  std::string description() const override { return description_; }

 private:
  std::string description_;
  LongestAlternative pattern_;
  std::string message_;
  std::span<const PhrasePair> single_;
  std::span<const LexedPhrases> multi_;
  LintKind kind_;
};

// The tables must live for the whole process; no kind means Miscellaneous.
PhraseCorrectionLinter phrase_linter_from_phrases(std::span<const PhrasePair> entries, std::string message,
                                                  std::string description, std::optional<LintKind> kind);
PhraseCorrectionLinter phrase_linter_from_lexed_phrases(std::span<const LexedPhrases> entries, std::string message,
                                                        std::string description, std::optional<LintKind> kind);

inline constexpr std::string_view closed_compound_message = "Did you mean the closed compound `{}`?";
inline constexpr std::string_view closed_compound_description =
    "Looks for incorrect spacing inside the closed compound `{}`.";

}  // namespace torvel
