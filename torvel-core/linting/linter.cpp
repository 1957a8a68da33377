/*
 * The two default match operations each call the other, with a flag to catch a rule that overrides
 * neither. The pattern loop tries the expression at every cursor and takes matches that don't
 * overlap. lint_chunks runs that loop over each chunk of a document.
 */
#include "torvel-core/linting/linter.hpp"

#include "torvel-core/lexing/fatal.hpp"

namespace torvel {

std::optional<Lint> ExprLinter::lint_for_match(std::span<const Token> matched, CharSlice source) const {
  // Finding the flag already set means this call came from the other operation's fallback, so
  // neither is overridden; without the stop the two would recurse forever.
  if (falling_back_) fatal("a pattern rule implements neither match operation");
  falling_back_ = true;
  // The fallback passes no context, so a rule that only overrides the in-context form sees nullopt
  // when called plainly.
  std::optional<Lint> lint = lint_for_match_in_context(matched, source, std::nullopt);
  falling_back_ = false;
  return lint;
}

std::optional<Lint> ExprLinter::lint_for_match_in_context(std::span<const Token> matched, CharSlice source,
                                                          std::optional<MatchContext>) const {
  if (falling_back_) fatal("a pattern rule implements neither match operation");
  falling_back_ = true;
  std::optional<Lint> lint = lint_for_match(matched, source);
  falling_back_ = false;
  return lint;
}

std::vector<Lint> pattern_lint_loop(const ExprLinter& rule, std::span<const Token> tokens, CharSlice source,
                                    MatchCall call) {
  std::vector<Lint> lints;
  const Expr& expr = rule.expr();
  std::uint64_t last_end = 0;
  // The expression runs at every cursor, even inside a match already taken, which the linter tests
  // check by counting cursors.
  for (std::size_t cursor = 0; cursor < tokens.size(); ++cursor) {
    std::optional<TokenSpan> m = expr.run(cursor, tokens, source);
    if (!m || m->start < last_end) continue;
    // last_end moves before the rule is asked, so a match the rule declines still blocks later
    // overlapping ones. For example, after 0..3, a match at 2..5 is skipped and one at 3..4 is
    // taken.
    last_end = m->end;
    std::span<const Token> matched = tokens.subspan(m->start, m->end - m->start);
    std::optional<Lint> lint =
        call == MatchCall::Plain
            ? rule.lint_for_match(matched, source)
            : rule.lint_for_match_in_context(matched, source,
                                             MatchContext{tokens.first(m->start), tokens.subspan(m->end)});
    if (lint) lints.push_back(std::move(*lint));
  }
  return lints;
}

std::vector<Lint> lint_chunks(const ExprLinter& rule, const Document& document, MatchCall call) {
  std::vector<Lint> lints;
  ChunkIter chunks(document.tokens);
  while (auto chunk = chunks.next()) {
    // Lints are appended chunk by chunk in document order, with spans left as the rule made them.
    std::vector<Lint> found = pattern_lint_loop(rule, *chunk, document.chars(), call);
    lints.insert(lints.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
  }
  return lints;
}

}  // namespace torvel
