/*
 * Tests reading the proper-noun table: which entry shapes are accepted, which broken entries are
 * refused, and how phrase expressions are generated and matched. It also checks the embedded
 * table's shape and counts. The ProperNouns family is exercised for which capitalisations are
 * flagged, phrases shared by two groups, repeated group names, and phrases that do not begin with
 * a word.
 */
#include "torvel-core/linting/proper_nouns.hpp"

#include <gtest/gtest.h>

#include <set>

#include "torvel-core/linting/curated_group.hpp"
#include "torvel-core/linting/testing/rule_harness.hpp"

namespace torvel {
namespace {

using namespace torvel::testing;

TEST(ProperNounTable, ReadsGroupsAndRefusesBrokenEntries) {
  // Group A shows an object entry whose extra field is ignored. Group B shows the two-element
  // array form, canonical first and description second.
  const auto ok = read_proper_noun_table(
      R"({"A": {"canonical": ["New York", "Big Sur"], "description": "d", "extra": 1}, "B": [["X Y"], "e"]})");
  ASSERT_TRUE(ok.has_value()) << ok.error();
  ASSERT_EQ(ok->size(), 2u);
  EXPECT_EQ((*ok)[0].name, "A");
  EXPECT_EQ((*ok)[0].entry.canonical, (std::vector<std::string>{"New York", "Big Sur"}));
  EXPECT_EQ((*ok)[1].entry.description, "e");

  // Refused in turn: a top-level array, a missing description, a missing canonical, a repeated
  // canonical, a canonical that is not an array, a non-string phrase, a null description, and
  // truncated JSON.
  const char* broken[] = {
      R"([])",
      R"({"A": {"canonical": ["x"]}})",
      R"({"A": {"description": "d"}})",
      R"({"A": {"canonical": ["x"], "canonical": ["y"], "description": "d"}})",
      R"({"A": {"canonical": "x", "description": "d"}})",
      R"({"A": {"canonical": [1], "description": "d"}})",
      R"({"A": {"canonical": ["x"], "description": null}})",
      R"({"A": )",
  };
  for (const char* text : broken) EXPECT_FALSE(read_proper_noun_table(text).has_value()) << text;
}

TEST(ProperNounTable, OneExpressionPerPhraseMatchingInAnyCase) {
  // Group B has no phrases and adds no expression, so three phrases give three expressions in
  // group order.
  const auto groups = read_proper_noun_table(R"({"A": {"canonical": ["New York", "Guinea-Bissau"], "description": "d"},
                                                 "B": {"canonical": [], "description": "d"},
                                                 "C": {"canonical": ["São Tomé"], "description": "d"}})");
  ASSERT_TRUE(groups.has_value());
  ProperNounPhraseExprs walk(*groups);
  std::vector<ExprBox> exprs;
  while (auto e = spell_check_phrase_exprs_next(walk)) exprs.push_back(std::move(*e));
  ASSERT_EQ(exprs.size(), 3u);
  // Once exhausted, the walk keeps returning nothing.
  EXPECT_FALSE(walk.next().has_value());
  // "New York" lexes to word, whitespace and word, giving three steps.
  EXPECT_EQ(dynamic_cast<const ExprSequence&>(*exprs[0]).steps.size(), 3u);  // word, whitespace, word
  EXPECT_EQ(match_at(*exprs[0], test_document("NEW york"), 0), "NEW york");
  EXPECT_EQ(match_at(*exprs[1], test_document("guinea-bissau"), 0), "guinea-bissau");
  EXPECT_EQ(match_at(*exprs[2], test_document("São Tomé"), 0), "São Tomé");
  // Words must match whole, so "Yorker" does not match "York".
  EXPECT_EQ(match_at(*exprs[0], test_document("New Yorker"), 0), std::nullopt);
}

// Our table: every group is a curated rule name, phrases are tidy, and
// every phrase becomes one expression.
TEST(ProperNounTable, EmbeddedTableIsWellFormed) {
  const auto groups = read_proper_noun_table(proper_noun_table_text());
  ASSERT_TRUE(groups.has_value()) << groups.error();
  std::set<std::string> names;
  std::size_t phrases = 0;
  const std::string_view settings = curated_settings_text();
  for (const ProperNounGroup& g : *groups) {
    EXPECT_TRUE(names.insert(g.name).second) << g.name;
    // A plain substring search for the group's name entry in the curated settings text.
    EXPECT_NE(settings.find("\"name\": \"" + g.name + "\""), std::string_view::npos) << g.name;
    EXPECT_FALSE(g.entry.description.empty()) << g.name;
    EXPECT_FALSE(g.entry.canonical.empty()) << g.name;
    for (const std::string& p : g.entry.canonical) {
      ++phrases;
      // A tidy phrase is non-empty, with no leading or trailing space and no double space,
      // matching the single-spaced form the header requires.
      EXPECT_TRUE(!p.empty() && p.front() != ' ' && p.back() != ' ' && p.find("  ") == std::string::npos) << p;
    }
  }
  // The embedded table holds 22 groups, and the family test expects the same count of rules.
  EXPECT_EQ(names.size(), 22u);
  EXPECT_EQ(spell_check_proper_noun_exprs().size(), phrases);
  const auto indexed = spell_check_indexed_phrases();
  EXPECT_EQ(indexed.size(), phrases);
  // Folding an already-folded key leaves it unchanged, so every stored first word is in folded
  // form.
  for (const IndexedPhrase& p : indexed) EXPECT_EQ(p.first_word, phrase_index_key(p.first_word));
  EXPECT_EQ(phrase_index_key(U"SãO Tomé"), U"são tomé");  // only A-Z fold, as the matchers compare
}

}  // namespace
}  // namespace torvel

namespace torvel {
namespace {

using namespace torvel::testing;

TEST(ProperNouns, FlagsAnotherCapitalisationOfAListedPhrase) {
  LintGroup family = proper_nouns_new();
  const std::string places =
      "Ensure proper capitalization of notable places that are significant regional centers, travel "
      "destinations, or have international importance.";
  const std::string united =
      "When referring to national or international organizations, make sure to treat them as a proper noun.";
  using V = std::vector<LintView>;
  struct Case {
    std::string_view rule;
    std::string_view text;
    V want;
  };
  const Case cases[] = {
      {"UnitedOrganizations", "the united states",
       V{{"united states", united, {"United States"}, LintKind::Capitalization, 31}}},
      {"UnitedOrganizations", "the United States", V{}},
      {"NotablePlaces", "NEW YORK", V{{"NEW YORK", places, {"New York"}, LintKind::Capitalization, 31}}},
      {"NotablePlaces", "New york", V{{"New york", places, {"New York"}, LintKind::Capitalization, 31}}},
      // "New York" stands before "New York City", so it is the phrase compared.
      {"NotablePlaces", "new york city", V{{"new york", places, {"New York"}, LintKind::Capitalization, 31}}},
      {"NotablePlaces", "New York City", V{}},
      {"NotablePlaces", "a new yorker", V{}},
  };
  for (const Case& c : cases) EXPECT_EQ(run_rule(family, c.rule, test_document(c.text)), c.want) << c.text;
}

// Each group's rule runs on its own, so a phrase listed in two groups is flagged by both with the
// same suggestion and each group's message.
TEST(ProperNouns, APhraseInTwoGroupsIsFlaggedByBoth) {
  LintGroup family = proper_nouns_new();
  const Document doc = test_document("george town");
  const auto malaysia = run_rule(family, "Malaysia", doc);
  const auto capitals = run_rule(family, "NationalCapitals", doc);
  ASSERT_EQ(malaysia.size(), 1u);
  ASSERT_EQ(capitals.size(), 1u);
  EXPECT_EQ(malaysia[0].suggestions, capitals[0].suggestions);
  EXPECT_NE(malaysia[0].message, capitals[0].message);
}

TEST(ProperNouns, FamilyHoldsEveryGroupSwitchedOnAndRecordsRepeats) {
  const LintGroup family = proper_nouns_new();
  // One chunk rule per group, each switched on, with no repeated names in the embedded table.
  EXPECT_EQ(family.chunk_rules().size(), 22u);
  for (const auto& [name, rule] : family.chunk_rules()) EXPECT_EQ(family.config().at(name), SwitchState::On) << name;
  EXPECT_FALSE(family.duplicate_names().has_value());

  // Both "A" groups are read. The family records "A" as a duplicate, and the rule that answers to
  // "A" gives message "one".
  const auto groups = read_proper_noun_table(
      R"({"A": {"canonical": ["Big Sur"], "description": "one"}, "A": {"canonical": ["Ann Arbor"], "description": "two"}})");
  ASSERT_TRUE(groups.has_value());
  LintGroup repeated = proper_nouns_from(*groups);
  EXPECT_EQ(repeated.duplicate_names(), std::optional<std::vector<std::string>>(std::vector<std::string>{"A"}));
  EXPECT_EQ(run_rule(repeated, "A", test_document("big sur")).at(0).message, "one");
}

TEST(ProperNouns, APhraseNotBeginningWithAWordStillMatches) {
  // "3 Rivers" starts with a number, not a word, so the rule takes the linear path through every
  // phrase.
  const auto groups =
      read_proper_noun_table(R"({"A": {"canonical": ["3 Rivers", "Big Sur", "Big Sur Coast"], "description": "d"}})");
  ASSERT_TRUE(groups.has_value());
  LintGroup family = proper_nouns_from(*groups);
  using W = std::vector<std::string>;
  struct Case {
    std::string_view text;
    W want;
  };
  // "big sur coast" is offered "Big Sur", because that phrase is listed first. Comparing only the
  // overlapping tokens then finds the case difference; "Big Sur" already matches and gives
  // nothing.
  const Case cases[] = {{"3 rivers", {"3 Rivers"}}, {"big sur coast", {"Big Sur"}}, {"Big Sur", {}}};
  for (const Case& c : cases) {
    W got;
    for (const LintView& l : run_rule(family, "A", test_document(c.text)))
      got.insert(got.end(), l.suggestions.begin(), l.suggestions.end());
    EXPECT_EQ(got, c.want) << c.text;
  }
}

}  // namespace
}  // namespace torvel
