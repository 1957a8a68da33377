/*
 * Checks the literal-word tests one token at a time. Each case builds a document from a short
 * text, with an optional lexicon, and tests its first token. The cases cover the case modes, word
 * groups, derived forms, tag sets, span bounds and strategy names.
 */
#include "torvel-core/expr/word_matcher.hpp"

#include <gtest/gtest.h>

#include "torvel-core/document.hpp"
#include "torvel-core/linting/testing/rule_harness.hpp"
#include "torvel-core/spell/word_map.hpp"

namespace torvel {
namespace {

// The first token of the text.
struct One {
  // The document is kept as a member because token() and chars() both read from it.
  explicit One(std::string_view text, const testing::Lexicon& lexicon = {})
      : doc(testing::test_document(text, lexicon)) {}
  const Token& token() const { return doc.tokens.at(0); }
  Document doc;
};

TEST(WordMatcher, CaseModes) {
  struct Case {
    std::string_view word;
    WordCaseMode mode;
    std::string_view text;
    bool want;
  };
  using enum WordCaseMode;
  // "é" against "É" fails because only ASCII is folded. "straße" against "STRASSE" fails on length
  // first. A single letter such as "A" is always uniform.
  const Case cases[] = {
      {"the", AnyCase, "The", true},     {"the", AnyCase, "THE", true},   {"the", AnyCase, "then", false},
      {"The", ExactCase, "The", true},   {"The", ExactCase, "the", false}, {"us", ExactCase, "us", true},
      {"us", ExactCase, "Us", false},    {"fav", UniformCase, "fav", true}, {"fav", UniformCase, "Fav", true},
      {"fav", UniformCase, "FAV", true}, {"fav", UniformCase, "fAV", false}, {"fav", UniformCase, "FaV", false},
      {"fav", UniformCase, "FAv", false}, {"us", UniformCase, "uS", false}, {"a", UniformCase, "A", true},
      {"é", AnyCase, "É", false},        {"straße", AnyCase, "STRASSE", false},
      // Only word tokens match.
      {"3", AnyCase, "3", false},        {",", AnyCase, ",", false},
  };
  for (const Case& c : cases) {
    One one(c.text);
    EXPECT_EQ(word_matches(WordMatcher::of(c.word, c.mode), one.token(), one.doc.chars()), c.want)
        << c.word << " / " << c.text << " mode " << int(c.mode);
  }
}

// "US" equals the held "Us" up to ASCII case, so it is dropped and the group keeps two words.
TEST(WordGroup, AddsEachWordOnceInFirstOrder) {
  const WordGroup group = word_set_from_words({"Us", "US", "them"});
  ASSERT_EQ(group.size(), 2u);
  EXPECT_EQ(group.words()[0].to_utf8(), "Us");
  EXPECT_EQ(group.words()[1].to_utf8(), "them");
  EXPECT_TRUE(group.contains("THEM"));
}

TEST(WordGroup, MatchesWordTokensUpToAsciiCase) {
  struct Case {
    std::string_view text;
    bool want;
  };
  // "CAFé" matches "café" because only its ASCII letters differ; "CAFÉ" also differs in É, which
  // is not folded.
  const WordGroup group{"us", "café", "a", "an"};
  const Case cases[] = {{"us", true},    {"Us", true},   {"uS", true},    {"US", true}, {"CAFé", true},
                        {"CAFÉ", false}, {"An", true},   {"AN", true},    {"use", false}, {"1", false},
                        {".", false}};
  for (const Case& c : cases) {
    One one(c.text);
    EXPECT_EQ(word_set_matches(group, one.token(), one.doc.chars()), c.want) << c.text;
  }
  One word("us");
  EXPECT_FALSE(word_set_matches(WordGroup{}, word.token(), word.doc.chars()));
}

// "clicked" matches because its metadata lists "click" in derived_from. "clicks" has metadata
// without that link, so it fails, and "clack" is unrelated.
TEST(WordOrDerived, MatchesTheWordAndWhatDerivesFromIt) {
  const WordOrDerived target = WordOrDerived::of("click");
  DictWordMetadata derived;
  derived.derived_from.insert(canonical_word_id(U"click"));
  const testing::Lexicon lexicon{{"clicked", derived}, {"clicks", DictWordMetadata{}}};
  struct Case {
    std::string_view text;
    bool want;
  };
  const Case cases[] = {{"click", true}, {"CLICK", true}, {"clicked", true}, {"clicks", false}, {"clack", false}};
  for (const Case& c : cases) {
    One one(c.text, lexicon);
    EXPECT_EQ(word_or_derived_matches(target, one.token(), one.doc.chars()), c.want) << c.text;
  }
}

// "cat" has noun metadata but no tag, and "bird" is not in the lexicon, so neither matches.
TEST(UposSet, NeedsATaggedWordWithMetadata) {
  const UposSet set{UPOS::NOUN, UPOS::PROPN};
  testing::Lexicon lexicon;
  lexicon.tag("dog", UPOS::NOUN).tag("run", UPOS::VERB).add("cat", testing::noun());
  EXPECT_TRUE(set.matches(One("dog", lexicon).token()));
  EXPECT_FALSE(set.matches(One("run", lexicon).token()));
  EXPECT_FALSE(set.matches(One("cat", lexicon).token()));
  EXPECT_FALSE(set.matches(One("bird", lexicon).token()));
}

// The (9, 9) range lies past the end of "abc" yet returns empty. The (2, 4) range overruns by one
// and stops the program with the message shown.
TEST(SpanContent, EmptyRangesNeverFail) {
  const std::u32string source = U"abc";
  EXPECT_EQ(span_content_chars(1, 3, source), U"bc");
  EXPECT_EQ(span_content_chars(9, 9, source), U"");
  EXPECT_DEATH(span_content_chars(2, 4, source), "Failed to get content for span.");
}

// Names are case-sensitive.
TEST(ReplacementStrategy, NamesAreExact) {
  EXPECT_EQ(strategy_from_name("MatchCase"), ReplacementStrategy::MatchCase);
  EXPECT_EQ(strategy_from_name("Exact"), ReplacementStrategy::Exact);
  EXPECT_EQ(strategy_from_name("exact"), std::nullopt);
}

}  // namespace
}  // namespace torvel
