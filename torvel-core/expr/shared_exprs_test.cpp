/*
 * Tests the shared patterns by matching each one at position 0 of a small test document and
 * comparing the matched text, or nullopt, with the expected result. Also checks the shared word
 * sets' sizes, membership and identity.
 */
#include "torvel-core/expr/shared_exprs.hpp"

#include <gtest/gtest.h>

#include "torvel-core/linting/testing/rule_harness.hpp"

namespace torvel {
namespace {

using namespace torvel::testing;

TEST(SharedExprs, SpelledNumber) {
  struct Case {
    std::string_view text;
    std::optional<std::string> want;
  };
  // "twenty - one" stops at "twenty" because the separator must be either a hyphen or a whitespace
  // run, not both. "42" fails because numerals are not spelled numbers.
  const Case cases[] = {
      {"Twenty-One", "Twenty-One"},  {"twenty one", "twenty one"}, {"twenty - one", "twenty"},
      {"zero", "zero"},              {"nineteen", "nineteen"},     {"hundred", std::nullopt},
      {"ten-one", "ten"},            {"42", std::nullopt},
  };
  const SpelledNumber number;
  for (const Case& c : cases) EXPECT_EQ(match_at(number, test_document(c.text), 0), c.want) << c.text;
}

TEST(SharedExprs, DurationPhrase) {
  struct Case {
    std::string_view text;
    std::optional<std::string> want;
  };
  // "several" is registered as a quantifier so the quantifier alternative has a word to match.
  const Lexicon lexicon{{"several", determiner({.is_quantifier = true})}};
  // "a day or two" shows the match ends at the unit. "a decade" fails because "decade" is not a
  // listed unit. "a few\ndays" shows that newlines count as whitespace.
  const Case cases[] = {
      {"a couple of days", "a couple of days"},
      {"a couple days", "a couple days"},
      {"a few weeks", "a few weeks"},
      {"few weeks", "few weeks"},
      {"twenty-one years", "twenty-one years"},
      {"3 hours", "3 hours"},
      {"an hour", "an hour"},
      {"several minutes", "several minutes"},
      {"a day or two", "a day"},
      {"one seconds", "one seconds"},
      {"days", std::nullopt},
      {"a couple of friends", std::nullopt},
      {"a few\ndays", "a few\ndays"},
      {"a decade", std::nullopt},
  };
  const DurationPhrase duration;
  for (const Case& c : cases) {
    EXPECT_EQ(match_at(duration, test_document(c.text, lexicon), 0), c.want) << c.text;
  }
}

TEST(SharedExprs, ReflexivePronoun) {
  const Lexicon lexicon{{"themselves", pronoun({.is_reflexive = true})}};
  const ReflexivePronoun standard(false);
  const ReflexivePronoun nonstandard(true);
  EXPECT_EQ(match_at(standard, test_document("themselves", lexicon), 0), "themselves");
  EXPECT_EQ(match_at(standard, test_document("theirselves", lexicon), 0), std::nullopt);
  EXPECT_EQ(match_at(nonstandard, test_document("Theirselves", lexicon), 0), "Theirselves");
}

TEST(SharedExprs, OneStepSequencesEndAtTheEnd) {
  const Document doc = test_document("a");
  // The one-token document has no token at position 1, so a one-step sequence fails there.
  EXPECT_FALSE(any_token_seq().run(1, doc.tokens, doc.chars()));
  EXPECT_TRUE(any_word_seq().run(0, doc.tokens, doc.chars()));
}

TEST(SharedExprs, ModalVerbSets) {
  for (const WordGroup* set : {&modal_verb_set(), &modal_verb_set_b()}) {
    // 43 = 14 base forms + 14 with "n't" + 14 with "nt" + "cannot". Lookups ignore case, as
    // "Cannot" and "SHOULDN'T" show.
    EXPECT_EQ(set->size(), 43u);
    EXPECT_TRUE(set->contains("Cannot"));
    EXPECT_TRUE(set->contains("SHOULDN'T"));
    EXPECT_TRUE(set->contains("mustnt"));
    EXPECT_TRUE(set->contains("won'tnt"));
    // Only the ASCII apostrophe is listed, so the curly-apostrophe form is absent.
    EXPECT_FALSE(set->contains("can’t"));
  }
  EXPECT_EQ(adjectives_taking_to().size(), 22u);
  EXPECT_EQ(&shared_word_set(), &adjectives_taking_to());
}

TEST(SharedExprs, TokenTextsJoin) {
  const Document doc = test_document("a b c");
  const std::span<const Token> tokens(doc.tokens);
  EXPECT_EQ(token_texts_join(tokens.subspan(2, 1), std::nullopt, doc.chars()), "b");
  // The tokens are "a", space, "b", space, "c". "b" sits at index 2, the before context covers
  // indexes 0–1, and the after context runs from index 3 on.
  EXPECT_EQ(token_texts_join(tokens.subspan(2, 1), std::pair{tokens.subspan(0, 2), tokens.subspan(3)}, doc.chars()),
            "\x1b[2ma \x1b[0mb\x1b[2m c\x1b[0m");
}

}  // namespace
}  // namespace torvel
