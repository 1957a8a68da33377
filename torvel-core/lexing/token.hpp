// Tokens: a span of characters and a kind with the kind's payload.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "torvel-core/lexing/char_string.hpp"
#include "torvel-core/lexing/punctuation.hpp"
#include "torvel-core/lexing/span.hpp"
#include "torvel-core/spell/word_metadata.hpp"

namespace torvel {

enum class OrdinalSuffix : std::uint8_t { Th, St, Nd, Rd };

struct Number {
  double value = 0;
  std::uint64_t precision = 0;  // characters after the last "."
  std::uint32_t radix = 10;
  std::optional<OrdinalSuffix> suffix;
  friend bool operator==(const Number&, const Number&) = default;
};

struct Word {
  std::optional<DictWordMetadata> metadata;
  friend bool operator==(const Word&, const Word&) = default;
};
struct Decade {
  friend bool operator==(Decade, Decade) = default;
};
struct Space {
  std::uint64_t count = 0;  // a space counts 1, a tab 2
  friend bool operator==(Space, Space) = default;
};
struct Newline {
  std::uint64_t count = 0;
  friend bool operator==(Newline, Newline) = default;
};
struct EmailAddress {
  friend bool operator==(EmailAddress, EmailAddress) = default;
};
struct Url {
  friend bool operator==(Url, Url) = default;
};
struct Hostname {
  friend bool operator==(Hostname, Hostname) = default;
};
// Text that no rule should look at.
struct Unlintable {
  friend bool operator==(Unlintable, Unlintable) = default;
};
struct ParagraphBreak {
  friend bool operator==(ParagraphBreak, ParagraphBreak) = default;
};
// A bracketed character class such as [a-z].
struct Regexish {
  friend bool operator==(Regexish, Regexish) = default;
};

using TokenType = std::variant<Word, Punctuation, Decade, Number, Space, Newline, EmailAddress, Url,
                               Hostname, Unlintable, ParagraphBreak, Regexish>;

// The kind's name, as the developer tool prints it.
const char* token_kind_name(const TokenType& kind);

struct Token {
  Span span;
  TokenType kind;

  template <class Kind>
  bool is() const {
    return std::holds_alternative<Kind>(kind);
  }
  template <class Kind>
  const Kind* as() const {
    return std::get_if<Kind>(&kind);
  }
  template <class Kind>
  Kind* as() {
    return std::get_if<Kind>(&kind);
  }
  bool is_whitespace() const { return is<Space>() || is<Newline>(); }
  // A punctuation token of this kind.
  bool is_punctuation(PunctuationKind k) const {
    const Punctuation* p = as<Punctuation>();
    return p != nullptr && p->kind == k;
  }
  friend bool operator==(const Token&, const Token&) = default;
};

// Tokens are values: a copy shares nothing with its original.
inline Token token_clone(const Token& token) { return token; }

// The characters of a span. An empty span gives nothing at any indices; a
// span outside the source is a programming error and stops the program.
CharSlice span_content(Span span, CharSlice source);
inline CharSlice span_content(const Token& token, CharSlice source) {
  return span_content(token.span, source);
}
std::string span_content_string(Span span, CharSlice source);

// The word token two steps from `index` (offset +1 or -1 usually) when a
// whitespace token lies between.
const Token* word_across_space(std::span<const Token> tokens, std::uint64_t index,
                               std::int64_t offset);

}  // namespace torvel
