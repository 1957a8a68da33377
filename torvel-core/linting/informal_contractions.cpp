/*
 * Builds the Gonna, Gotta and Wanna rules. Each linter owns one expression: the contraction in any
 * case, optionally followed by whitespace and then "to" or "a". For every match the linter finds
 * the table entry from the first five typed characters, sorts the follower into none, "to" or "a",
 * and from those builds the suggestions and the message. When the follower is "a", Gotta also
 * looks past the match at the next word to choose between "got a" and "got an".
 * informal_contractions_new registers one whole-document linter per table row and switches them
 * all on.
 */
#include "torvel-core/linting/informal_contractions.hpp"

#include <array>

#include <fmt/format.h>

#include "torvel-core/expr/builders.hpp"
#include "torvel-core/expr/suggestion.hpp"
#include "torvel-core/expr/word_matcher.hpp"
#include "torvel-core/linting/phrase_rules.hpp"
#include "torvel-core/spell/indefinite_article.hpp"

namespace torvel {
namespace {

// Rule name, lower-case contraction, and the stem of its full form.
struct ContractionEntry {
  std::string_view name;
  std::string_view word;
  std::string_view replacement;
};

constexpr std::array<ContractionEntry, 3> table{{
    {"Gonna", "gonna", "going"},
    {"Gotta", "gotta", "got"},
    {"Wanna", "wanna", "want"},
}};

enum class Follower { None, To, A };

// A bare contraction is a single token, while word, whitespace and follower make three, so
// anything shorter has no follower; the last token is then compared without regard to ASCII case.
Follower follower_of(std::span<const Token> matched, CharSlice source) {
  if (matched.size() < 3) return Follower::None;
  const CharSlice last = span_content(matched.back(), source);
  if (ascii_fold_equal(last, U"to")) return Follower::To;
  if (ascii_fold_equal(last, U"a")) return Follower::A;
  return Follower::None;
}

// "got an" only when a word stands right after the match and takes "an".
bool next_word_takes_an(const std::optional<MatchContext>& context, CharSlice source, std::uint8_t dialect) {
  if (!context || context->after.size() < 2 || !context->after[0].is_whitespace()) return false;
  return indefinite_article_for(span_content(context->after[1], source), DialectFlags{dialect}) ==
         IndefiniteArticle::An;
}

}  // namespace

// The whitespace run also spans line breaks, so "gonna\nto" matches as a whole. A comma after the
// word ends the optional part, leaving the bare word.
InformalContractionLinter::InformalContractionLinter(std::string_view word, std::string_view replacement,
                                                     std::uint8_t dialect) {
  append_word(match_.pattern, WordMatcher::of(word, WordCaseMode::AnyCase));
  ExprSequence follower;
  append_step(follower, whitespace_run_step());
  append_word_set_from_words(follower, {"to", "a"});
  append_optional(match_.pattern, std::move(follower));
  match_.word = word;
  match_.replacement = replacement;
  match_.dialect = dialect;
}

std::vector<Lint> InformalContractionLinter::lint(const Document& document) {
  // InContext hands each match the tokens after it in its chunk, which next_word_takes_an needs.
  return lint_chunks(match_, document, MatchCall::InContext);
}

std::optional<Lint> InformalContractionLinter::Match::lint_for_match_in_context(
    std::span<const Token> matched, CharSlice source, std::optional<MatchContext> context) const {
  const auto span = matched_span(matched);
  if (!span) return std::nullopt;
  const CharSlice typed = span_content(matched.front(), source);
  // All three contractions are five letters long; an entry is found by its first five typed
  // characters, and a shorter word gets no lint.
  if (typed.size() < 5) return std::nullopt;
  const ContractionEntry* entry = nullptr;
  for (const ContractionEntry& e : table) {
    if (ascii_fold_equal(typed.substr(0, 5), decode_utf8(e.word))) entry = &e;
  }
  if (entry == nullptr) return std::nullopt;

  const CharSlice text = span_content(*span, source);
  const Follower follower = follower_of(matched, source);
  std::vector<Suggestion> suggestions;
  // The suggestions are built in a fixed order. For "Gonna to go" the span is "Gonna to" and the
  // follower is To, giving "Going to" in the case of the typed text and then "Gonna", which drops
  // the doubled "to". "gonna a" gets no suggestion at all.
  if (follower != Follower::A) {
    suggestions.push_back(replace_with_match_case_str(fmt::format("{} to", replacement), text));
  }
  // Replaces the whole span with the word as typed, keeping its case.
  if (follower == Follower::To) suggestions.push_back(ReplaceWith{std::u32string(typed)});
  const bool gotta = entry->word == "gotta";
  // Gotta also offers "have to", except when the follower is "a".
  if (gotta && follower != Follower::A) suggestions.push_back(replace_with_match_case_str("have to", text));
  if (follower == Follower::A) {
    if (gotta) {
      const bool an = next_word_takes_an(context, source, dialect);
      suggestions.push_back(replace_with_match_case_str(an ? "got an" : "got a", text));
    } else if (entry->word == "wanna") {
      suggestions.push_back(replace_with_match_case_str("want a", text));
    }
  }
  // The message quotes the table's lower-case word rather than the typed text. Both followers,
  // "to" as well as "a", get the final-a wording.
  std::string message = follower == Follower::None
                            ? fmt::format("`{}` is very informal.", word)
                            : fmt::format("`{}` is very informal and the final `a` means `to`.", word);
  return Lint{*span, LintKind::Miscellaneous, std::move(suggestions), std::move(message), default_priority};
}

// Each row becomes a whole-document linter under its rule name, and all three are switched on.
LintGroup informal_contractions_new(std::uint8_t dialect) {
  LintGroup group = lint_group_new();
  for (const ContractionEntry& entry : table) {
    group.add_linter(entry.name,
                     std::make_unique<InformalContractionLinter>(entry.word, entry.replacement, dialect));
  }
  group.set_all_rules_state(SwitchState::On);
  return group;
}

}  // namespace torvel
