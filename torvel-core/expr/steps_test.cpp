/*
 * Checks the one-token steps, the zero-width chunk steps, the whitespace run and the combinators
 * against small tokenized texts. A shared lexicon gives one token of each word class a step can
 * tell apart, and one sample sentence holds them with unlisted words, numbers and punctuation.
 * Most tests run a step at every token index and compare the texts it matches, or its span, with
 * an expected value. Each step is also run once past the last token, where it must match nothing.
 */
#include "torvel-core/expr/steps.hpp"

#include <gtest/gtest.h>

#include "torvel-core/linting/testing/rule_harness.hpp"

namespace torvel {
namespace {

using namespace torvel::testing;

// One token of each kind a step tells apart.
const Lexicon& lexicon() {
  // The lexicon is built once on first call and then shared by every test that passes it to
  // test_document.
  static const Lexicon words = [] {
    Lexicon l{
        {"dogs", noun({.is_plural = true})},
        {"she", pronoun({.is_subject = true})},
        {"her", pronoun({.is_object = true}) | determiner({.is_possessive = true})},
        {"themselves", pronoun({.is_reflexive = true})},
        {"ran", verb_forms(verb_form::PAST | verb_form::PRETERITE)},
        {"run", verb_forms(verb_form::LEMMA)},
        {"running", verb_forms(verb_form::PROGRESSIVE)},
        {"is", verb({.is_auxiliary = true})},
        {"set", verb_forms(verb_form::PAST | verb_form::LEMMA)},
        {"big", adjective()},
        {"biggest", adjective({.degree = Degree::Superlative})},
        {"very", adverb({.is_degree = true})},
        {"each", determiner({.is_quantifier = true})},
        {"the", determiner()},
        {"of", preposition()},
    };
    // "go" gets only a part-of-speech tag, not verb metadata, so verb_step passes it by while
    // verb_tag_step and upos_set_step match it.
    l.tag("go", UPOS::VERB);
    return l;
  }();
  return words;
}

// Besides the lexicon words, the sample holds the unlisted "glorp", the numbers "3" and "2nd", and
// punctuation, with the final "." as its own token after "2nd".
constexpr std::string_view sample =
    "dogs glorp she her themselves ran run running is set big biggest very each the of go , ; - \" 3 2nd.";

// The texts of the tokens the step matches, in order.
std::string matched_tokens(const Expr& step, const Document& doc) {
  // Runs the step at every index up to and including tokens.size(). Each match must be exactly the
  // one token at its index. Matched whitespace tokens are left out of the result, and the other
  // matched texts are joined with single spaces, so a step that accepts everything still compares
  // against the visible words.
  std::string out;
  for (std::size_t i = 0; i <= doc.tokens.size(); ++i) {
    const auto m = step.run(i, doc.tokens, doc.chars());
    if (!m) continue;
    EXPECT_EQ(*m, (TokenSpan{i, i + 1})) << "at " << i;
    if (doc.tokens[i].is_whitespace()) continue;
    if (!out.empty()) out += ' ';
    out += span_content_string(doc.tokens[i].span, doc.chars());
  }
  return out;
}

// Some expectations show how the arguments are read. word_step("SHE") matches "she" because the
// default case mode ignores ASCII case. word_set_step leaves "3" out because it is not a word
// token. none_of word-or-punctuation leaves only the numbers. adverb_except({"very"}) matches
// nothing, because "very" is the sample's only adverb.
TEST(Steps, EachOneTokenStepOverRepresentativeTokens) {
  struct Case {
    const char* name;
    ExprBox step;
    std::string_view want;
  };
  Case cases[] = {
      {"any_word", any_word_step(),
       "dogs glorp she her themselves ran run running is set big biggest very each the of go"},
      {"unlisted_word", unlisted_word_step(), "glorp"},
      {"number", number_step(), "3 2nd"},
      {"plain_number", plain_number_step(), "3"},
      {"any_punctuation", any_punctuation_step(), ", ; - \" ."},
      {"period", period_step(), "."},
      {"comma", comma_step(), ","},
      {"semicolon", semicolon_step(), ";"},
      {"hyphen", hyphen_step(), "-"},
      {"quote", quote_step(), "\""},
      {"noun", noun_step(), "dogs"},
      {"plural_noun", plural_noun_step(), "dogs"},
      {"noun_or_unlisted", noun_or_unlisted_step(), "dogs glorp"},
      {"noun_or_pronoun", noun_or_pronoun_step(), "dogs she her themselves"},
      {"pronoun", pronoun_step(), "she her themselves"},
      {"subject_pronoun", subject_pronoun_step(), "she"},
      {"object_pronoun", object_pronoun_step(), "her"},
      {"reflexive_pronoun", reflexive_pronoun_step(), "themselves"},
      {"verb", verb_step(), "ran run running is set"},
      {"auxiliary_verb", auxiliary_verb_step(), "is"},
      {"base_verb", base_verb_step(), "run is set"},
      {"progressive_verb", progressive_verb_step(), "running"},
      {"past_verb", past_verb_step(), "ran"},
      {"not_verb", not_verb_step(),
       "dogs glorp she her themselves big biggest very each the of go"},
      {"adjective", adjective_step(), "big biggest"},
      {"base_adjective", base_adjective_step(), "big"},
      {"superlative", superlative_step(), "biggest"},
      {"adjective_or_adverb", adjective_or_adverb_step(), "big biggest very"},
      {"adverb", adverb_step(), "very"},
      {"degree_adverb", degree_adverb_step(), "very"},
      {"determiner", determiner_step(), "her each the"},
      {"quantifier", quantifier_step(), "each"},
      {"non_quantifier_determiner", non_quantifier_determiner_step(), "her the"},
      {"possessive_determiner", possessive_determiner_step(), "her"},
      {"preposition", preposition_step(), "of"},
      {"verb_tag", verb_tag_step(), "go"},
      {"word", word_step(WordMatcher::of("SHE")), "she"},
      {"word_set", word_set_step({"run", "Dogs", "3"}), "dogs run"},
      {"derived_forms", derived_forms_step(WordOrDerived::of("Glorp")), "glorp"},
      {"upos_set", upos_set_step({UPOS::VERB, UPOS::NOUN}), "go"},
      {"punctuation", punctuation_step(PunctuationKind::Semicolon), ";"},
      {"predicates", predicates_step({is_comma, is_adverb}), "very ,"},
      {"predicates_or_words", predicates_or_words_step({is_comma}, {"big", "BIG", ";"}), "big , ;"},
      {"word_string", word_string_step("dogs"), "dogs"},
      {"not_word", not_word_step(WordMatcher::of("dogs")),
       "glorp she her themselves ran run running is set big biggest very each the of go , ; - \" 3 2nd ."},
      {"not_word_set", not_word_set_step({"she", "her", "themselves", "ran", "run", "running", "is", "set",
                                          "big", "biggest", "very", "each", "the", "of", "go", "glorp"}),
       "dogs , ; - \" 3 2nd ."},
      {"not_upos", not_upos_step({UPOS::VERB}),
       "dogs glorp she her themselves ran run running is set big biggest very each the of , ; - \" 3 2nd ."},
      {"none_of", none_of_step([] {
         std::vector<ExprBox> v;
         v.push_back(any_word_step());
         v.push_back(any_punctuation_step());
         return v;
       }()),
       "3 2nd"},
      {"not_token", std::make_unique<NotToken>(any_word_step()), ", ; - \" 3 2nd ."},
      {"adjective_except_standard_only", adjective_except_standard_only_step(), "big biggest"},
      {"adverb_except", adverb_except_step({"very"}), ""},
  };
  // Every case runs over the same document, so the expected strings all follow the sample's token
  // order.
  const Document doc = test_document(sample, lexicon());
  for (Case& c : cases) {
    EXPECT_EQ(matched_tokens(*c.step, doc), c.want) << c.name;
    // Index tokens.size() is the position just after the last token; no step may match there.
    EXPECT_FALSE(c.step->run(doc.tokens.size(), doc.tokens, doc.chars())) << c.name << " at the end";
  }
}

// Tokens here are "AGO" at 0, "since" at 2 and "," at 4, with whitespace between them. The listed
// "ago" rejects "AGO", the listed "Since" does not reject "since", and the comma is accepted as a
// non-word.
TEST(Steps, NotWordsStepTakesLowerCaseWordsAndNonWords) {
  static constexpr std::string_view words[] = {"ago", "Since"};
  const ExprBox step = not_words_step(words);
  const Document doc = test_document("AGO since ,");
  EXPECT_FALSE(step->run(0, doc.tokens, doc.chars()));
  EXPECT_TRUE(step->run(2, doc.tokens, doc.chars()));  // a held capital never matches
  EXPECT_TRUE(step->run(4, doc.tokens, doc.chars()));
}

// With no parts, not_seq and first_match_list fail at a word, predicates_step fails with no
// predicate, and none_of succeeds because nothing rules the comma out.
TEST(Steps, NegationsOfEmptyPatterns) {
  const Document doc = test_document("a ,");
  EXPECT_FALSE(not_seq_step(ExprSequence{})->run(0, doc.tokens, doc.chars()));
  EXPECT_TRUE(none_of_step({})->run(2, doc.tokens, doc.chars()));
  EXPECT_FALSE(first_match_list({})->run(0, doc.tokens, doc.chars()));
  EXPECT_FALSE(predicates_step({})->run(0, doc.tokens, doc.chars()));
}

// Both steps match with an empty span, so only the positions are collected. Positions run to
// tokens.size(), so an end can sit after the last token; the 5 in the first case is that position
// for its five tokens.
TEST(Steps, ChunkStartAndEnd) {
  struct Case {
    std::string_view text;
    std::vector<std::size_t> start, end;
  };
  const Case cases[] = {
      {"\"word here.", {1}, {4, 5}},
      {"https://example.com/x word", {2}, {2, 3}},
      {", ;", {}, {2, 3}},
      {"one two  ", {0}, {2, 3, 4}},
      {"   ", {}, {}},
  };
  const ExprBox start = chunk_start_step();
  const ExprBox end = chunk_end_step();
  for (const Case& c : cases) {
    const Document doc = test_document(c.text);
    std::vector<std::size_t> starts, ends;
    for (std::size_t i = 0; i <= doc.tokens.size(); ++i) {
      if (auto m = start->run(i, doc.tokens, doc.chars())) {
        EXPECT_TRUE(m->empty());
        starts.push_back(i);
      }
      if (auto m = end->run(i, doc.tokens, doc.chars())) {
        EXPECT_TRUE(m->empty());
        ends.push_back(i);
      }
    }
    EXPECT_EQ(starts, c.start) << c.text;
    EXPECT_EQ(ends, c.end) << c.text;
  }
}

// In "a  \n b\n\nc" the run started at 1 ends before token 4, so the single newline inside it does
// not stop it. It fails on the word at 0 and on the paragraph break at 5.
TEST(Steps, WhitespaceRunStopsAtAParagraphBreak) {
  const ExprBox run = whitespace_run_step();
  const Document doc = test_document("a  \n b\n\nc");
  EXPECT_EQ(run->run(1, doc.tokens, doc.chars()), (TokenSpan{1, 4}));
  EXPECT_FALSE(run->run(0, doc.tokens, doc.chars()));
  const auto& tokens = doc.tokens;
  ASSERT_TRUE(tokens[5].is<ParagraphBreak>());
  EXPECT_FALSE(run->run(5, tokens, doc.chars()));
}

// A determiner, adjective and noun, or a lone pronoun, form a phrase. A determiner and adjective
// with no noun, a verb, or an unlisted first word give no match.
TEST(Steps, SimpleNounPhrase) {
  struct Case {
    std::string_view text;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {"the big dogs ran", "the big dogs"},
      {"she ran", "she"},
      {"the big", std::nullopt},
      {"running", std::nullopt},
      {"glorp dogs", std::nullopt},
      {"the biggest ,", std::nullopt},
  };
  const ExprBox step = simple_noun_phrase_step();
  for (const Case& c : cases) {
    EXPECT_EQ(match_at(*step, test_document(c.text, lexicon()), 0), c.want) << c.text;
  }
}

// Tokens are quote, "a", quote, space, quote. The first quote is paired, so its twin is set. The
// step built from the bare Quote kind rejects it and matches only the lone quote at 4.
TEST(Steps, PunctuationStepComparesQuoteTwins) {
  const Document paired = test_document("\"a\" \"");
  const ExprBox unpaired = punctuation_step(PunctuationKind::Quote);
  ASSERT_TRUE(paired.tokens[0].as<Punctuation>()->twin.has_value());
  EXPECT_FALSE(unpaired->run(0, paired.tokens, paired.chars()));
  EXPECT_TRUE(unpaired->run(4, paired.tokens, paired.chars()));
}

// At "dogs" both parts match the same one-token span, which is kept. At "glorp" the word_step part
// fails, so the whole fails. An empty part list matches nothing.
TEST(Steps, SharedAllOfKeepsTheFirstOfEquallyLongSpans) {
  auto parts = std::make_shared<std::vector<ExprBox>>();
  parts->push_back(any_word_step());
  parts->push_back(word_step(WordMatcher::of("dogs")));
  const ExprBox all = shared_all_of(parts);
  const Document doc = test_document("dogs glorp", lexicon());
  EXPECT_EQ(all->run(0, doc.tokens, doc.chars()), (TokenSpan{0, 1}));
  EXPECT_FALSE(all->run(2, doc.tokens, doc.chars()));
  EXPECT_FALSE(shared_all_of(std::make_shared<std::vector<ExprBox>>())->run(0, doc.tokens, doc.chars()));
}

// Keys keep their case. The two pushes under "that" share one key holding two entries, and "That"
// is a second key whose empty sequence matches with an empty span. "that is" takes the longer
// three-token sequence, "that was" falls back to the one-word entry, and "THAT" finds no key at
// all.
TEST(Steps, WordDispatchMapKeysAreExact) {
  ExprMultimap map;
  ExprSequence that_is;
  that_is.then(word_step(WordMatcher::of("that"))).then(whitespace_run_step()).then(word_step(WordMatcher::of("is")));
  expr_multimap_push_seq(map, "that", std::move(that_is));
  ExprSequence that_alone;
  that_alone.then(any_word_step());
  expr_multimap_push(map, "that", std::make_shared<const ExprSequence>(std::move(that_alone)));
  expr_multimap_push_seq(map, "That", ExprSequence{});
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(map[U"that"].size(), 2u);
  const WordDispatchMap dispatch(std::move(map));
  EXPECT_EQ(match_at(dispatch, test_document("that is"), 0), "that is");
  EXPECT_EQ(match_at(dispatch, test_document("that was"), 0), "that");
  EXPECT_EQ(match_at(dispatch, test_document("That was"), 0), "");
  EXPECT_EQ(match_at(dispatch, test_document("THAT was"), 0), std::nullopt);
}

}  // namespace
}  // namespace torvel
