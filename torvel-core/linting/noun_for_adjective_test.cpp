#include "torvel-core/linting/noun_for_adjective.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "torvel-core/linting/testing/rule_harness.hpp"

namespace torvel {
namespace {

using namespace torvel::testing;

// Subject pronouns as the dictionary marks them; "it" is one too, so the
// pattern itself must turn it away.
const Lexicon& lexicon() {
  static const Lexicon words = [] {
    Lexicon l;
    for (std::string_view w : {"I", "we", "We", "you", "he", "He", "she", "they", "They", "it", "It"})
      l.add(w, pronoun({.is_subject = true}));
    l.add("them", pronoun({.is_object = true}));
    l.add("dog", noun());
    return l;
  }();
  return words;
}

LintView expected(std::string_view text, std::string_view adjective, std::string_view message) {
  return {std::string(text), std::string(message), {std::string(adjective)}, LintKind::Usage, 127};
}

constexpr std::string_view biased = "Use the adjective 'biased' instead of the noun 'bias'.";
constexpr std::string_view concerned = "Use the adjective 'concerned' instead of the noun 'concern'.";
constexpr std::string_view prejudiced = "Use the adjective 'prejudiced' instead of the noun 'prejudice'.";
constexpr std::string_view shocked = "Use the adjective 'shocked' instead of the noun 'shock'.";
constexpr std::string_view worried = "Use the adjective 'worried' instead of the verb 'worry'.";

struct Case {
  std::string_view rule;
  std::string_view text;
  std::vector<LintView> want;
};

void check(const Case& c) {
  LintGroup family = noun_for_adjective_new();
  EXPECT_EQ(run_rule(family, c.rule, test_document(c.text, lexicon())), c.want) << c.rule << ": " << c.text;
}

TEST(NounForAdjective, FlagsTheNounAfterASubjectAndBe) {
  using V = std::vector<LintView>;
  const Case cases[] = {
      {"BeBiased", "They are bias.", V{expected("bias", "biased", biased)}},
      {"BeWorried", "He's worry about it", V{expected("worry", "worried", worried)}},
      {"BeConcerned", "Theyre concern", V{expected("concern", "concerned", concerned)}},
      {"BeConcerned", "we are concern, and", V{expected("concern", "concerned", concerned)}},
      {"BePrejudiced", "I was\nprejudice", V{expected("prejudice", "prejudiced", prejudiced)}},
      {"BeShocked", "IM  shock", V{expected("shock", "shocked", shocked)}},
      // The replacement takes the case of the noun as written.
      {"BeShocked", "we were SHOCK", V{expected("SHOCK", "SHOCKED", shocked)}},
      {"BeWorried", "she is Worry", V{expected("Worry", "Worried", worried)}},
      // Across a chunk boundary the exception word is not seen.
      {"BeBiased", "they are bias. Free of charge", V{expected("bias", "biased", biased)}},
      {"BeWorried", "I am worry and you are worry",
       V{expected("worry", "worried", worried), expected("worry", "worried", worried)}},
  };
  for (const Case& c : cases) check(c);
}

TEST(NounForAdjective, LeavesNounsThatBelongThere) {
  const Case cases[] = {
      {"BeConcerned", "It is concern", {}},     // "it" may not start the match
      {"BeConcerned", "it's concern", {}},      // nor is its contraction listed
      {"BeBiased", "The dog is bias", {}},      // not a subject pronoun
      {"BeBiased", "them are bias", {}},        // an object pronoun
      {"BeBiased", "they are bias free", {}},   // exceptions
      {"BeBiased", "they are bias FIELD", {}},  // in any case
      {"BeShocked", "we were shock resistant", {}},
      {"BeWorried", "you are worry warts", {}},
      {"BeBiased", "they are bias-free", {}},  // a compound
      {"BeConcerned", "there we are concern", {}},
      {"BeConcerned", "THERE I'm concern", {}},
      {"BeConcerned", "they are concerns", {}},
      {"BeConcerned", "they areconcern", {}},
      {"BeConcerned", "they are, concern", {}},
  };
  for (const Case& c : cases) check(c);
}

TEST(NounForAdjective, ExceptionsAndThereOnlyCountWhereTheyStand) {
  using V = std::vector<LintView>;
  const Case cases[] = {
      // An exception word must follow straight after one whitespace token.
      {"BeBiased", "they are bias, free", V{expected("bias", "biased", biased)}},
      {"BeBiased", "they are bias freely", V{expected("bias", "biased", biased)}},
      // An exception of another member does not count.
      {"BeConcerned", "they are concern free", V{expected("concern", "concerned", concerned)}},
      // "there" in another chunk, or a longer word, is no guard.
      {"BeConcerned", "there. we are concern", V{expected("concern", "concerned", concerned)}},
      {"BeConcerned", "thereby we are concern", V{expected("concern", "concerned", concerned)}},
  };
  for (const Case& c : cases) check(c);
}

TEST(NounForAdjective, OneMemberBuiltAloneLintsTheWholeDocument) {
  const Document doc = test_document("we are worry. They are worry-free. They are worry", lexicon());
  NounForAdjective rule("worry", "worried", {}, worried);
  const std::vector<Lint> lints = rule.lint(doc);
  ASSERT_EQ(lints.size(), 2u);
  EXPECT_EQ(lints[0].span.start, 7u);
  EXPECT_EQ(lints[1].span.start, 44u);
  EXPECT_EQ(doc.get_span_content(lints[1].span), U"worry");
}

TEST(NounForAdjective, FamilyHoldsFiveDistinctRulesAllOn) {
  const LintGroup family = noun_for_adjective_new();
  EXPECT_EQ(family.linters().size(), 5u);
  EXPECT_TRUE(family.chunk_rules().empty());
  EXPECT_FALSE(family.duplicate_names().has_value());
  std::set<std::string_view> nouns;
  for (const auto& [name, rule] : family.linters()) {
    EXPECT_EQ(family.config().at(name), SwitchState::On) << name;
    EXPECT_EQ(rule->description(), noun_for_adjective_description) << name;
    const auto& member = dynamic_cast<const NounForAdjective&>(*rule);
    EXPECT_TRUE(nouns.insert(member.noun()).second) << name;
    std::string adjective(member.adjective());
    adjective[0] = static_cast<char>(adjective[0] - 'a' + 'A');
    EXPECT_EQ(name, "Be" + adjective);
    EXPECT_NE(member.message().find("'" + std::string(member.adjective()) + "'"), std::string_view::npos) << name;
    EXPECT_NE(member.message().find("'" + std::string(member.noun()) + "'."), std::string_view::npos) << name;
    // The following word is compared with its capitals lowered, so an
    // exception must be one lower-case word to ever match.
    for (std::string_view e : member.exceptions())
      EXPECT_TRUE(!e.empty() && std::ranges::all_of(e, [](char c) { return c >= 'a' && c <= 'z'; })) << e;
  }
}

}  // namespace
}  // namespace torvel
