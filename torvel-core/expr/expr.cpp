/*
 * Runs the pattern expressions. Each run takes a cursor into a token slice and gives at most one
 * span of slice indices. The combinators compose by calling their children's run at the same
 * cursor or at a cursor moved by earlier matches. ExprMatches walks one expression over every
 * index of a document and keeps only the matches that start at or after the end of the previous
 * kept match. Token steps stop the program through fatal when handed a cursor beyond the end.
 */
#include "torvel-core/expr/expr.hpp"

#include <algorithm>

#include "torvel-core/lexing/fatal.hpp"

namespace torvel {

namespace {

// Gives the smallest span that covers both spans.
TokenSpan widen(TokenSpan w, TokenSpan m) {
  return TokenSpan{std::min(w.start, m.start), std::max(w.end, m.end)};
}

TokenSpan empty_at(std::size_t cursor) { return TokenSpan{cursor, cursor}; }

}  // namespace

std::optional<TokenSpan> ExprSequence::run(std::size_t cursor, std::span<const Token> tokens,
                                           CharSlice source) const {
  // Until a step inside report_range matches non-empty, the reported span stays empty at the
  // cursor.
  TokenSpan span = empty_at(cursor);
  std::size_t cur = cursor;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const auto m = steps[i]->run(cur, tokens, source);
    if (!m) return std::nullopt;
    // An empty match neither moves the cursor nor sets or widens the reported span. For example,
    // an optional first step that matches nothing leaves {2,2}, and the next step's {2,3} then
    // widens it to {2,3}.
    if (m->empty()) continue;
    // A match that ends past the cursor moves the cursor to that end; otherwise the cursor goes to
    // the match's start.
    cur = m->end > cur ? m->end : m->start;
    // The first reported step replaces the span instead of widening it, so steps before
    // report_range cannot pull its start back. For example, range {2,3} over "very", space, "good"
    // gives {2,3}.
    if (i == report_range.start) {
      span = *m;
    } else if (i > report_range.start && i < report_range.end) {
      span = widen(span, *m);
    }
  }
  return span;
}

std::optional<TokenSpan> FirstAlternative::run(std::size_t cursor, std::span<const Token> tokens,
                                               CharSlice source) const {
  for (const ExprBox& a : alternatives) {
    if (auto m = a->run(cursor, tokens, source)) return m;
  }
  return std::nullopt;
}

std::optional<TokenSpan> LongestAlternative::run(std::size_t cursor, std::span<const Token> tokens,
                                                 CharSlice source) const {
  std::optional<TokenSpan> best;
  for (const ExprBox& a : alternatives) {
    auto m = a->run(cursor, tokens, source);
    // With >=, a later alternative of equal size replaces the best one. An empty list of
    // alternatives gives nothing.
    if (m && (!best || m->size() >= best->size())) best = m;
  }
  return best;
}

std::optional<TokenSpan> AllOf::run(std::size_t cursor, std::span<const Token> tokens,
                                    CharSlice source) const {
  if (parts.empty()) return std::nullopt;
  std::optional<TokenSpan> best;
  for (const ExprBox& p : parts) {
    auto m = p->run(cursor, tokens, source);
    if (!m) return std::nullopt;
    // Every part must run before the result is known. The strict > keeps the earlier of two
    // matches of equal size.
    if (!best || m->size() > best->size()) best = m;
  }
  return best;
}

std::optional<TokenSpan> Optional::run(std::size_t cursor, std::span<const Token> tokens,
                                       CharSlice source) const {
  if (auto m = inner->run(cursor, tokens, source)) return m;
  return empty_at(cursor);
}

std::optional<TokenSpan> Repeating::run(std::size_t cursor, std::span<const Token> tokens,
                                        CharSlice source) const {
  TokenSpan window = empty_at(cursor);
  std::uint64_t count = 0;
  std::size_t cur = cursor;
  while (true) {
    const auto m = inner->run(cur, tokens, source);
    if (!m) break;
    // An expression that matches empty could repeat forever: stop here.
    if (m->empty()) return window;
    window = widen(window, *m);
    ++count;
    // A match that starts before the cursor moves the cursor back to that start; otherwise the
    // cursor moves to the match's end.
    cur = m->start < cur ? m->start : m->end;
  }
  // For example, min_count 2 with only one match gives nothing.
  if (count < min_count) return std::nullopt;
  return window;
}

std::optional<TokenSpan> FocusPart::run(std::size_t cursor, std::span<const Token> tokens,
                                        CharSlice source) const {
  if (parts.empty()) return std::nullopt;
  auto span = parts.front()->run(cursor, tokens, source);
  if (!span) return std::nullopt;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    // An empty span holds no tokens for the next part to search.
    if (span->empty()) return std::nullopt;
    if (span->end > tokens.size() || span->end < span->start) fatal("Failed to get content for span.");
    // Further parts run on this sub-slice, so their cursors and spans are relative to span->start
    // and are shifted back below. The source stays the whole document because the tokens' spans
    // index it.
    const auto sub = tokens.subspan(span->start, span->end - span->start);
    std::optional<TokenSpan> m;
    // Tries each position inside the slice, and the first match wins; the position at the slice's
    // end is never tried. For example, "the big dog" spans {0,5}, "big" matches at 2, and the
    // result is {2,3}.
    for (std::size_t c = 0; c < sub.size() && !m; ++c) m = parts[i]->run(c, sub, source);
    if (!m) return std::nullopt;
    span = TokenSpan{span->start + m->start, span->start + m->end};
  }
  return span;
}

std::optional<TokenSpan> ExprMap::run(std::size_t cursor, std::span<const Token> tokens,
                                      CharSlice source) const {
  for (const Entry& e : entries) {
    if (auto m = e.expr->run(cursor, tokens, source)) return m;
  }
  return std::nullopt;
}

const std::string* ExprMap::lookup(std::size_t cursor, std::span<const Token> tokens,
                                   CharSlice source) const {
  for (const Entry& e : entries) {
    // The pointer points into entries, so it stays good only until the next insert, which may
    // reallocate the vector.
    if (e.expr->run(cursor, tokens, source)) return &e.value;
  }
  return nullptr;
}

bool token_at(std::size_t cursor, std::span<const Token> tokens) {
  // A cursor equal to the size is the end position and gives false.
  if (cursor > tokens.size()) fatal("step cursor beyond the end of the tokens");
  return cursor < tokens.size();
}

std::optional<TokenSpan> Step::run(std::size_t cursor, std::span<const Token> tokens,
                                   CharSlice source) const {
  if (!token_at(cursor, tokens) || !test(tokens[cursor], source)) return std::nullopt;
  return TokenSpan{cursor, cursor + 1};
}

std::optional<TokenSpan> PronounOrPossessiveStep::run(std::size_t cursor,
                                                      std::span<const Token> tokens,
                                                      CharSlice) const {
  if (!token_at(cursor, tokens)) return std::nullopt;
  const Word* word = tokens[cursor].as<Word>();
  if (word == nullptr || !word->metadata) return std::nullopt;
  const DictWordMetadata& m = *word->metadata;
  // A reflexive pronoun with none of these flags does not count.
  const bool pronoun = m.pronoun && (m.pronoun->is_subject == true || m.pronoun->is_object == true ||
                                     m.pronoun->is_possessive == true);
  const bool determiner = m.determiner && m.determiner->is_possessive == true;
  if (!pronoun && !determiner) return std::nullopt;
  return TokenSpan{cursor, cursor + 1};
}

std::optional<TokenSpan> ExprMatches::next() {
  // end_index_ is the token count, so the end position itself is never tried.
  while (next_index_ < end_index_) {
    const std::size_t i = next_index_++;
    const auto m = expr_->run(i, tokens_, source_);
    // Each index is used up whether or not its match is kept. An empty match sets last_end_ to its
    // own index, so the next index still qualifies. For example, in "a a a" the match {0,3} drops
    // the one at index 2, which begins at 2 < 3.
    if (m && m->start >= last_end_) {
      last_end_ = m->end;
      return m;
    }
  }
  return std::nullopt;
}

std::size_t ExprMatches::advance_by(std::size_t n) {
  for (std::size_t left = n; left > 0; --left) {
    // Returns how many were not skipped; with one match left, advance_by(3) skips that match and
    // gives 2.
    if (!next()) return left;
  }
  return 0;
}

std::optional<TokenSpan> ExprMatches::nth(std::size_t n) {
  // With n = 0 this is just next().
  if (advance_by(n) != 0) return std::nullopt;
  return next();
}

}  // namespace torvel
