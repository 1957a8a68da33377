/*
 * Tests the fixed-phrase builder, MergeableWords and TimeUnit against short documents. A Merge
 * fixture supplies a small lexicon and a predicate that accepts a join only when the closed
 * spelling is known and the open one is not.
 */
#include "torvel-core/expr/fixed_phrase.hpp"

#include <gtest/gtest.h>

#include "torvel-core/linting/testing/rule_harness.hpp"

namespace torvel {
namespace {

using namespace torvel::testing;

TEST(FixedPhrase, ComparesWordsAndSpacingLoosely) {
  struct Case {
    std::string_view text;
    std::optional<std::string> want;
  };
  // The phrase has five tokens, so every case is matched step by step against its first five
  // tokens.
  const ExprSequence phrase = fixed_phrase_from_str("in 3 days");
  const Case cases[] = {
      {"in 10 days", "in 10 days"},
      {"In  3   Days", "In  3   Days"},
      {"in three days", std::nullopt},
      {"in 3 day", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(match_at(phrase, test_document(c.text), 0), c.want) << c.text;
}

TEST(FixedPhrase, ParagraphBreakBecomesWhitespace) {
  const ExprSequence phrase = fixed_phrase_from_str("a\n\nb");
  // The phrase's paragraph break became a whitespace-run step, which accepts "  \n " but not the
  // text's own paragraph break.
  EXPECT_EQ(match_at(phrase, test_document("a  \n b"), 0), "a  \n b");
  EXPECT_EQ(match_at(phrase, test_document("a\n\nb"), 0), std::nullopt);
}

TEST(FixedPhrase, QuotesCarryThePhrasesTwins) {
  const ExprSequence phrase = fixed_phrase_from_str("\"a\"");
  EXPECT_EQ(match_at(phrase, test_document("\"a\""), 0), "\"a\"");
  EXPECT_EQ(match_at(phrase, test_document("x \"a\""), 2), std::nullopt);
}

TEST(FixedPhrase, KindsAPhraseCannotHoldStopTheProgram) {
  // A single newline and an e-mail address tokenize to kinds the builder has no step for, so
  // fixed_phrase_new calls fatal.
  EXPECT_DEATH(fixed_phrase_from_str("a\nb"), "Fell out of expected document formats\\.");
  EXPECT_DEATH(fixed_phrase_from_str("see me@example.com"), "Fell out of expected document formats\\.");
}

// A dictionary that knows "notebook" and the open compound "word note".
struct Merge : ::testing::Test {
  Lexicon lexicon{{"notebook", noun()}, {"word note", noun()}, {"note", noun()}, {"book", noun()}};
  // Accepts a join only when the closed form is known and the open form is unknown.
  MergeableWords words{[](const DictWordMetadata* closed, const DictWordMetadata* open) {
                         return closed != nullptr && open == nullptr;
                       },
                       lexicon.dictionary()};
};

TEST_F(Merge, JoinsWordsTheDictionaryKnowsAsOne) {
  struct Case {
    std::string_view text;
    std::size_t cursor;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {"note book", 0, "note book"},
      {"note-book", 0, "note-book"},
      {"note \n book", 0, std::nullopt},  // a separator of three tokens
      {"book note", 0, std::nullopt},
      {"word note book", 2, std::nullopt},
      {"a note book", 2, "note book"},
  };
  for (const Case& c : cases) EXPECT_EQ(match_at(words, test_document(c.text), c.cursor), c.want) << c.text;
}

TEST_F(Merge, CheckKeepsTheTextsLetters) {
  const Document doc = test_document("Note book");
  // tokens[1] is the separating space, so tokens[0] and tokens[2] are the two words.
  const auto closed = mergeable_words_check(words, doc.tokens[0], doc.tokens[2], doc.chars());
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->to_utf8(), "Notebook");
  const Document other = test_document("book note");
  EXPECT_FALSE(mergeable_words_check(words, other.tokens[0], other.tokens[2], other.chars()));
}

TEST(TimeUnit, FormsByFlag) {
  struct Case {
    std::string_view text;
    bool all, plural;
  };
  const Case cases[] = {
      {"Days", true, true},      {"decade's", true, false}, {"ms", true, false},
      {"weekends", true, true},  {"weekend", true, false},  {"day’s", false, false},
      {"daily", false, false},   {"3", false, false},
  };
  const TimeUnit all(false);
  const TimeUnit plural(true);
  for (const Case& c : cases) {
    const Document doc = test_document(c.text);
    EXPECT_EQ(all.run(0, doc.tokens, doc.chars()).has_value(), c.all) << c.text;
    EXPECT_EQ(plural.run(0, doc.tokens, doc.chars()).has_value(), c.plural) << c.text;
    // A cursor equal to the token count always gives no match.
    EXPECT_FALSE(all.run(doc.tokens.size(), doc.tokens, doc.chars()));
  }
  // An empty token list is rejected before any lookup.
  EXPECT_FALSE(all.run(0, {}, U""));
}

}  // namespace
}  // namespace torvel
