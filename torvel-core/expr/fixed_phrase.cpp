/*
 * Builds token-pattern matchers from three pieces. fixed_phrase_new turns a tokenized phrase into
 * an ExprSequence with one step per token. MergeableWords matches a word, one separator token and
 * a word whose joined spelling the dictionary and a caller's predicate accept. TimeUnit matches a
 * single word from fixed lists of time words. MergeableWords builds its three-step pattern once in
 * the constructor; run lets that pattern find the shape, rejects a word already joined to its left
 * neighbour, and then calls check, which looks up both the open "a b" and closed "ab" spellings.
 */
#include "torvel-core/expr/fixed_phrase.hpp"

#include "torvel-core/expr/builders.hpp"
#include "torvel-core/lexing/fatal.hpp"
#include "torvel-core/spell/fst_dictionary.hpp"

namespace torvel {

// Copies the token's characters out of the source, so the returned string owns them, and pairs
// them with the token's kind.
std::pair<std::u32string, TokenType> token_chars_and_kind(const Token& token, CharSlice source) {
  return {std::u32string(span_content(token, source)), token.kind};
}

// Each phrase token becomes one step, in order, so the sequence has exactly as many steps as the
// phrase has tokens.
ExprSequence fixed_phrase_new(const Document& document) {
  ExprSequence seq;
  for (const Token& token : document.tokens) {
    auto [chars, kind] = token_chars_and_kind(token, document.chars());
    if (std::holds_alternative<Word>(kind)) {
      // AnyCase lets "In  3   Days" match the phrase "in 3 days", as the tests show.
      seq.then(word_step(WordMatcher{CharString(chars), WordCaseMode::AnyCase}));
    } else if (const Punctuation* p = std::get_if<Punctuation>(&kind)) {
      seq.then(punctuation_step(*p));
    } else if (std::holds_alternative<Number>(kind)) {
      // The step accepts any number, not the phrase's own digits, so "in 3 days" also matches "in
      // 10 days".
      seq.then(number_step());
    } else if (std::holds_alternative<Space>(kind) || std::holds_alternative<ParagraphBreak>(kind)) {
      // A space and a paragraph break in the phrase both become a whitespace-run step, so the
      // exact spacing in the phrase does not have to appear in the text.
      seq.then(whitespace_run_step());
    } else {
      // Any other kind aborts; per the tests, a single newline ("a\nb") and an e-mail address both
      // land here.
      fatal("Fell out of expected document formats.");
    }
  }
  return seq;
}

// Delegates to the two-argument constructor with the shared dictionary from shared_fst_dictionary.
MergeableWords::MergeableWords(Predicate predicate) : MergeableWords(std::move(predicate), shared_fst_dictionary()) {}

MergeableWords::MergeableWords(Predicate predicate, std::shared_ptr<const Dictionary> dictionary)
    : dictionary_(std::move(dictionary)), predicate_(std::move(predicate)) {
  pattern_.then(any_word_step());
  std::vector<ExprBox> separators;
  separators.push_back(whitespace_run_step());
  separators.push_back(hyphen_step());
  // FirstAlternative tries the whitespace run before the hyphen.
  pattern_.then(FirstAlternative(std::move(separators)));
  pattern_.then(any_word_step());
}

std::optional<TokenSpan> MergeableWords::run(std::size_t cursor, std::span<const Token> tokens,
                                             CharSlice source) const {
  const auto m = pattern_.run(cursor, tokens, source);
  // A size of 3 means the separator matched exactly one token; a longer run such as "note \n book"
  // spans more tokens and is rejected. The indices cursor and cursor + 2 below rely on this size.
  if (!m || m->size() != 3) return std::nullopt;
  // A word that already forms a known open compound with the word before
  // it is not joined with the word after it.
  if (cursor > 1 && tokens[cursor - 1].is_whitespace() && tokens[cursor - 2].is<Word>()) {
    CharString open(span_content(tokens[cursor - 2], source));
    open.push_back(U' ');
    open.append(span_content(tokens[cursor], source));
    if (dictionary_->get_metadata(open)) return std::nullopt;
  }
  // Only the success of check matters here; the match span, not the closed string, is returned.
  if (!check(tokens[cursor], tokens[cursor + 2], source)) return std::nullopt;
  return m;
}

// Both spellings keep the text's letters, so "Note" and "book" give "Notebook". A metadata pointer
// the predicate receives is null when the lookup found nothing.
std::optional<CharString> MergeableWords::check(const Token& first, const Token& second, CharSlice source) const {
  const CharSlice a = span_content(first, source);
  const CharSlice b = span_content(second, source);
  CharString open(a);
  open.push_back(U' ');
  open.append(b);
  const MetadataRef open_data = dictionary_->get_metadata(open);
  CharString closed(a);
  closed.append(b);
  const MetadataRef closed_data = dictionary_->get_metadata(closed);
  if (!predicate_(closed_data.get(), open_data.get())) return std::nullopt;
  return closed;
}

std::optional<TokenSpan> TimeUnit::run(std::size_t cursor, std::span<const Token> tokens, CharSlice source) const {
  // An empty token list or an out-of-range cursor yields no match instead of reading out of
  // bounds.
  if (tokens.empty() || cursor >= tokens.size()) return std::nullopt;
  // The static lists are built on the first call and shared by every TimeUnit instance.
  static const WordGroup units{"microsecond", "millisecond", "second", "minute", "hour",
                               "day",         "week",        "month",  "year",   "decade"};
  static const WordGroup plural_units{"microseconds", "milliseconds", "seconds", "minutes", "hours",
                                      "days",         "weeks",        "months",  "years",   "decades"};
  static const WordGroup possessive_units{"microsecond's", "millisecond's", "second's", "minute's",
                                          "hour's",        "day's",         "week's",   "month's",
                                          "year's",        "decade's"};
  static const WordGroup abbreviation{"ms"};
  static const WordGroup periods{"moment", "night", "weekend"};
  static const WordGroup plural_periods{"moments", "nights", "weekends"};
  static const WordGroup possessive_periods{"moment's", "night's", "weekend's"};
  // Every list is one-token, so the longest match is any list that holds the word.
  const Token& token = tokens[cursor];
  const auto in = [&](const WordGroup& g) { return word_set_matches(g, token, source); };
  const bool matched =
      plural_only ? in(plural_units) || in(plural_periods)
                  : in(units) || in(plural_units) || in(periods) || in(plural_periods) || in(abbreviation) ||
                        in(possessive_units) || in(possessive_periods);
  if (!matched) return std::nullopt;
  // A match always covers exactly the one token at the cursor.
  return TokenSpan{cursor, cursor + 1};
}

}  // namespace torvel
