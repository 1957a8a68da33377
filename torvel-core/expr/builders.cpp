/*
 * Wraps each pattern combinator in an append_ function that adds one element to an ExprSequence
 * and returns that same sequence, so calls can chain. The pair_of_ helpers build two-element lists
 * for alternatives. Owned pieces are moved into boxes, while shared pieces are added through
 * shared_sequence or SharedExpr so that several patterns can hold one object. Apart from
 * word_in_fixed_list, every step comes from the step factories.
 */
#include "torvel-core/expr/builders.hpp"

#include "torvel-core/expr/fixed_phrase.hpp"
#include "torvel-core/expr/shared_exprs.hpp"
#include "torvel-core/lexing/chars.hpp"

namespace torvel {

namespace {

// Moves a concrete expression into its own heap box so it can join a list of ExprBox.
template <class E>
ExprBox box(E e) {
  return std::make_unique<E>(std::move(e));
}

// Keeps the order of the sequences, which sets the order a FirstAlternative tries them in.
std::vector<ExprBox> boxed(std::vector<ExprSequence> seqs) {
  std::vector<ExprBox> out;
  out.reserve(seqs.size());
  for (auto& s : seqs) out.push_back(box(std::move(s)));
  return out;
}

// Puts a first and b second.
std::vector<ExprBox> two(ExprBox a, ExprBox b) {
  std::vector<ExprBox> out;
  out.push_back(std::move(a));
  out.push_back(std::move(b));
  return out;
}

}  // namespace

ExprSequence& append_seq(ExprSequence& seq, ExprSequence inner) { return seq.then(std::move(inner)); }
ExprSequence& append_optional(ExprSequence& seq, ExprSequence inner) {
  // The inner sequence is wrapped in Optional so that the outer sequence can go on when it does
  // not match.
  return seq.then(Optional(box(std::move(inner))));
}
ExprSequence& append_optional_shared_seq(ExprSequence& seq, std::shared_ptr<const ExprSequence> inner) {
  return seq.then(Optional(shared_sequence(std::move(inner))));
}
ExprSequence& append_optional_any_token(ExprSequence& seq) { return seq.then(Optional(any_token_step())); }
ExprSequence& append_repeating(ExprSequence& seq, Repeating repeating) { return seq.then(std::move(repeating)); }
// The Repeating is wrapped in Optional, so a repetition that fails does not fail the sequence.
ExprSequence& append_zero_or_more(ExprSequence& seq, Repeating repeating) {
  return seq.then(Optional(box(std::move(repeating))));
}
ExprSequence& append_all_of(ExprSequence& seq, AllOf all) { return seq.then(std::move(all)); }
// Each sequence is boxed in the given order before becoming one LongestAlternative.
ExprSequence& append_longest_of(ExprSequence& seq, std::vector<ExprSequence> seqs) {
  return seq.then(LongestAlternative(boxed(std::move(seqs))));
}
ExprSequence& append_longest_match_of(ExprSequence& seq, LongestAlternative alt) { return seq.then(std::move(alt)); }
ExprSequence& append_first_match_of(ExprSequence& seq, FirstAlternative alt) { return seq.then(std::move(alt)); }
// first is tried before second.
ExprSequence& append_first_match_of_2_seqs(ExprSequence& seq, ExprSequence first, ExprSequence second) {
  return seq.then(FirstAlternative(two(box(std::move(first)), box(std::move(second)))));
}
ExprSequence& append_first_match_of_seqs(ExprSequence& seq, std::vector<ExprSequence> seqs) {
  return seq.then(FirstAlternative(boxed(std::move(seqs))));
}
ExprSequence& append_first_match_of_2(ExprSequence& seq, ExprBox a, ExprBox b) {
  return seq.then(FirstAlternative(two(std::move(a), std::move(b))));
}
ExprSequence& append_first_match_of_3(ExprSequence& seq, ExprBox a, ExprBox b, ExprBox c) {
  // Keeps a, b, c in that order.
  auto list = two(std::move(a), std::move(b));
  list.push_back(std::move(c));
  return seq.then(FirstAlternative(std::move(list)));
}
ExprSequence& append_first_match_of_4(ExprSequence& seq, ExprBox a, ExprBox b, ExprBox c, ExprBox d) {
  auto list = two(std::move(a), std::move(b));
  list.push_back(std::move(c));
  list.push_back(std::move(d));
  return seq.then(FirstAlternative(std::move(list)));
}
ExprSequence& append_first_match_of_vec(ExprSequence& seq, std::vector<ExprBox> exprs) {
  return seq.then(FirstAlternative(std::move(exprs)));
}
// Each word group becomes its own step, and the steps are tried in the order of the groups.
ExprSequence& append_first_match_of_word_sets(ExprSequence& seq, std::vector<WordGroup> groups) {
  std::vector<ExprBox> steps;
  steps.reserve(groups.size());
  for (auto& g : groups) steps.push_back(word_set_step(std::move(g)));
  return seq.then(FirstAlternative(std::move(steps)));
}
// Builds x followed by a Repeating, with count 0, of whitespace then x. Both copies of x point to
// one shared object rather than two built ones. When x matches a single word w, the first copy
// matches w, and each further round needs a whitespace run and then w again.
ExprSequence& append_one_or_more_seq(ExprSequence& seq, ExprSequence x) {
  // Both places hold the one object.
  auto shared = std::make_shared<const ExprSequence>(std::move(x));
  ExprSequence further;
  further.then(whitespace_run_step());
  further.then(shared_sequence(shared));
  ExprSequence outer;
  outer.then(shared_sequence(shared));
  outer.then(Repeating(box(std::move(further)), 0));
  return seq.then(std::move(outer));
}
ExprSequence& append_shared_seq(ExprSequence& seq, std::shared_ptr<const ExprSequence> shared) {
  return seq.then(shared_sequence(std::move(shared)));
}
ExprSequence& append_shared_first_match_of(ExprSequence& seq, std::shared_ptr<const FirstAlternative> shared) {
  // SharedExpr holds the shared pointer, so the alternative is used in place by every pattern that
  // holds it.
  return seq.then(SharedExpr(std::move(shared)));
}
ExprSequence& append_shared_longest_of(ExprSequence& seq, std::shared_ptr<const LongestAlternative> shared) {
  return seq.then(SharedExpr(std::move(shared)));
}
ExprSequence& append_shared_mergeable_words(ExprSequence& seq, std::shared_ptr<const MergeableWords> shared) {
  return seq.then(SharedExpr(std::move(shared)));
}

ExprSequence& append_word(ExprSequence& seq, WordMatcher matcher) { return seq.then(word_step(std::move(matcher))); }
ExprSequence& append_not_word(ExprSequence& seq, WordMatcher matcher) {
  return seq.then(not_word_step(std::move(matcher)));
}
ExprSequence& append_word_set(ExprSequence& seq, WordGroup group) { return seq.then(word_set_step(std::move(group))); }
ExprSequence& append_word_set_from_words(ExprSequence& seq, std::initializer_list<std::string_view> words) {
  // Turns the listed words into a WordGroup first, then adds it as an owned word-set step.
  return append_word_set(seq, word_set_from_words(words));
}
ExprSequence& append_shared_word_set(ExprSequence& seq, std::shared_ptr<const WordGroup> group) {
  return seq.then(shared_word_set_step(std::move(group)));
}
ExprSequence& append_word_set_ref(ExprSequence& seq, const WordGroup& group) {
  return seq.then(word_set_ref_step(group));
}
ExprSequence& append_not_word_set(ExprSequence& seq, WordGroup group) {
  return seq.then(not_word_set_step(std::move(group)));
}
ExprSequence& append_word_string_step(ExprSequence& seq, std::string text) {
  return seq.then(word_string_step(std::move(text)));
}
ExprSequence& append_word_or_derived(ExprSequence& seq, WordOrDerived target) {
  return seq.then(derived_forms_step(target));
}

ExprSequence& append_upos_set(ExprSequence& seq, UposSet tags) { return seq.then(upos_set_step(std::move(tags))); }
ExprSequence& append_not_upos(ExprSequence& seq, UposSet tags) { return seq.then(not_upos_step(std::move(tags))); }
ExprSequence& append_metadata_step(ExprSequence& seq, SharedExprHandle kept) {
  // The kept handle is passed whole to PronounOrPossessiveStep.
  return seq.then(PronounOrPossessiveStep(std::move(kept)));
}
ExprSequence& append_reflexive_pronoun(ExprSequence& seq, bool nonstandard) {
  return seq.then(ReflexivePronoun(nonstandard));
}
ExprSequence& append_adjective_except_standard_only(ExprSequence& seq) {
  return seq.then(adjective_except_standard_only_step());
}
ExprSequence& append_adverb_except(ExprSequence& seq, std::vector<std::string> words) {
  return seq.then(adverb_except_step(std::move(words)));
}

ExprSequence& append_step(ExprSequence& seq, ExprBox step) { return seq.then(std::move(step)); }
ExprSequence& append_fn_step(ExprSequence& seq, Step::Test test) { return seq.then(Step(std::move(test))); }
ExprSequence& append_any_predicate(ExprSequence& seq, std::vector<TokenKindTest> tests) {
  return seq.then(predicates_step(std::move(tests)));
}
ExprSequence& append_predicates_or_words(ExprSequence& seq, std::vector<TokenKindTest> tests,
                                         std::vector<std::string> words) {
  return seq.then(predicates_or_words_step(std::move(tests), std::move(words)));
}
ExprSequence& append_not_seq(ExprSequence& seq, ExprSequence inner) { return seq.then(not_seq_step(std::move(inner))); }
ExprSequence& append_not_shared_seq(ExprSequence& seq, std::shared_ptr<const ExprSequence> inner) {
  return seq.then(not_shared_seq_step(std::move(inner)));
}
ExprSequence& append_not_any_of(ExprSequence& seq, std::vector<ExprBox> exprs) {
  return seq.then(none_of_step(std::move(exprs)));
}

// Puts a whitespace run between each pair of words, never before the first. For example, {"at",
// "all"} adds word, whitespace, word, and an empty list leaves the sequence unchanged.
ExprSequence& append_word_str(ExprSequence& seq, std::initializer_list<std::string_view> words) {
  bool first = true;
  for (std::string_view w : words) {
    if (!first) seq.then(whitespace_run_step());
    first = false;
    append_word(seq, WordMatcher::of(w));
  }
  return seq;
}
ExprSequence& append_seq_step(ExprSequence& seq, std::span<const std::string_view> words) {
  // Adds the step made by not_words_step over the given words.
  return seq.then(not_words_step(words));
}
ExprSequence& append_fixed_phrase(ExprSequence& seq, std::string_view phrase) {
  // Parses the phrase string into a sequence and appends it as one element.
  return seq.then(fixed_phrase_from_str(phrase));
}
ExprSequence& append_optional_comma(ExprSequence& seq) { return seq.then(Optional(comma_step())); }
ExprSequence& append_optional_hyphen(ExprSequence& seq) { return seq.then(Optional(hyphen_step())); }
ExprSequence& append_optional_whitespace(ExprSequence& seq) { return seq.then(Optional(whitespace_run_step())); }
ExprSequence& append_either(ExprSequence& seq) {
  // A whitespace run is tried before a hyphen, so whichever the token at the cursor is, at most
  // one of them applies.
  return seq.then(FirstAlternative(two(whitespace_run_step(), hyphen_step())));
}

// Each pair_of_ helper returns a two-element list with its first argument's expression first.
std::vector<ExprBox> pair_of_seqs(ExprSequence a, ExprSequence b) { return two(box(std::move(a)), box(std::move(b))); }
std::vector<ExprBox> pair_of_seq_not_seq(ExprSequence a, ExprSequence negated) {
  return two(box(std::move(a)), not_seq_step(std::move(negated)));
}
std::vector<ExprBox> pair_of_seq_none_of(ExprSequence a, std::vector<ExprBox> none) {
  return two(box(std::move(a)), none_of_step(std::move(none)));
}
std::vector<ExprBox> pair_of_seq_not_word(ExprSequence a, WordMatcher not_word) {
  return two(box(std::move(a)), not_word_step(std::move(not_word)));
}
std::vector<ExprBox> pair_of_first_match_derived(FirstAlternative a, WordOrDerived b) {
  return two(box(std::move(a)), derived_forms_step(b));
}
std::vector<ExprBox> pair_of_derived(WordOrDerived a, WordOrDerived b) {
  return two(derived_forms_step(a), derived_forms_step(b));
}
std::vector<ExprBox> pair_of_word_set_seq(WordGroup a, ExprSequence b) {
  return two(word_set_step(std::move(a)), box(std::move(b)));
}
std::vector<ExprBox> pair_of_upos_word_set(UposSet a, WordGroup b) {
  return two(upos_set_step(std::move(a)), word_set_step(std::move(b)));
}

// Compares the token's characters with five fixed words. Unlike the word steps, it does not check
// that the token is a Word.
bool word_in_fixed_list(const Token& token, CharSlice source) {
  return chars_match_any_str(span_content(token, source), {"known", "named", "called", "termed", "titled"});
}

}  // namespace torvel
