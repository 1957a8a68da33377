// The shared steps rule patterns are made of. Most test the one token at
// the cursor (and never match at the end of the slice); a few give an empty
// match at a position, negate another pattern, take a run of tokens or
// choose among patterns.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "torvel-core/expr/expr.hpp"
#include "torvel-core/expr/predicates.hpp"
#include "torvel-core/expr/word_matcher.hpp"

namespace torvel {

// A one-token step over a plain test of the token.
ExprBox token_test_step(bool (*test)(const Token&, CharSlice));

// Kinds and punctuation.
ExprBox any_token_step();
ExprBox any_word_step();
ExprBox unlisted_word_step();
ExprBox number_step();
ExprBox plain_number_step();
ExprBox any_punctuation_step();
ExprBox period_step();
ExprBox comma_step();
ExprBox semicolon_step();
ExprBox hyphen_step();
ExprBox quote_step();

// Metadata; a word without metadata fails all but the "or unlisted" and
// "not verb" steps.
ExprBox noun_step();
ExprBox plural_noun_step();
ExprBox noun_or_unlisted_step();
ExprBox noun_or_pronoun_step();
ExprBox pronoun_step();
ExprBox subject_pronoun_step();
ExprBox object_pronoun_step();
ExprBox reflexive_pronoun_step();
ExprBox verb_step();
ExprBox auxiliary_verb_step();
ExprBox base_verb_step();
ExprBox progressive_verb_step();
ExprBox past_verb_step();
ExprBox not_verb_step();
ExprBox adjective_step();
ExprBox base_adjective_step();
ExprBox superlative_step();
ExprBox adjective_or_adverb_step();
ExprBox adverb_step();
ExprBox degree_adverb_step();
ExprBox determiner_step();
ExprBox quantifier_step();
ExprBox non_quantifier_determiner_step();
ExprBox possessive_determiner_step();
ExprBox preposition_step();
ExprBox verb_tag_step();
// An adjective not known as a verb, other than "standard" and "only".
ExprBox adjective_except_standard_only_step();
// An adverb whose lowered text is none of the words.
ExprBox adverb_except_step(std::vector<std::string> words);

// Steps holding data.
ExprBox word_step(WordMatcher matcher);
ExprBox word_set_step(WordGroup group);
ExprBox shared_word_set_step(std::shared_ptr<const WordGroup> group);
// The set must live until the process ends.
ExprBox word_set_ref_step(const WordGroup& group);
ExprBox derived_forms_step(WordOrDerived target);
ExprBox upos_set_step(UposSet tags);
ExprBox punctuation_step(Punctuation value);
ExprBox predicates_step(std::vector<TokenKindTest> tests);
// The words are lower case; a token matches when a test holds or its text
// with A-Z lowered is one of them.
ExprBox predicates_or_words_step(std::vector<TokenKindTest> tests, std::vector<std::string> words);
// A non-word, or a word whose lowered text is none of the words; the list
// is borrowed for the life of the pattern.
ExprBox not_words_step(std::span<const std::string_view> words);
// A word token whose text with A-Z lowered equals the text.
ExprBox word_string_step(std::string text);

// Negations: the token at the cursor when the held test fails there.
class NotToken final : public Expr {
 public:
  explicit NotToken(ExprBox inner) : inner(std::move(inner)) {}
  std::optional<TokenSpan> run(std::size_t cursor, std::span<const Token> tokens,
                               CharSlice source) const override;
  ExprBox inner;
};
ExprBox not_seq_step(ExprSequence seq);
ExprBox not_shared_seq_step(std::shared_ptr<const ExprSequence> seq);
ExprBox none_of_step(std::vector<ExprBox> exprs);
ExprBox not_word_step(WordMatcher matcher);
ExprBox not_word_set_step(WordGroup group);
ExprBox not_upos_step(UposSet tags);

// An empty match at the slice's first word-like token.
ExprBox chunk_start_step();
// An empty match at or after the slice's last token that is not whitespace.
ExprBox chunk_end_step();
// One or more Space and Newline tokens, all of them.
ExprBox whitespace_run_step();
// Modifiers (adjectives, determiners, progressive verbs) each followed by
// whitespace, closed by a noun or pronoun.
ExprBox simple_noun_phrase_step();

// Holders of other patterns.
ExprBox shared_sequence(std::shared_ptr<const ExprSequence> seq);
// Every expression must match; the longest span wins, ties to the earlier.
ExprBox shared_all_of(std::shared_ptr<const std::vector<ExprBox>> exprs);
ExprBox first_match_list(std::vector<ExprBox> exprs);

// Patterns keyed by a word's exact characters.
using ExprMultimap = std::unordered_map<std::u32string, std::vector<ExprBox>>;
void expr_multimap_push(ExprMultimap& map, std::string_view word, std::shared_ptr<const ExprSequence> expr);
void expr_multimap_push_seq(ExprMultimap& map, std::string_view word, ExprSequence expr);

// For a word that is a key (case included): the first of its patterns that
// matches at the cursor.
class WordDispatchMap final : public Expr {
 public:
  explicit WordDispatchMap(ExprMultimap map) : map(std::move(map)) {}
  std::optional<TokenSpan> run(std::size_t cursor, std::span<const Token> tokens,
                               CharSlice source) const override;
  ExprMultimap map;
};

}  // namespace torvel
