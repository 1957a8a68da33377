/*
 * Tests compile_rule_source end to end: a full rule's texts and settings, defaults and
 * last-let-wins, an error table, references that see only earlier definitions, and the parse
 * cache's sharing, optimisation and eviction under concurrent use. with_texts supplies the three
 * required variables so that each case can vary a single thing. The cache tests depend on the one
 * process-wide cache, which every test in the process fills.
 */
#include "torvel-core/ostic/rule_source.hpp"

#include <gtest/gtest.h>

#include "torvel-core/lexing/lexer.hpp"

#include <thread>

namespace torvel {
namespace {

using E = OsticErrorKind;

// Sets kind but neither strategy nor scope, so those two are checked against their defaults.
constexpr std::string_view guinea_bissau =
    "expr main (Guinea Bissau)\n\n"
    "let message \"The official spelling is hyphenated.\"\n\n"
    "let description \"Checks for the correct official name of the African country.\"\n\n"
    "let kind \"Punctuation\"\n\n"
    "let becomes \"Guinea-Bissau\"\n\n"
    "test \"Guinea Bissau\" \"Guinea-Bissau\"\n";

// Puts the required message, description and becomes first, so any `let` of the same name in
// `lines` comes later and overrides them.
std::string with_texts(std::string_view lines) {
  return "let message \"m\"\nlet description \"d\"\nlet becomes \"b\"\n" + std::string(lines);
}

TEST(OsticRuleSource, CompilesAWholeRule) {
  const auto rule = compile_rule_source(guinea_bissau);
  ASSERT_TRUE(rule.has_value()) << debug_text(rule.error());
  EXPECT_EQ(rule->description, "Checks for the correct official name of the African country.");
  EXPECT_EQ(rule->message, "The official spelling is hyphenated.");
  EXPECT_EQ(rule->becomes, (std::vector<std::string>{"Guinea-Bissau"}));
  EXPECT_EQ(rule->kind, LintKind::Punctuation);
  EXPECT_EQ(rule->strategy, ReplacementStrategy::MatchCase);
  EXPECT_EQ(rule->scope, Scope::Chunk);

  // The upper and lower case differ from the pattern's, yet the expected span shows a match.
  const std::u32string text = U"GUINEA \t bissau";
  const auto tokens = lex_all(text);
  // A space run, a tab run and a space run, all taken by the one whitespace item.
  EXPECT_EQ(rule->main->run(0, tokens, text), (TokenSpan{0, 5}));
}

TEST(OsticRuleSource, VariablesAndDefaults) {
  // No settings at all, so the three defaults must survive compilation.
  const auto defaults = compile_rule_source(with_texts("expr main a"));
  ASSERT_TRUE(defaults.has_value());
  EXPECT_EQ(defaults->kind, LintKind::Miscellaneous);
  EXPECT_EQ(defaults->strategy, ReplacementStrategy::MatchCase);
  EXPECT_EQ(defaults->scope, Scope::Chunk);

  // kind is set twice, and Typo, the later value, must win. An unknown variable such as `other` is
  // not an error.
  const auto set = compile_rule_source(with_texts(
      "expr main a\nlet kind \"Usage\"\nlet kind \"Typo\"\nlet strategy \"Exact\"\nlet scope \"Sentence\"\n"
      "let becomes [\"x\", \"y\"]\nlet other \"ignored\""));
  ASSERT_TRUE(set.has_value()) << debug_text(set.error());
  EXPECT_EQ(set->kind, LintKind::Typo);
  EXPECT_EQ(set->strategy, ReplacementStrategy::Exact);
  EXPECT_EQ(set->scope, Scope::Sentence);
  // The list comes after the text, so it is the one that holds.
  EXPECT_EQ(set->becomes, (std::vector<std::string>{"x", "y"}));

  // An empty list is valid and gives no replacements.
  const auto empty = compile_rule_source(with_texts("expr main a\nlet becomes []"));
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->becomes.empty());
}

TEST(OsticRuleSource, Errors) {
  struct Case {
    std::string source;
    OsticError error;
  };
  // In order: a `let main` is not an expression; there is no main; description is missing; becomes
  // is missing; the last message is a list; names are case-sensitive; settings must be text; a
  // definition that fails to resolve fails the source; a self-reference or forward reference
  // fails; and an open group fails the parse.
  const Case cases[] = {
      {with_texts("let main \"a\""), {E::ExpectedVariableUndefined, ""}},
      {with_texts("expr other a"), {E::ExpectedVariableUndefined, ""}},
      {"expr main a\nlet message \"m\"\nlet becomes \"b\"", {E::ExpectedVariableUndefined, ""}},
      {"expr main a\nlet description \"d\"\nlet message \"m\"", {E::ExpectedVariableUndefined, ""}},
      {with_texts("expr main a\nlet message [\"m\"]"), {E::ExpectedDifferentVariableType, ""}},
      {with_texts("expr main a\nlet strategy \"matchcase\""), {E::InvalidReplacementStrategy, ""}},
      {with_texts("expr main a\nlet strategy [\"Exact\"]"), {E::ExpectedDifferentVariableType, ""}},
      {with_texts("expr main a\nlet kind \"usage\""), {E::InvalidLintKind, ""}},
      {with_texts("expr main a\nlet scope \"Paragraph\""), {E::InvalidScope, ""}},
      // An unused expression that does not resolve fails the source before
      // the missing description is noticed.
      {"expr main a\nexpr unused @nowhere", {E::UnableToResolveExpr, "nowhere"}},
      {with_texts("expr main @later\nexpr later a"), {E::UnableToResolveExpr, "later"}},
      {with_texts("expr main @main"), {E::UnableToResolveExpr, "main"}},
      {with_texts("expr main (a\nbogus"), {E::UnmatchedBrace, ""}},
  };
  // Each case compiles independently, and a failure names its source and the error actually given.
  for (const auto& c : cases) {
    const auto result = compile_rule_source(c.source);
    ASSERT_FALSE(result.has_value()) << c.source;
    EXPECT_EQ(result.error(), c.error) << c.source << " gave " << debug_text(result.error());
  }
}

TEST(OsticRuleSource, ReferencesKeepTheDefinitionBeforeThem) {
  // Four definitions: main is redefined after w changes, so the final main is "second" followed by
  // x.
  const auto rule = compile_rule_source(with_texts("expr w first\nexpr main (@w)\nexpr w second\nexpr main (@w x)"));
  ASSERT_TRUE(rule.has_value()) << debug_text(rule.error());
  const std::u32string text = U"second x first";
  const auto tokens = lex_all(text);
  // main is its second definition, which saw the second w.
  EXPECT_EQ(rule->main->run(0, tokens, text), (TokenSpan{0, 3}));
  // Token 4 is "first", which only the earlier w matched, so the final main rejects it.
  EXPECT_EQ(rule->main->run(4, tokens, text), std::nullopt);
}

TEST(OsticRuleSource, SameSourceParsesOnceButCompilesAfresh) {
  const std::string source = with_texts("expr main (cached once)");
  const auto first = compile_rule_source(source);
  const auto second = compile_rule_source(source);
  ASSERT_TRUE(first && second);
  // The parse is shared through the cache, but each call builds its own main expression.
  EXPECT_EQ(first->statements.get(), second->statements.get());
  EXPECT_NE(first->main.get(), second->main.get());
  // Optimised before caching: the group of one atom is gone.
  const OsticStmt& main = first->statements->back();
  ASSERT_EQ(main.kind, OsticStmt::Kind::ExprDef);
  // The three items are the two words and the whitespace between them, no longer wrapped in a
  // group.
  EXPECT_EQ(main.node.kind, OsticNodeKind::Sequence);
  EXPECT_EQ(main.node.items.size(), 3u);
}

TEST(OsticRuleSource, CacheEvictsTheLeastRecentlyAdded) {
  const std::string oldest = with_texts("expr main (evicted first)");
  const auto first = compile_rule_source(oldest);
  ASSERT_TRUE(first.has_value());
  // Ten thousand new distinct sources exactly fill the capacity, so the oldest is pushed out even
  // if no other test added anything.
  for (int i = 0; i < 10'000; ++i) ASSERT_TRUE(compile_rule_source(with_texts("expr main w" + std::to_string(i))));
  // Lookups do not refresh an entry, so the oldest is gone and parsed anew.
  const auto again = compile_rule_source(oldest);
  ASSERT_TRUE(again.has_value());
  // A new parse gives a new pointer with equal content.
  EXPECT_NE(first->statements.get(), again->statements.get());
  EXPECT_EQ(*first->statements, *again->statements);
}

TEST(OsticRuleSource, CompilesFromManyThreads) {
  std::vector<std::thread> threads;
  // Each thread writes only its own slot, so no counter is shared between threads.
  std::vector<int> failures(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < 200; ++i) {
        // Half the sources are shared by all threads, half are their own.
        const std::string source = with_texts("expr main (x" + std::to_string(i % 2 == 0 ? i : i * 8 + t) + ")");
        if (!compile_rule_source(source)) ++failures[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // Any failure in any thread shows as a non-zero slot.
  EXPECT_EQ(failures, std::vector<int>(8, 0));
}

}  // namespace
}  // namespace torvel
