/*
 * Tests single tokens against literal words: one word under a case mode, a word or its derived
 * forms, a set of words, and a set of part-of-speech tags. Only ASCII A-Z is folded when comparing
 * case, so accented letters must match exactly. Every test reads the token's text from the source
 * through span_content_chars, which returns an empty range without a bounds check and stops the
 * program on a range outside the source.
 */
#include "torvel-core/expr/word_matcher.hpp"

#include <algorithm>

#include "torvel-core/lexing/chars.hpp"
#include "torvel-core/lexing/fatal.hpp"
#include "torvel-core/spell/word_map.hpp"

namespace torvel {

namespace {

// Only A-Z is folded, so 'É' and 'é' stay unequal.
char32_t fold(char32_t c) { return c >= U'A' && c <= U'Z' ? c + 0x20 : c; }

bool lower_case(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= 0xAA && has_lowercase_property(c)); }

// 'fav', 'Fav' and 'FAV' are uniform; 'fAV', 'FaV' and 'FAv' are not.
bool uniform_case(CharSlice text) {
  if (text.size() <= 1) return true;
  const auto rest_all = [&](std::size_t from, bool lower) {
    return std::all_of(text.begin() + from, text.end(), [&](char32_t c) { return lower_case(c) == lower; });
  };
  // A lower first character needs the rest lower. Otherwise the second character decides: lower
  // means capitalised and needs the rest from index 2 lower, and anything else needs the rest
  // non-lower. Digits and marks count as non-lower. For example, "fAV" fails at 'A' and "FaV"
  // fails at 'V'.
  if (lower_case(text[0])) return rest_all(1, true);
  if (lower_case(text[1])) return rest_all(2, true);
  return rest_all(2, false);
}

}  // namespace

bool ascii_fold_equal(CharSlice a, CharSlice b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

CharSlice span_content_chars(std::uint64_t start, std::uint64_t end, CharSlice source) {
  // An empty range returns before the bounds check, so (9, 9) over "abc" gives an empty slice.
  if (start == end) return {};
  if (end > source.size() || start > end) fatal("Failed to get content for span.");
  return source.substr(start, end - start);
}

bool word_matches(const WordMatcher& matcher, const Token& token, CharSlice source) {
  // The lengths are compared before any text is read, so "then" never matches "the" in any mode.
  if (!token.is<Word>() || token.span.size() != matcher.word.size()) return false;
  const CharSlice text = span_content_chars(token.span.start, token.span.end, source);
  switch (matcher.mode) {
    case WordCaseMode::ExactCase:
      return text == matcher.word.view();
    case WordCaseMode::UniformCase:
      // The text must first be uniform in case; "FAV" passes and then folds equal to "fav".
      if (text.empty() || !uniform_case(text)) return false;
      return ascii_fold_equal(text, matcher.word);
    case WordCaseMode::AnyCase:
      break;
  }
  return ascii_fold_equal(text, matcher.word);
}

WordOrDerived WordOrDerived::of(std::string_view text) {
  return {canonical_word_id(decode_utf8(text))};
}

bool word_or_derived_matches(const WordOrDerived& target, const Token& token, CharSlice source) {
  const CharSlice text = span_content_chars(token.span.start, token.span.end, source);
  // Words already in canonical form need no normalising.
  if (word_hash(text) == target.target.hash) return true;
  // The canonical id also lets other spellings of the target through, such as "CLICK" for "click".
  if (canonical_word_id(text) == target.target) return true;
  const Word* word = token.as<Word>();
  // A derived form counts only on a word token that has metadata listing the target in
  // derived_from.
  return word != nullptr && word->metadata && word->metadata->derived_from.contains(target.target);
}

void WordGroup::add_chars(CharString word) {
  // The first spelling added is kept: adding "US" after "Us" leaves "Us".
  if (!contains_chars(word)) words_.push_back(std::move(word));
}

bool WordGroup::contains_chars(CharSlice word) const {
  return std::any_of(words_.begin(), words_.end(), [&](const CharString& w) { return ascii_fold_equal(w, word); });
}

WordGroup word_set_from_words(std::span<const std::string_view> texts) {
  WordGroup group;
  for (std::string_view t : texts) group.add(t);
  return group;
}

bool word_set_matches(const WordGroup& group, const Token& token, CharSlice source) {
  if (!token.is<Word>()) return false;
  const std::uint64_t len = token.span.size();
  for (const CharString& w : group.words()) {
    // Lengths are compared first, and the token's text is read only for words of the same length.
    // An empty group matches nothing.
    if (w.size() == len && ascii_fold_equal(span_content_chars(token.span.start, token.span.end, source), w)) {
      return true;
    }
  }
  return false;
}

bool UposSet::contains(UPOS tag) const { return std::find(tags_.begin(), tags_.end(), tag) != tags_.end(); }

bool UposSet::matches(const Token& token) const {
  const Word* word = token.as<Word>();
  // A word with metadata but no part-of-speech tag does not match.
  return word != nullptr && word->metadata && word->metadata->pos_tag && contains(*word->metadata->pos_tag);
}

std::optional<ReplacementStrategy> strategy_from_name(std::string_view name) {
  // Names are compared exactly, so "exact" gives nothing.
  if (name == "MatchCase") return ReplacementStrategy::MatchCase;
  if (name == "Exact") return ReplacementStrategy::Exact;
  return std::nullopt;
}

}  // namespace torvel
