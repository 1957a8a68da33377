/*
 * Spelling rule: each Word token the dictionary does not accept, in the rule's dialect, gets a
 * Spelling lint with up to three candidates. Candidates come from a fuzzy lookup that widens its
 * distance, are cached per exact word, and are given a capital when the word has one. After all
 * words are checked, lints that overlap a parenthesised-plural match or a proper-noun phrase are
 * dropped. Proper-noun phrases are held as expressions, split into those tried at every index and
 * those looked up by folded first word.
 */
#include "torvel-core/linting/spell_check.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_set>

#include "torvel-core/expr/steps.hpp"
#include "torvel-core/lexing/chars.hpp"
#include "torvel-core/linting/proper_nouns.hpp"
#include "torvel-core/spell/suggestion_score.hpp"

namespace torvel {

namespace {

// At most three suggestions are kept per word; fuzzy_limit caps the results of each lookup.
constexpr std::size_t max_candidates = 3;
constexpr std::size_t fuzzy_limit = 200;
constexpr std::uint8_t spell_check_priority = 63;

// ha, HaHa, hahah: h at the even positions, a at the odd ones.
bool is_laughter(CharSlice word) {
  // A lone "h" is not laughter. "ah" fails because index 0 must be h, while "hah" passes.
  if (word.size() < 2) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char32_t c = word[i];
    const bool ok = i % 2 == 0 ? c == U'h' || c == U'H' : c == U'a' || c == U'A';
    if (!ok) return false;
  }
  return true;
}

bool is_upper_letter(char32_t c) {
  // ASCII takes the fast path; code points from 0x80 up to 0xBF are never treated as capitals.
  if (c < 0x80) return c >= U'A' && c <= U'Z';
  return c >= 0xC0 && has_uppercase_property(c);
}

// A word with no dialect flags fits every dialect; otherwise one shared bit is enough.
bool dialect_fits(DialectFlags word, DialectFlags wanted) { return word.empty() || word.any(wanted.bits); }

// Capitalises candidates of a word written with a capital; a candidate with
// its own inner capital (iPhone) keeps its case.
void match_capital(std::vector<CharString>& candidates, CharSlice word) {
  // Only the word's first character decides, so a candidate "the" for "Teh" becomes "The".
  if (word.empty() || !is_upper_letter(word.front())) return;
  for (CharString& candidate : candidates) {
    if (candidate.empty()) continue;
    const CharSlice rest = candidate.view().substr(1);
    if (std::ranges::any_of(rest, is_upper_letter)) continue;
    CharString upper;
    append_full_case(upper, candidate[0], true);
    // ß maps to SS; only the first character of the mapping replaces it.
    if (!upper.empty()) candidate[0] = upper[0];
  }
}

std::vector<Span> match_spans(const Expr& expr, const Document& document) {
  std::vector<Span> spans;
  const std::span<const Token> tokens = document.tokens;
  // Every index is tried, so overlapping matches all count.
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const auto m = expr.run(i, tokens, document.chars());
    if (!m || m->empty()) continue;
    // Each span runs from the first matched token's start to the last one's end; empty matches are
    // skipped.
    spans.push_back({tokens[m->start].span.start, tokens[m->end - 1].span.end});
  }
  return spans;
}

void remove_overlapping(std::vector<Lint>& lints, const std::vector<Span>& spans) {
  if (spans.empty()) return;
  std::erase_if(lints, [&](const Lint& lint) {
    // Spans are half-open, so a lint over [3,7) and a match over [7,9) do not overlap.
    return std::ranges::any_of(spans, [&](Span m) { return lint.span.start < m.end && m.start < lint.span.end; });
  });
}

}  // namespace

// Three alternatives: a word followed by "(s)", "(s)" on its own, or a bare "s" word. Since the
// first alternative spans the preceding word, a lint on that word is dropped too, as is one on a
// lone "s".
FocusPart parenthesised_plural_expr() {
  const auto s = [] { return word_step(WordMatcher::of("s")); };
  ExprSequence after_word;
  after_word.then(any_word_step())
      .then(punctuation_step(PunctuationKind::OpenRound))
      .then(s())
      .then(punctuation_step(PunctuationKind::CloseRound));
  ExprSequence brackets;
  brackets.then(punctuation_step(PunctuationKind::OpenRound))
      .then(s())
      .then(punctuation_step(PunctuationKind::CloseRound));
  ExprSequence letter;
  letter.then(s());
  std::vector<ExprBox> parts;
  parts.push_back(std::make_unique<ExprSequence>(std::move(after_word)));
  parts.push_back(std::make_unique<ExprSequence>(std::move(brackets)));
  parts.push_back(std::make_unique<ExprSequence>(std::move(letter)));
  return FocusPart(std::move(parts));
}

SpellCheck::SpellCheck(std::vector<ExprBox> proper_noun_phrases, std::shared_ptr<const Dictionary> dict,
                       DialectFlags dialect)
    : proper_noun_phrases_(std::move(proper_noun_phrases)), dict_(std::move(dict)), dialect_(dialect) {
  // Without first words, every phrase goes in the list tried at each index.
  for (std::size_t i = 0; i < proper_noun_phrases_.size(); ++i) phrases_anywhere_.push_back(i);
}

SpellCheck::SpellCheck(std::vector<IndexedPhrase> proper_noun_phrases, std::shared_ptr<const Dictionary> dict,
                       DialectFlags dialect)
    : dict_(std::move(dict)), dialect_(dialect) {
  for (IndexedPhrase& phrase : proper_noun_phrases) {
    const std::size_t i = proper_noun_phrases_.size();
    proper_noun_phrases_.push_back(std::move(phrase.expr));
    // An empty first word means the phrase cannot be looked up by word. Indices follow input order
    // within each key.
    if (phrase.first_word.empty())
      phrases_anywhere_.push_back(i);
    else
      phrases_by_first_word_[std::move(phrase.first_word)].push_back(i);
  }
}

// The default phrases are the embedded table, indexed by first word.
SpellCheck::SpellCheck(std::shared_ptr<const Dictionary> dict, DialectFlags dialect)
    : SpellCheck(spell_check_indexed_phrases(), std::move(dict), dialect) {}

std::string SpellCheck::description() const { return "Looks and provides corrections for misspelled words."; }

bool SpellCheck::accepts(const Token& token, CharSlice word) const {
  const Word* w = token.as<Word>();
  // Before any dictionary lookup, the token must be a Word with metadata that fits the dialect.
  // Without that it is rejected even when the dictionary holds its text.
  if (w == nullptr || !w->metadata || !dialect_fits(w->metadata->dialects, dialect_)) return false;
  if (dict_->contains_exact(word)) return true;
  const auto normalized = normalize_word_chars(word);
  // The normalised and then lowercased forms are looked up only when each step actually changed
  // the text.
  if (normalized.copied() && dict_->contains_exact(normalized.view())) return true;
  const auto lower = lowercase_chars(normalized.view());
  return lower.copied() && dict_->contains_exact(lower.view());
}

std::vector<CharString> SpellCheck::candidates(CharSlice word) const {
  // Distances 2, 3 and 4 are tried in turn; the first distance with any surviving candidate is
  // returned, and none yields an empty list.
  for (std::uint8_t distance = 2; distance <= 4; ++distance) {
    const std::vector<CharSlice> ordered = order_suggestions(word, dict_->fuzzy_lookup(word, distance, fuzzy_limit));
    std::vector<CharString> kept;
    std::unordered_set<std::u32string> seen_lower;
    // Lazily: metadata is fetched only until the third survivor.
    for (CharSlice candidate : ordered) {
      if (kept.size() == max_candidates) break;
      const MetadataRef metadata = dict_->get_metadata(candidate);
      // Candidates without metadata or outside the dialect are skipped and do not count toward the
      // three.
      if (!metadata || !dialect_fits(metadata->dialects, dialect_)) continue;
      // Duplicates are removed ignoring case, so "Paris" and "paris" keep only the one ordered
      // first.
      if (!seen_lower.insert(std::u32string(lowercase_chars(candidate).view())).second) continue;
      kept.emplace_back(candidate);
    }
    if (!kept.empty()) return kept;
  }
  return {};
}

// The longest phrase at each index; the proper-noun rules own these words.
std::vector<Span> SpellCheck::proper_noun_spans(const Document& document) const {
  std::vector<Span> spans;
  const std::span<const Token> tokens = document.tokens;
  const CharSlice source = document.chars();
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    std::optional<TokenSpan> best;
    const auto try_phrases = [&](const std::vector<std::size_t>& indices) {
      for (std::size_t p : indices) {
        const auto m = proper_noun_phrases_[p]->run(i, tokens, source);
        // With >= a later phrase of equal length replaces an earlier one. Keyed phrases are tried
        // after the unkeyed ones, so they win ties.
        if (m && !m->empty() && (!best || m->size() >= best->size())) best = m;
      }
    };
    try_phrases(phrases_anywhere_);
    // Only Word tokens are looked up by key, and the lookup is skipped when no phrase is keyed.
    if (tokens[i].is<Word>() && !phrases_by_first_word_.empty()) {
      const auto found = phrases_by_first_word_.find(phrase_index_key(span_content(tokens[i], source)));
      if (found != phrases_by_first_word_.end()) try_phrases(found->second);
    }
    if (best) spans.push_back({tokens[best->start].span.start, tokens[best->end - 1].span.end});
  }
  return spans;
}

std::vector<Lint> SpellCheck::lint(const Document& document) {
  std::vector<Lint> lints;
  const CharSlice source = document.chars();
  for (const Token& token : document.tokens) {
    if (!token.is<Word>()) continue;
    const CharSlice word = span_content(token, source);
    if (is_laughter(word) || accepts(token, word)) continue;

    // The cache key is the exact text, so "Teh" and "teh" are cached separately.
    std::u32string key(word);
    std::vector<CharString> found;
    if (const auto* cached = suggestion_cache_.get(key)) {
      found = *cached;
    } else {
      found = candidates(word);
      suggestion_cache_.put(std::move(key), found);
    }
    // Capitalisation is applied to the copy, so the cache keeps candidates in the case they came
    // from.
    match_capital(found, word);
    // tv, where the dictionary holds only TV, is offered TV.
    if (word.size() == 2) {
      if (const auto stored = dict_->get_first(word);
          stored && !stored->empty() && std::ranges::all_of(*stored, is_upper_letter))
        found.emplace_back(*stored);
    }

    // The lint covers just this token, with the message and suggestions still empty.
    Lint lint{token.span, LintKind::Spelling, {}, {}, spell_check_priority};
    for (const CharString& c : found) lint.suggestions.push_back(ReplaceWith{std::u32string(c.view())});
    // Exactly one candidate is named in the message. With none or several, the message quotes the
    // misspelled word instead.
    lint.message = found.size() == 1 ? fmt::format("Did you mean `{}`?", found.front().to_utf8())
                                     : fmt::format("Did you mean to spell `{}` this way?", encode_utf8(word));
    lints.push_back(std::move(lint));
  }

  // Both filters are skipped when there is nothing to remove or no token to match.
  if (!lints.empty() && !document.tokens.empty())
    remove_overlapping(lints, match_spans(parenthesised_plural_expr(), document));
  if (!lints.empty() && !document.tokens.empty()) remove_overlapping(lints, proper_noun_spans(document));
  return lints;
}

}  // namespace torvel
