/*
 * Tests the metadata predicates, the ordered difference count, the token-kind tests over a mixed
 * document, and the list search and text join.
 */
#include "torvel-core/expr/predicates.hpp"

#include <gtest/gtest.h>

#include "torvel-core/linting/testing/rule_harness.hpp"

namespace torvel {
namespace {

using namespace torvel::testing;

TEST(MetadataPredicates, AbsentAttributesCountAsNotTrue) {
  const DictWordMetadata unknown_plural = noun();
  EXPECT_FALSE(is_plural_noun(unknown_plural));
  EXPECT_TRUE(is_not_plural_noun(unknown_plural));
  const DictWordMetadata no_noun = verb();
  EXPECT_FALSE(is_plural_noun(no_noun));
  EXPECT_FALSE(is_not_plural_noun(no_noun));
  EXPECT_TRUE(is_not_mass_noun(noun({.is_mass = false})));
}

TEST(MetadataPredicates, TheOrderedListComparesTwoWords) {
  // No test in the list reads is_singular, so the two nouns do not differ.
  EXPECT_EQ(metadata_test_differences(noun({.is_singular = true}), noun({.is_singular = false})), 0u);
  // The noun part adds the part test and every negated noun test.
  EXPECT_EQ(metadata_test_differences(noun(), DictWordMetadata{}), 5u);
  EXPECT_EQ(metadata_test_differences(noun({.is_plural = true}), noun()), 2u);
  // The casts pick the metadata overloads, since is_noun is overloaded for token kinds too.
  EXPECT_EQ(metadata_tests.front(), static_cast<MetadataTest>(is_noun));
  EXPECT_EQ(metadata_tests.back(), static_cast<MetadataTest>(is_not_degree_adverb));
}

TEST(TokenPredicates, KindsAndVerbForms) {
  const Lexicon lexicon{{"go", verb()},
                        {"went", verb_forms(verb_form::PRETERITE)},
                        {"goes", verb(VerbData{.verb_form = VerbFormFlags{}})}};
  // The text holds one token of each kind under test, with a paragraph break before "y".
  const Document doc = test_document("go went goes 1990s 42 example.com https://a.example/x . ! ? … : ; \" ' ’ ‘ ′ x\n\ny",
                                     lexicon);
  std::vector<std::string> lemma, preterite, word_like, terminator, apostrophe;
  for (const Token& t : doc.tokens) {
    const std::string text = span_content_string(t.span, doc.chars());
    if (is_verb_lemma(t.kind)) lemma.push_back(text);
    if (is_verb_preterite_form(t.kind)) preterite.push_back(text);
    if (is_word_like(t.kind)) word_like.push_back(text);
    if (is_sentence_terminator(t.kind)) terminator.push_back(text);
    if (is_apostrophe(t.kind)) apostrophe.push_back(text);
  }
  using V = std::vector<std::string>;
  // "goes" counts because its form flags are empty; "went" has only PRETERITE.
  EXPECT_EQ(lemma, (V{"go", "goes"}));
  EXPECT_EQ(preterite, (V{"went"}));
  // The URL is excluded, while the host name, decade, number and plain words are word-like.
  EXPECT_EQ(word_like, (V{"go", "went", "goes", "1990s", "42", "example.com", "x", "y"}));
  EXPECT_EQ(terminator, (V{".", "!", "?", "\n\n"}));
  // Only the straight and the right curly marks count as apostrophes.
  EXPECT_EQ(apostrophe, (V{"'", "’"}));
}

TEST(TextFunctions, FindAndJoin) {
  static constexpr std::string_view list[] = {"the", "an"};
  static constexpr std::string_view capital[] = {"The"};
  // Only the input's letters are lowered, so "The" finds "the".
  EXPECT_EQ(str_list_find_chars(list, U"The"), "the");
  EXPECT_EQ(str_list_find_chars(capital, U"The"), std::nullopt);
  EXPECT_EQ(str_list_find_chars(list, U"a"), std::nullopt);
  Document doc = test_document("a b");
  // The middle token is the space, so only "a" and "b" remain in the join.
  doc.tokens[1].kind = Unlintable{};
  EXPECT_EQ(token_text_pieces(doc.tokens, doc.chars()), "ab");
}

}  // namespace
}  // namespace torvel
