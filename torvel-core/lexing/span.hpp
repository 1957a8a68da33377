// Half-open ranges of characters (the spans of tokens) or of tokens (the
// matches of expressions). The element type is part of the span's type so
// that the two are never mixed up.
#pragma once

#include <cstdint>
#include <string>

namespace torvel {

struct Token;

template <class Element>
struct SpanOf {
  std::uint64_t start = 0;
  std::uint64_t end = 0;

  constexpr std::uint64_t size() const { return end > start ? end - start : 0; }
  constexpr bool empty() const { return start == end; }
  friend constexpr bool operator==(SpanOf, SpanOf) = default;
};

// Characters of a document's source.
using Span = SpanOf<char32_t>;
// Tokens of a token slice.
using TokenSpan = SpanOf<Token>;

// The record's debug text, as fatal messages show it.
std::string debug_text(Span span);
std::string debug_text(TokenSpan span);

}  // namespace torvel
