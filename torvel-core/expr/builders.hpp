// The builder vocabulary of rule patterns: each append puts exactly one
// expression at the end of a sequence and returns the sequence, so calls
// chain. Patterns are built once with their rule and never change.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "torvel-core/expr/expr.hpp"
#include "torvel-core/expr/steps.hpp"
#include "torvel-core/expr/word_matcher.hpp"

namespace torvel {

class MergeableWords;

// Structure.
ExprSequence& append_seq(ExprSequence& seq, ExprSequence inner);
ExprSequence& append_optional(ExprSequence& seq, ExprSequence inner);
ExprSequence& append_optional_shared_seq(ExprSequence& seq, std::shared_ptr<const ExprSequence> inner);
ExprSequence& append_optional_any_token(ExprSequence& seq);
ExprSequence& append_repeating(ExprSequence& seq, Repeating repeating);
ExprSequence& append_zero_or_more(ExprSequence& seq, Repeating repeating);
ExprSequence& append_all_of(ExprSequence& seq, AllOf all);
ExprSequence& append_longest_of(ExprSequence& seq, std::vector<ExprSequence> seqs);
ExprSequence& append_longest_match_of(ExprSequence& seq, LongestAlternative alt);
ExprSequence& append_first_match_of(ExprSequence& seq, FirstAlternative alt);
ExprSequence& append_first_match_of_2_seqs(ExprSequence& seq, ExprSequence first, ExprSequence second);
ExprSequence& append_first_match_of_seqs(ExprSequence& seq, std::vector<ExprSequence> seqs);
ExprSequence& append_first_match_of_2(ExprSequence& seq, ExprBox a, ExprBox b);
ExprSequence& append_first_match_of_3(ExprSequence& seq, ExprBox a, ExprBox b, ExprBox c);
ExprSequence& append_first_match_of_4(ExprSequence& seq, ExprBox a, ExprBox b, ExprBox c, ExprBox d);
ExprSequence& append_first_match_of_vec(ExprSequence& seq, std::vector<ExprBox> exprs);
ExprSequence& append_first_match_of_word_sets(ExprSequence& seq, std::vector<WordGroup> groups);
// X, then any number of further X each after a whitespace run.
ExprSequence& append_one_or_more_seq(ExprSequence& seq, ExprSequence x);
ExprSequence& append_shared_seq(ExprSequence& seq, std::shared_ptr<const ExprSequence> shared);
ExprSequence& append_shared_first_match_of(ExprSequence& seq, std::shared_ptr<const FirstAlternative> shared);
ExprSequence& append_shared_longest_of(ExprSequence& seq, std::shared_ptr<const LongestAlternative> shared);
ExprSequence& append_shared_mergeable_words(ExprSequence& seq, std::shared_ptr<const MergeableWords> shared);

// Words.
ExprSequence& append_word(ExprSequence& seq, WordMatcher matcher);
ExprSequence& append_not_word(ExprSequence& seq, WordMatcher matcher);
ExprSequence& append_word_set(ExprSequence& seq, WordGroup group);
ExprSequence& append_word_set_from_words(ExprSequence& seq, std::initializer_list<std::string_view> words);
ExprSequence& append_shared_word_set(ExprSequence& seq, std::shared_ptr<const WordGroup> group);
ExprSequence& append_word_set_ref(ExprSequence& seq, const WordGroup& group);
ExprSequence& append_not_word_set(ExprSequence& seq, WordGroup group);
ExprSequence& append_word_string_step(ExprSequence& seq, std::string text);
ExprSequence& append_word_or_derived(ExprSequence& seq, WordOrDerived target);

// Tags and metadata.
ExprSequence& append_upos_set(ExprSequence& seq, UposSet tags);
ExprSequence& append_not_upos(ExprSequence& seq, UposSet tags);
ExprSequence& append_metadata_step(ExprSequence& seq, SharedExprHandle kept);
ExprSequence& append_reflexive_pronoun(ExprSequence& seq, bool nonstandard);
ExprSequence& append_adjective_except_standard_only(ExprSequence& seq);
ExprSequence& append_adverb_except(ExprSequence& seq, std::vector<std::string> words);

// Predicates and negation.
ExprSequence& append_step(ExprSequence& seq, ExprBox step);
ExprSequence& append_fn_step(ExprSequence& seq, Step::Test test);
ExprSequence& append_any_predicate(ExprSequence& seq, std::vector<TokenKindTest> tests);
ExprSequence& append_predicates_or_words(ExprSequence& seq, std::vector<TokenKindTest> tests,
                                         std::vector<std::string> words);
ExprSequence& append_not_seq(ExprSequence& seq, ExprSequence inner);
ExprSequence& append_not_shared_seq(ExprSequence& seq, std::shared_ptr<const ExprSequence> inner);
ExprSequence& append_not_any_of(ExprSequence& seq, std::vector<ExprBox> exprs);

// Shorthands: words with whitespace runs between them (none for an empty
// list), matched regardless of ASCII case.
ExprSequence& append_word_str(ExprSequence& seq, std::initializer_list<std::string_view> words);
// The lower-case words are borrowed for the life of the pattern.
ExprSequence& append_seq_step(ExprSequence& seq, std::span<const std::string_view> words);
ExprSequence& append_fixed_phrase(ExprSequence& seq, std::string_view phrase);
ExprSequence& append_optional_comma(ExprSequence& seq);
ExprSequence& append_optional_hyphen(ExprSequence& seq);
ExprSequence& append_optional_whitespace(ExprSequence& seq);
// A whitespace run, else a hyphen.
ExprSequence& append_either(ExprSequence& seq);

// Pairs of expressions for a combinator over a list.
std::vector<ExprBox> pair_of_seqs(ExprSequence a, ExprSequence b);
std::vector<ExprBox> pair_of_seq_not_seq(ExprSequence a, ExprSequence negated);
std::vector<ExprBox> pair_of_seq_none_of(ExprSequence a, std::vector<ExprBox> none);
std::vector<ExprBox> pair_of_seq_not_word(ExprSequence a, WordMatcher not_word);
std::vector<ExprBox> pair_of_first_match_derived(FirstAlternative a, WordOrDerived b);
std::vector<ExprBox> pair_of_derived(WordOrDerived a, WordOrDerived b);
std::vector<ExprBox> pair_of_word_set_seq(WordGroup a, ExprSequence b);
std::vector<ExprBox> pair_of_upos_word_set(UposSet a, WordGroup b);

// The token's text with A-Z lowered is one of "known", "named", "called",
// "termed", "titled".
bool word_in_fixed_list(const Token& token, CharSlice source);

}  // namespace torvel
