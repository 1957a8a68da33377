// The condition patterns of affix rules: a fixed-length sequence of
// character tests checked against a word's end (suffix) or start (prefix).
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace torvel {

enum class AffixKind : std::uint8_t { Suffix, Prefix };

struct MatcherElement {
  enum class Kind : std::uint8_t { Char, AnyOf, NoneOf, Any };
  Kind kind = Kind::Any;
  std::u32string chars;  // one char for Char, the set for AnyOf and NoneOf

  bool matches(char32_t c) const;
  bool operator==(const MatcherElement&) const = default;
};

struct MatcherError {
  std::size_t index = 0;  // byte offset of the unmatched "["

  std::string text() const;
  bool operator==(const MatcherError&) const = default;
};

class Matcher {
 public:
  // "." is any char, "[abc]" any of a, b, c, "[^abc]" none of them, anything
  // else itself. Sets have no ranges or escapes; the first "]" closes them.
  static std::expected<Matcher, MatcherError> parse(std::string_view condition);

  // Tests the last (Suffix) or first (Prefix) N chars of the word, N being
  // the number of elements; a shorter word never matches.
  bool matches(std::u32string_view word, AffixKind kind) const;

  std::span<const MatcherElement> elements() const { return elements_; }

 private:
  std::vector<MatcherElement> elements_;
};

}  // namespace torvel
