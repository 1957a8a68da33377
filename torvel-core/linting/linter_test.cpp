/*
 * Drives the pattern loop with scripted pieces. ScriptedExpr returns preset matches per cursor and
 * records every cursor it was run at. ScriptedRule overrides only the in-context operation,
 * records the context sizes it sees, and lints each match as its token indices. The tests check
 * overlap skipping, that a declined match still blocks, the empty run, the fallback between the
 * two operations, and chunk order.
 */
#include <gtest/gtest.h>

#include <map>

#include "torvel-core/linting/linter.hpp"
#include "torvel-core/linting/test_rules.hpp"

namespace torvel {
namespace {

// Gives the listed match at each cursor and records every cursor it ran at.
class ScriptedExpr final : public Expr {
 public:
  explicit ScriptedExpr(std::map<std::size_t, TokenSpan> matches) : matches_(std::move(matches)) {}
  // Recording every call lets a test check that the loop tried each position.
  std::optional<TokenSpan> run(std::size_t cursor, std::span<const Token>, CharSlice) const override {
    cursors.push_back(cursor);
    auto it = matches_.find(cursor);
    if (it == matches_.end()) return std::nullopt;
    return it->second;
  }
  mutable std::vector<std::size_t> cursors;

 private:
  std::map<std::size_t, TokenSpan> matches_;
};

// Lints each match as the token span it covered (start, end as tokens),
// declining matches that start at `decline`; records contexts it saw.
class ScriptedRule final : public ExprLinter {
 public:
  ScriptedRule(std::map<std::size_t, TokenSpan> matches, std::span<const Token> all,
               std::optional<std::size_t> decline = std::nullopt)
      : expr_(std::move(matches)), all_(all), decline_(decline) {}
  const Expr& expr() const override { return expr_; }
  std::optional<Lint> lint_for_match_in_context(std::span<const Token> matched, CharSlice,
                                                std::optional<MatchContext> context) const override {
    // The match's first token is located by pointer difference, so all_ must view the same tokens
    // passed to the loop.
    const auto start = static_cast<std::uint64_t>(matched.data() - all_.data());
    contexts.push_back(context ? std::optional<std::pair<std::size_t, std::size_t>>(
                                     {context->before.size(), context->after.size()})
                               : std::nullopt);
    if (decline_ == start) return std::nullopt;
    // The lint span is given in token indices, not characters, so expected spans read as token
    // positions.
    return testing::lint_at(start, start + matched.size());
  }
  std::string description() const override { return "scripted"; }
  ScriptedExpr expr_;
  mutable std::vector<std::optional<std::pair<std::size_t, std::size_t>>> contexts;

 private:
  std::span<const Token> all_;
  std::optional<std::size_t> decline_;
};

std::vector<std::pair<std::uint64_t, std::uint64_t>> spans(const std::vector<Lint>& lints) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> out;
  for (const Lint& l : lints) out.emplace_back(l.span.start, l.span.end);
  return out;
}

TEST(PatternLintLoop, TakesMatchesWithoutOverlapTryingEveryCursor) {
  const Document d = document_from_str("a b c d e f");  // 11 tokens
  ScriptedRule rule({{0, {0, 3}}, {2, {2, 5}}, {3, {3, 4}}}, d.tokens);
  // Contexts are recorded as before and after sizes: the match 0..3 gives (0, 8) out of 11 tokens,
  // and the match 3..4 gives (3, 7).
  const auto lints = pattern_lint_loop(rule, d.tokens, d.chars(), MatchCall::InContext);
  // The match at 2 starts inside the first; the one at 3, at its end, is taken.
  EXPECT_EQ(spans(lints), (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 3}, {3, 4}}));
  // One expression run per token means no cursor was skipped, even those inside the first match.
  EXPECT_EQ(rule.expr_.cursors.size(), d.tokens.size());
  using Ctx = std::optional<std::pair<std::size_t, std::size_t>>;
  EXPECT_EQ(rule.contexts, (std::vector<Ctx>{Ctx{{0, 8}}, Ctx{{3, 7}}}));
}

TEST(PatternLintLoop, DeclinedMatchStillBlocks) {
  const Document d = document_from_str("a b c d e f");
  // Declining the match at 0 still leaves the running end at 3, so 2..5 stays skipped and only
  // 3..4 is linted.
  ScriptedRule rule({{0, {0, 3}}, {2, {2, 5}}, {3, {3, 4}}}, d.tokens, 0);
  EXPECT_EQ(spans(pattern_lint_loop(rule, d.tokens, d.chars(), MatchCall::InContext)),
            (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{3, 4}}));
}

TEST(PatternLintLoop, EmptyRunNeverRunsTheExpression) {
  ScriptedRule rule({{0, {0, 1}}}, {});
  EXPECT_TRUE(pattern_lint_loop(rule, {}, U"", MatchCall::InContext).empty());
  EXPECT_TRUE(rule.expr_.cursors.empty());
}

TEST(ExprLinter, InheritedOperationsFallBackOnEachOther) {
  const Document d = document_from_str("a b");
  // Implements only the in-context form: called plainly, it sees no context.
  ScriptedRule in_context({{0, {0, 1}}}, d.tokens);
  // Called plainly, the rule reaches its in-context override through the fallback with no context.
  EXPECT_TRUE(in_context.lint_for_match(std::span(d.tokens).first(1), d.chars()).has_value());
  ASSERT_EQ(in_context.contexts.size(), 1u);
  EXPECT_EQ(in_context.contexts[0], std::nullopt);

  // Implements only the plain form: run in context, it gives what it gives directly.
  testing::WordRule plain(U"b");
  // Token 2 is "b", after "a" and the space.
  const auto direct = plain.lint_for_match(std::span(d.tokens).subspan(2, 1), d.chars());
  // Here the loop asks for the in-context form, which falls back on WordRule's plain one, so the
  // lint must equal the direct one.
  const auto looped = pattern_lint_loop(plain, d.tokens, d.chars(), MatchCall::InContext);
  ASSERT_EQ(looped.size(), 1u);
  EXPECT_EQ(looped[0], *direct);
}

TEST(LintChunks, RunsEveryChunkInOrder) {
  const Document d = document_from_str("cat, a cat. cat");
  testing::WordRule rule(U"cat");
  // Character spans of the three "cat"s, from chunks across the comma and the full stop, come back
  // in text order.
  EXPECT_EQ(spans(lint_chunks(rule, d)),
            (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 3}, {7, 10}, {12, 15}}));
}

}  // namespace
}  // namespace torvel
