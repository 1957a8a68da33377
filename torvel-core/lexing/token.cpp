/*
 * Implements the span and token helpers: debug text for spans, printable token kind names,
 * bounds-checked extraction of a span's characters, and the search for a word across one
 * whitespace token. A span outside the source ends in fatal rather than an error value.
 */
#include "torvel-core/lexing/token.hpp"

#include <fmt/format.h>

#include "torvel-core/lexing/fatal.hpp"

namespace torvel {

std::string debug_text(Span span) {
  return fmt::format("Span {{ start: {}, end: {}, span_type: char }}", span.start, span.end);
}

std::string debug_text(TokenSpan span) {
  return fmt::format("Span {{ start: {}, end: {}, span_type: Token }}", span.start, span.end);
}

// Indexed by the variant's alternative index, so the names must follow the TokenType order.
const char* token_kind_name(const TokenType& kind) {
  static constexpr const char* names[] = {"Word", "Punctuation", "Decade", "Number",
                                          "Space", "Newline", "EmailAddress", "Url",
                                          "Hostname", "Unlintable", "ParagraphBreak", "Regexish"};
  return names[kind.index()];
}

CharSlice span_content(Span span, CharSlice source) {
  // Empty is tested first, so an empty span never reaches the bounds check, wherever it points.
  if (span.empty()) return {};
  if (span.end > source.size() || span.end < span.start) fatal("Failed to get content for span.");
  return source.substr(span.start, span.end - span.start);
}

std::string span_content_string(Span span, CharSlice source) {
  if (span.empty()) return {};
  if (span.end > source.size() || span.end < span.start) {
    // The source is the user's text: name only its length.
    fatal(fmt::format("Could not get position {} within a source of {} characters",
                      debug_text(span), source.size()));
  }
  return encode_utf8(source.substr(span.start, span.end - span.start));
}

// Counted in 128 bits so that index plus twice the offset cannot wrap. For example, UINT64_MAX
// with offset -1 gives a near index far beyond the token count and returns null.
const Token* word_across_space(std::span<const Token> tokens, std::uint64_t index,
                               std::int64_t offset) {
  const auto n = static_cast<__int128>(tokens.size());
  const __int128 near = static_cast<__int128>(index) + offset;
  const __int128 far = static_cast<__int128>(index) + 2 * static_cast<__int128>(offset);
  if (near < 0 || near >= n || far < 0 || far >= n) return nullptr;
  const Token& between = tokens[static_cast<std::size_t>(near)];
  const Token& word = tokens[static_cast<std::size_t>(far)];
  // Space and Newline both count as whitespace here.
  if (!between.is_whitespace() || !word.is<Word>()) return nullptr;
  return &word;
}

}  // namespace torvel
