#include "torvel-core/linting/noun_for_adjective.hpp"

#include <array>
#include <memory>

#include "torvel-core/expr/builders.hpp"
#include "torvel-core/expr/steps.hpp"
#include "torvel-core/expr/suggestion.hpp"
#include "torvel-core/expr/word_matcher.hpp"

namespace torvel {
namespace {

// One entry per rule: name is its key in the group, and exceptions lists words that, after the
// noun, make it a compound or set phrase.
struct Member {
  std::string_view name;
  std::string_view noun;
  std::string_view adjective;
  std::span<const std::string_view> exceptions;
  std::string_view message;
};

// Words that commonly follow the noun in a compound or a set phrase
// ("bias field", "shock absorbers", "worry warts").
constexpr std::string_view bias_exceptions[] = {"adjusted", "corrected", "correcting", "field", "free", "values"};
constexpr std::string_view shock_exceptions[] = {"absorbers", "jocks", "resistant", "sensitive"};
constexpr std::string_view worry_exceptions[] = {"free", "wart", "warts"};

// Members with {} have no exception words, so only the hyphen and "there" checks can stop their
// lints.
constexpr std::array<Member, 5> members{{
    {"BeBiased", "bias", "biased", bias_exceptions,
     "Use the adjective 'biased' instead of the noun 'bias'."},
    {"BeConcerned", "concern", "concerned", {}, "Use the adjective 'concerned' instead of the noun 'concern'."},
    {"BePrejudiced", "prejudice", "prejudiced", {},
     "Use the adjective 'prejudiced' instead of the noun 'prejudice'."},
    {"BeShocked", "shock", "shocked", shock_exceptions, "Use the adjective 'shocked' instead of the noun 'shock'."},
    {"BeWorried", "worry", "worried", worry_exceptions, "Use the adjective 'worried' instead of the verb 'worry'."},
}};

// Accepts a pronoun, whitespace and a form of "be", or else a single contraction token (with or
// without apostrophe), then whitespace and the noun. The AllOf also requires a not-word step for
// "it".
AllOf member_pattern(std::string_view noun) {
  ExprSequence pronoun_be;
  pronoun_be.then(subject_pronoun_step()).then(whitespace_run_step());
  append_word_set_from_words(pronoun_be, {"am", "are", "is", "was", "were"});
  ExprSequence contraction;
  append_word_set_from_words(contraction, {"i'm", "we're", "you're", "he's", "she's", "they're", "im", "theyre"});

  ExprSequence phrase;
  // The first of the two sequences that matches is taken.
  append_first_match_of_2_seqs(phrase, std::move(pronoun_be), std::move(contraction));
  phrase.then(whitespace_run_step());
  append_word(phrase, WordMatcher::of(noun));

  std::vector<ExprBox> parts;
  parts.push_back(std::make_unique<ExprSequence>(std::move(phrase)));
  parts.push_back(not_word_step(WordMatcher::of("it")));
  return AllOf(std::move(parts));
}

// The comparison is ASCII case-folded, so "There" matches "there".
bool text_is(const Token& token, CharSlice source, std::string_view word) {
  return ascii_fold_equal(span_content(token, source), decode_utf8(word));
}

}  // namespace

// exceptions is kept as a span, not a copy, so the list must outlive the rule; the members' lists
// are static arrays.
NounForAdjective::NounForAdjective(std::string_view noun, std::string_view adjective,
                                   std::span<const std::string_view> exceptions, std::string_view message)
    : expr_(member_pattern(noun)), noun_(noun), adjective_(adjective), exceptions_(exceptions), message_(message) {}

std::vector<Lint> NounForAdjective::lint(const Document& document) {
  // InContext is required, because the checks below need the tokens before and after the match.
  return lint_chunks(*this, document, MatchCall::InContext);
}

std::optional<Lint> NounForAdjective::lint_for_match_in_context(std::span<const Token> matched, CharSlice source,
                                                                std::optional<MatchContext> context) const {
  // An empty match is declined, since the noun is taken from the last matched token.
  if (matched.empty()) return std::nullopt;
  // Without context both sides count as empty, so none of the context checks can decline and the
  // lint is given.
  const std::span<const Token> before = context ? context->before : std::span<const Token>{};
  const std::span<const Token> after = context ? context->after : std::span<const Token>{};
  // "worry-free", "bias-corrected": the noun is the first half of a compound.
  if (!after.empty() && after.front().is_punctuation(PunctuationKind::Hyphen)) return std::nullopt;
  // "there is concern" is a noun after all.
  if (before.size() >= 2 && before[before.size() - 1].is_whitespace() &&
      text_is(before[before.size() - 2], source, "there"))
    return std::nullopt;
  // An exception word must be the token right after one whitespace token; for "they are shock
  // absorbers", after[1] is "absorbers" and no lint is given.
  if (after.size() >= 2 && after[0].is_whitespace()) {
    for (std::string_view exception : exceptions_)
      if (text_is(after[1], source, exception)) return std::nullopt;
  }
  // The lint covers only the noun, and the suggestion replaces it with the adjective shaped to the
  // noun's text, so a capitalised noun is considered in the replacement.
  const Token& noun = matched.back();
  Lint lint;
  lint.span = noun.span;
  lint.lint_kind = LintKind::Usage;
  lint.suggestions.push_back(replace_with_match_case_str(adjective_, span_content(noun, source)));
  lint.message = std::string(message_);
  lint.priority = noun_for_adjective_priority;
  return lint;
}

// Each member becomes a separately switchable rule under its name, and all start On.
LintGroup noun_for_adjective_new() {
  LintGroup family = lint_group_new();
  for (const Member& m : members)
    family.add_linter(m.name, std::make_unique<NounForAdjective>(m.noun, m.adjective, m.exceptions, m.message));
  family.set_all_rules_state(SwitchState::On);
  return family;
}

}  // namespace torvel
