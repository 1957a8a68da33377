/*
 * Checks the pattern builders by running what they build on small test documents. Most cases match
 * at the first token and compare the matched text. The negation and end-of-tokens cases call run
 * directly to see exact spans, including a cursor at the token count. Case tables hold several
 * inputs against one pair of patterns, with one expected result per pattern.
 */
#include "torvel-core/expr/builders.hpp"

#include <gtest/gtest.h>

#include "torvel-core/linting/testing/rule_harness.hpp"

namespace torvel {
namespace {

using namespace torvel::testing;

// Builds a document from the text, tagged by the lexicon (empty by default), runs the pattern at
// token 0 and gives what match_at reports: the matched text, or nothing when the pattern fails
// there.
std::optional<std::string> at0(const Expr& e, std::string_view text, const Lexicon& lexicon = {}) {
  return match_at(e, test_document(text, lexicon), 0);
}

TEST(Builders, WordStrPutsWhitespaceRunsBetweenWords) {
  ExprSequence empty;
  EXPECT_TRUE(append_word_str(empty, {}).steps.empty());
  ExprSequence one;
  EXPECT_EQ(append_word_str(one, {"as"}).steps.size(), 1u);
  ExprSequence three;
  // Three words get two whitespace runs between them, so 3 + 2 = 5 steps.
  EXPECT_EQ(append_word_str(three, {"as", "well", "as"}).steps.size(), 5u);

  ExprSequence each_other;
  append_word_str(each_other, {"each", "other"});
  EXPECT_EQ(at0(each_other, "Each other"), "Each other");
  EXPECT_EQ(at0(each_other, "EACH   OTHER"), "EACH   OTHER");
  // A hyphen is not a whitespace run, so the joined form fails.
  EXPECT_EQ(at0(each_other, "each-other"), std::nullopt);
}

TEST(Builders, OptionalPieces) {
  struct Case {
    std::string_view text;
    std::optional<std::string> either, comma;
  };
  ExprSequence either;
  append_word_str(either, {"well"});
  append_either(either);
  append_word_str(either, {"known"});
  ExprSequence comma;
  append_word_str(comma, {"well"});
  append_optional_comma(comma);
  append_optional_whitespace(comma);
  append_word_str(comma, {"known"});
  // Each row holds the input, then the expected match of the either pattern and of the comma
  // pattern. A comma is neither a whitespace run nor a hyphen. "wellknown" is one word, so "well"
  // matches in neither pattern.
  const Case cases[] = {
      {"well known", "well known", "well known"},
      {"well-known", "well-known", std::nullopt},
      {"well, known", std::nullopt, "well, known"},
      {"wellknown", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(at0(either, c.text), c.either) << c.text;
    EXPECT_EQ(at0(comma, c.text), c.comma) << c.text;
  }
}

TEST(Builders, OneOrMoreLeavesTrailingWhitespaceOut) {
  ExprSequence x;
  append_word_str(x, {"very"});
  ExprSequence seq;
  append_one_or_more_seq(seq, std::move(x));
  // The repetition ends where "good" fails to be "very", and the whitespace before "good" stays
  // out of the match.
  EXPECT_EQ(at0(seq, "very very  very good"), "very very  very");
  EXPECT_EQ(at0(seq, "good"), std::nullopt);
}

TEST(Builders, NegationsMatchNonWordsButNotTheEnd) {
  std::vector<ExprSequence> negations(5);
  append_not_word(negations[0], WordMatcher::of("x"));
  append_not_word_set(negations[1], {"x"});
  append_not_upos(negations[2], {UPOS::NOUN});
  ExprSequence x;
  append_word_str(x, {"x"});
  append_not_seq(negations[3], std::move(x));
  std::vector<ExprBox> none;
  none.push_back(word_step(WordMatcher::of("x")));
  append_not_any_of(negations[4], std::move(none));
  // "x" is a tagged noun, so every negation rejects it.
  const Document doc = test_document(", x", Lexicon().tag("x", UPOS::NOUN));
  for (const ExprSequence& n : negations) {
    // Index 0 is the comma and index 1 the whitespace, and neither is "x", so each negation takes
    // one token there. Index 2 holds the tagged noun "x", and index 3 is the end of the tokens.
    EXPECT_EQ(n.run(0, doc.tokens, doc.chars()), (TokenSpan{0, 1}));
    EXPECT_EQ(n.run(1, doc.tokens, doc.chars()), (TokenSpan{1, 2}));
    EXPECT_FALSE(n.run(2, doc.tokens, doc.chars()));
    EXPECT_FALSE(n.run(3, doc.tokens, doc.chars()));
  }
}

TEST(Builders, OptionalAnyTokenAtTheEndIsEmpty) {
  ExprSequence seq;
  append_optional_any_token(seq);
  const Document doc = test_document("a");
  // Cursor 1 is the token count of "a", and there the optional part gives the empty span.
  EXPECT_EQ(seq.run(1, doc.tokens, doc.chars()), (TokenSpan{1, 1}));
}

TEST(Builders, WordStringStepLowersOnlyTheToken) {
  ExprSequence ok;
  append_word_string_step(ok, "OK");
  ExprSequence lower;
  append_word_string_step(lower, "ok");
  // Only the token is lowered, so a pattern text with capitals can never match.
  EXPECT_EQ(at0(ok, "OK"), std::nullopt);
  EXPECT_EQ(at0(lower, "OK"), "OK");
}

TEST(Builders, AdjectiveExceptStandardOnly) {
  const Lexicon lexicon{{"Standard", adjective()}, {"fine", adjective()}, {"set", adjective() | verb()}};
  ExprSequence seq;
  append_adjective_except_standard_only(seq);
  // "Standard" is rejected despite its capital, and "set" is rejected because it is also tagged a
  // verb; a plain adjective passes.
  EXPECT_EQ(at0(seq, "Standard", lexicon), std::nullopt);
  EXPECT_EQ(at0(seq, "set", lexicon), std::nullopt);
  EXPECT_EQ(at0(seq, "fine", lexicon), "fine");
}

TEST(Builders, WordSetsFirstMatchInListOrder) {
  ExprSequence seq;
  std::vector<WordGroup> groups;
  groups.push_back({"a"});
  groups.push_back({"b", "c"});
  append_first_match_of_word_sets(seq, std::move(groups));
  // "C" falls in the second group regardless of case; "d" is in no group.
  EXPECT_EQ(at0(seq, "C"), "C");
  EXPECT_EQ(at0(seq, "d"), std::nullopt);
}

TEST(Builders, PairsFeedCombinators) {
  ExprSequence word;
  append_word_str(word, {"dogs"});
  const AllOf all(pair_of_seq_not_word(std::move(word), WordMatcher::of("cats")));
  // Both parts match "dogs", since it is not "cats", so AllOf gives the one-token span.
  EXPECT_EQ(at0(all, "dogs"), "dogs");
  const FirstAlternative first(pair_of_derived(WordOrDerived::of("cat"), WordOrDerived::of("dog")));
  EXPECT_EQ(at0(first, "Dog"), "Dog");
}

TEST(Builders, WordInFixedList) {
  struct Case {
    std::string_view text;
    bool want;
  };
  const Case cases[] = {{"Known", true}, {"TITLED", true}, {"called", true},
                        {"knowns", false}, {"name", false}, {"call", false}};
  for (const Case& c : cases) {
    const Document doc = test_document(c.text);
    EXPECT_EQ(word_in_fixed_list(doc.tokens[0], doc.chars()), c.want) << c.text;
  }
}

}  // namespace
}  // namespace torvel
