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

inline constexpr std::string_view closed_compound_message = "Did you mean the closed compound `{}`?";
inline constexpr std::string_view closed_compound_description =
    "Looks for incorrect spacing inside the closed compound `{}`.";

}  // namespace torvel
