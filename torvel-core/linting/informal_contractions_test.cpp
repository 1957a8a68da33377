/*
 * Exercises the contraction family three ways: each named rule run over a test document with its
 * expected span, message and suggestions; the bare pattern, to show when the optional follower is
 * included; and the family built for the British dialect, to check its shape, how each rule was
 * built, its enabled state and its presence in the curated settings text.
 */
#include "torvel-core/linting/informal_contractions.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "torvel-core/linting/curated_group.hpp"
#include "torvel-core/linting/testing/rule_harness.hpp"
#include "torvel-core/spell/word_metadata.hpp"

namespace torvel {
namespace {

using namespace torvel::testing;
using V = std::vector<LintView>;
using S = std::vector<std::string>;

// The message templates, with {} standing for the rule's lower-case word; they are filled in at
// runtime, which is why flagged wraps them in fmt::runtime.
const std::string plain = "`{}` is very informal.";
const std::string final_a = "`{}` is very informal and the final `a` means `to`.";

// Every expected lint here has the Miscellaneous kind and priority 127.
LintView flagged(std::string text, const std::string& message, std::string_view word, S suggestions) {
  return {std::move(text), fmt::format(fmt::runtime(message), word), std::move(suggestions),
          LintKind::Miscellaneous, 127};
}

TEST(InformalContractions, SuggestionsByContractionAndFollower) {
  LintGroup family = informal_contractions_new(dialect::AMERICAN);
  struct Case {
    std::string_view rule;
    std::string_view text;
    V want;
  };
  // "wannas and wannato" finds nothing because the word must match whole, and "gonna gotta" finds
  // nothing for Wanna. "GONNA" shows the replacement taking on the typed all-caps form.
  const Case cases[] = {
      {"Gonna", "I'm gonna go.", V{flagged("gonna", plain, "gonna", {"going to"})}},
      {"Gonna", "GONNA", V{flagged("GONNA", plain, "gonna", {"GOING TO"})}},
      {"Gonna", "Gonna to go", V{flagged("Gonna to", final_a, "gonna", {"Going to", "Gonna"})}},
      {"Gonna", "gonna\nto go", V{flagged("gonna\nto", final_a, "gonna", {"going to", "gonna"})}},
      {"Gonna", "gonna a", V{flagged("gonna a", final_a, "gonna", {})}},
      // The optional part needs whitespace right after the word.
      {"Gonna", "gonna, to", V{flagged("gonna", plain, "gonna", {"going to"})}},
      {"Gotta", "I gotta leave", V{flagged("gotta", plain, "gotta", {"got to", "have to"})}},
      {"Gotta", "I gotta to leave", V{flagged("gotta to", final_a, "gotta", {"got to", "gotta", "have to"})}},
      {"Gotta", "I gotta a apple", V{flagged("gotta a", final_a, "gotta", {"got an"})}},
      {"Gotta", "I gotta a car", V{flagged("gotta a", final_a, "gotta", {"got a"})}},
      // Fewer than two tokens follow the match in its chunk.
      {"Gotta", "I gotta a!", V{flagged("gotta a", final_a, "gotta", {"got a"})}},
      {"Gotta", "I gotta a", V{flagged("gotta a", final_a, "gotta", {"got a"})}},
      {"Gotta", "I gotta a, apple", V{flagged("gotta a", final_a, "gotta", {"got a"})}},
      {"Wanna", "I wanna a drink", V{flagged("wanna a", final_a, "wanna", {"want a"})}},
      {"Wanna", "Wanna go?", V{flagged("Wanna", plain, "wanna", {"Want to"})}},
      {"Wanna", "wannas and wannato", V{}},
      {"Wanna", "gonna gotta", V{}},
      // Two in one chunk, left to right.
      {"Gonna", "gonna gonna", V{flagged("gonna", plain, "gonna", {"going to"}),
                                 flagged("gonna", plain, "gonna", {"going to"})}},
  };
  // run_rule runs only the named rule of the family, so the other two never add lints to a case.
  for (const Case& c : cases) EXPECT_EQ(run_rule(family, c.rule, test_document(c.text)), c.want) << c.text;
}

TEST(InformalContractions, PatternTakesTheFollowerWhenItCan) {
  InformalContractionLinter wanna("wanna", "want", dialect::AMERICAN);
  using T = std::vector<std::string>;
  EXPECT_EQ(matched_texts(wanna.pattern(), test_document("Wanna go")), T{"Wanna"});
  EXPECT_EQ(matched_texts(wanna.pattern(), test_document("wanna to")), T{"wanna to"});
  EXPECT_EQ(matched_texts(wanna.pattern(), test_document("WANNA A")), T{"WANNA A"});
  EXPECT_EQ(matched_texts(wanna.pattern(), test_document("wanna\nto")), T{"wanna\nto"});
  // "too" is not in the follower set, so the match shrinks to the bare word.
  EXPECT_EQ(matched_texts(wanna.pattern(), test_document("wanna too")), T{"wanna"});
}

TEST(InformalContractions, FamilyTable) {
  // A non-default dialect shows that the constructor's argument reaches every rule.
  LintGroup family = informal_contractions_new(dialect::BRITISH);
  EXPECT_TRUE(family.chunk_rules().empty());
  EXPECT_TRUE(family.sentence_rules().empty());
  EXPECT_FALSE(family.duplicate_names().has_value());
  ASSERT_EQ(family.linters().size(), 3u);
  const std::string_view settings = curated_settings_text();
  for (std::string_view name : {"Gonna", "Gotta", "Wanna"}) {
    ASSERT_TRUE(family.linters().contains(name)) << name;
    // The dynamic_cast to a reference throws if the rule under this name has another type.
    const auto& rule = dynamic_cast<const InformalContractionLinter&>(*family.linters().find(name)->second);
    EXPECT_EQ(rule.dialect(), dialect::BRITISH);
    EXPECT_EQ(rule.description(),
              "Corrects the informal contractions `gonna`, `gotta`, and `wanna` to their full forms.");
    EXPECT_TRUE(config_is_enabled(family.config(), name)) << name;
    // A plain text search for the quoted name key; it checks that the name appears in the
    // settings, not where it appears.
    EXPECT_NE(settings.find(fmt::format("\"name\": \"{}\"", name)), std::string_view::npos) << name;
  }
}

}  // namespace
}  // namespace torvel
