/*
 * Tests the built-in group and single rules. It checks the group's contents against the generated
 * table and how repeated names are recorded. It checks that a broken source ends the program with
 * the error's debug text. It also checks the lints made from chosen token ranges of one document.
 */
#include "torvel-core/ostic/ostic_rules.hpp"

#include <gtest/gtest.h>

#include "torvel-core/document.hpp"
#include "torvel-core/ostic/rule_list.hpp"

namespace torvel {
namespace {

TEST(OsticRules, GroupHoldsTheTableByScope) {
  const OsticRuleTable& table = ostic_rules_generated_list();
  const LintGroup group = ostic_rules_new();
  std::size_t sentence = 0;
  // Each top-level entry must be in the sentence map or the chunk map. Sentence rules are counted,
  // so the size checks below show that none is missing or extra.
  for (const auto& entry : table.top_level) {
    const bool per_sentence = group.sentence_rules().contains(std::string(entry.name));
    EXPECT_TRUE(per_sentence || group.chunk_rules().contains(std::string(entry.name))) << entry.name;
    sentence += per_sentence;
  }
  EXPECT_TRUE(group.sentence_rules().contains("IncludingButNotLimitedToPunctuation"));
  EXPECT_EQ(group.chunk_rules().size() + group.sentence_rules().size(), table.top_level.size());
  EXPECT_EQ(group.sentence_rules().size(), sentence);
  EXPECT_EQ(group.linters().size(), table.sub_groups.size());
  EXPECT_TRUE(group.linters().contains("ToNoAvail"));
  // Members live only inside their sub-group.
  EXPECT_FALSE(group.contains("Veil"));
  EXPECT_FALSE(group.duplicate_names().has_value());
  // One switch per top-level rule and per sub-group; members of sub-groups get no entry here.
  EXPECT_EQ(group.config().size(), table.top_level.size() + table.sub_groups.size());
  for (const auto& [name, state] : group.config()) EXPECT_EQ(state, SwitchState::On) << name;
}

TEST(OsticRules, TakenNamesAreRecordedAndTheFirstRuleStays) {
  LintGroup group = lint_group_new();
  // The smallest rule source used here: message, description, one suggestion and a main
  // expression.
  const std::string texts = "let message \"m\"\nlet description \"first\"\nlet becomes \"b\"\nexpr main a\n";
  add_ostic_rule(group, "Rule", texts);
  // Both later additions under the taken name are recorded and the first rule stays. The third
  // addition, with sentence scope, never reaches the sentence map.
  add_ostic_rule(group, "Rule", texts + "let description \"second\"\n");
  add_ostic_rule(group, "Rule", texts + "let scope \"Sentence\"\n");
  ASSERT_TRUE(group.duplicate_names().has_value());
  EXPECT_EQ(*group.duplicate_names(), (std::vector<std::string>{"Rule", "Rule"}));
  EXPECT_EQ(group.chunk_rules().at("Rule")->description(), "first");
  EXPECT_TRUE(group.sentence_rules().empty());
}

TEST(OsticRulesDeath, BrokenSourceStopsTheProgram) {
  LintGroup group = lint_group_new();
  // The parentheses are escaped because the expected message is a regular expression.
  EXPECT_DEATH(add_ostic_rule(group, "Broken", "expr main (a"),
               "called `Result::unwrap\\(\\)` on an `Err` value: UnmatchedBrace");
}

// The lint for the tokens [from, to) of the text.
std::optional<Lint> lint_of(const OsticRules& rule, const Document& document, std::size_t from, std::size_t to) {
  // Passes the tokens from index `from` up to `to`; equal indexes give an empty match.
  return rule.lint_for_match(std::span(document.tokens).subspan(from, to - from), document.chars());
}

// Prepends a message, a description and a main expression, so each case only adds its own `let`
// lines.
OsticRules rule_of(std::string_view lines) {
  auto compiled = compile_rule_source(
      std::string("let message \"msg\"\nlet description \"d\"\nexpr main a\n") + std::string(lines));
  EXPECT_TRUE(compiled.has_value());
  return OsticRules(std::move(*compiled));
}

std::string replacement(const Lint& lint, std::size_t i) {
  return encode_utf8(std::get<ReplaceWith>(lint.suggestions.at(i)).chars);
}

TEST(OsticRules, MatchesBecomeLints) {
  const Document document = document_from_str("The Guinea Bissau border, DOIN and over time.");
  // Tokens 2 to 4 are "Guinea", a space and "Bissau", which cover characters 4 to 17 after the
  // four characters of "The ".
  const auto hyphen = lint_of(rule_of("let becomes \"Guinea-Bissau\"\nlet kind \"Punctuation\""), document, 2, 5);
  ASSERT_TRUE(hyphen.has_value());
  EXPECT_EQ(hyphen->span, (Span{4, 17}));
  EXPECT_EQ(hyphen->priority, 31);
  EXPECT_EQ(hyphen->lint_kind, LintKind::Punctuation);
  EXPECT_EQ(hyphen->message, "msg");
  ASSERT_EQ(hyphen->suggestions.size(), 1u);
  EXPECT_EQ(replacement(*hyphen, 0), "Guinea-Bissau");

  // Token 9 is "DOIN"; because the match is all capitals, both suggestions become capitals.
  const auto cased = lint_of(rule_of("let becomes [\"doing\", \"done\"]"), document, 9, 10);
  ASSERT_EQ(cased->suggestions.size(), 2u);
  EXPECT_EQ(replacement(*cased, 0), "DOING");
  EXPECT_EQ(replacement(*cased, 1), "DONE");

  const auto exact = lint_of(rule_of("let becomes \"Doing\"\nlet strategy \"Exact\""), document, 9, 10);
  EXPECT_EQ(replacement(*exact, 0), "Doing");

  // The whitespace between "over" and "time", removed.
  const auto joined = lint_of(rule_of("let becomes \"\""), document, 14, 15);
  ASSERT_TRUE(joined.has_value());
  EXPECT_EQ(document.get_span_content_string(joined->span), " ");
  EXPECT_TRUE(std::get<ReplaceWith>(joined->suggestions.at(0)).chars.empty());

  // An empty token range gives no lint.
  EXPECT_FALSE(lint_of(rule_of("let becomes \"x\""), document, 3, 3).has_value());
}

}  // namespace
}  // namespace torvel
