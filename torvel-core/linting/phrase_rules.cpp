/*
 * Builds and runs the two table-made phrase rules. Patterns are longest-match alternatives over
 * fixed phrases made from the wrong texts, and after a match the span and text of the matched
 * tokens decide the suggestions. `MapPhraseLinter` walks each chunk itself and offers the same
 * phrases for every match. `PhraseCorrectionLinter` is driven through `lint_for_match` and offers
 * the right texts of the table rows equal to the matched text. Both recase suggestions to the
 * matched text and use priority 31.
 */
#include "torvel-core/linting/phrase_rules.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "torvel-core/expr/fixed_phrase.hpp"
#include "torvel-core/expr/word_matcher.hpp"
#include "torvel-core/lexing/chars.hpp"

namespace torvel {

// Takes the minimum start and maximum end over all tokens rather than only the first and last. For
// example, tokens [4,8), [8,9) and [9,14) give [4,14).
std::optional<Span> matched_span(std::span<const Token> matched) {
  if (matched.empty()) return std::nullopt;
  Span span = matched.front().span;
  for (const Token& t : matched) {
    span.start = std::min(span.start, t.span.start);
    span.end = std::max(span.end, t.span.end);
  }
  return span;
}

std::optional<PhraseFinding> map_phrase_finding(std::span<const std::string> phrases,
                                                std::span<const Token> matched, CharSlice source) {
  const auto span = matched_span(matched);
  if (!span) return std::nullopt;
  const CharSlice text = span_content(*span, source);
  PhraseFinding finding{*span, {}};
  // Every phrase is offered for every match, each recased to the matched text.
  for (const std::string& p : phrases) finding.suggestions.push_back(replace_with_match_case_str(p, text));
  return finding;
}

std::optional<PhraseFinding> phrase_correction_finding(std::span<const PhrasePair> single,
                                                       std::span<const LexedPhrases> multi,
                                                       std::span<const Token> matched, CharSlice source) {
  const auto span = matched_span(matched);
  if (!span) return std::nullopt;
  const CharSlice text = span_content(*span, source);
  PhraseFinding finding{*span, {}};
  // A row adds its fix only when its wrong text equals the matched text. If several rows equal it,
  // each adds a suggestion, and repeats are not removed.
  for (const auto& [wrong, right] : single) {
    if (chars_match_str(text, wrong)) finding.suggestions.push_back(replace_with_match_case_str(right, text));
  }
  // In a group, each equal wrong phrase adds the group's whole right list.
  for (const LexedPhrases& entry : multi) {
    for (std::string_view wrong : entry.wrong) {
      if (!chars_match_str(text, wrong)) continue;
      for (std::string_view right : entry.right) {
        finding.suggestions.push_back(replace_with_match_case_str(right, text));
      }
    }
  }
  // A match that no row equals yields no lint rather than a lint without fixes.
  if (finding.suggestions.empty()) return std::nullopt;
  return finding;
}

LongestAlternative phrase_pattern(std::span<const PhrasePair> single) {
  std::vector<ExprBox> phrases;
  phrases.reserve(single.size());
  // One alternative per pair, in table order, which matters when two phrases match with the same
  // length.
  for (const auto& pair : single) phrases.push_back(std::make_unique<ExprSequence>(fixed_phrase_from_str(pair.first)));
  return LongestAlternative(std::move(phrases));
}

LongestAlternative lexed_phrase_pattern(std::span<const LexedPhrases> multi) {
  std::vector<ExprBox> phrases;
  for (const LexedPhrases& entry : multi) {
    for (std::string_view wrong : entry.wrong) {
      phrases.push_back(std::make_unique<ExprSequence>(fixed_phrase_from_str(wrong)));
    }
  }
  return LongestAlternative(std::move(phrases));
}

std::vector<Lint> MapPhraseLinter::lint(const Document& document) {
  std::vector<Lint> lints;
  // Each chunk is matched on its own, so no match crosses a chunk boundary.
  ChunkIter chunks(document.tokens);
  while (auto chunk = chunks.next()) {
    ExprMatches walk(*pattern_, *chunk, document.chars());
    while (auto m = walk.next()) {
      // The match offsets are relative to the chunk, so the matched tokens are sliced from the
      // chunk, not from the whole document.
      auto finding = map_phrase_finding(phrases_, chunk->subspan(m->start, m->size()), document.chars());
      if (!finding) continue;
      lints.push_back(Lint{finding->span, kind_, std::move(finding->suggestions), message_, phrase_rule_priority});
    }
  }
  return lints;
}

MapPhraseLinter closed_compound_linter_from_exprs(std::vector<ExprBox> variants, std::string_view compound) {
  // `fmt::runtime` is needed because the formats are runtime `string_view`s. The compound is the
  // only phrase offered.
  return MapPhraseLinter(fmt::format(fmt::runtime(closed_compound_description), compound),
                         {std::string(compound)}, fmt::format(fmt::runtime(closed_compound_message), compound),
                         std::make_unique<LongestAlternative>(std::move(variants)), LintKind::Miscellaneous);
}

std::optional<Lint> PhraseCorrectionLinter::lint_for_match(std::span<const Token> matched, CharSlice source) const {
  auto finding = phrase_correction_finding(single_, multi_, matched, source);
  if (!finding) return std::nullopt;
  return Lint{finding->span, kind_, std::move(finding->suggestions), message_, phrase_rule_priority};
}

PhraseCorrectionLinter phrase_linter_from_phrases(std::span<const PhrasePair> entries, std::string message,
                                                  std::string description, std::optional<LintKind> kind) {
  // A pair table fills `single` and leaves `multi` empty, and the pattern is built from the same
  // table.
  return PhraseCorrectionLinter(std::move(description), phrase_pattern(entries), std::move(message), entries, {},
                                kind.value_or(LintKind::Miscellaneous));
}

PhraseCorrectionLinter phrase_linter_from_lexed_phrases(std::span<const LexedPhrases> entries, std::string message,
                                                        std::string description, std::optional<LintKind> kind) {
  return PhraseCorrectionLinter(std::move(description), lexed_phrase_pattern(entries), std::move(message), {},
                                entries, kind.value_or(LintKind::Miscellaneous));
}

}  // namespace torvel
