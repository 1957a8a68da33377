/*
 * Parses affix-rule condition texts into a list of one-character tests and checks a word's first
 * or last characters against them. Parsing walks the UTF-8 text one character at a time; a "[" set
 * runs up to the next "]" byte. Matching takes a window of exactly as many characters as there are
 * elements and requires every element to accept its character.
 */
#include "torvel-core/spell/rune/matcher.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "torvel-core/lexing/char_string.hpp"

namespace torvel {

namespace {
// The char that starts at byte i of UTF-8 text; i moves past it.
char32_t next_char(std::string_view text, std::size_t& i) {
  auto lead = static_cast<unsigned char>(text[i]);
  // The length comes from the lead byte. A stray continuation byte, below 0xC0, is taken as one
  // byte.
  std::size_t len = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  // The length is clamped so a sequence cut short at the end never reads past the text.
  len = std::min(len, text.size() - i);
  std::u32string c = decode_utf8(text.substr(i, len));
  i += len;
  // Bytes that decode to nothing become U+FFFD, so the parse still moves on.
  return c.empty() ? U'\uFFFD' : c[0];
}
}  // namespace

bool MatcherElement::matches(char32_t c) const {
  switch (kind) {
    case Kind::Char:
      return chars[0] == c;
    case Kind::AnyOf:
      return chars.find(c) != std::u32string::npos;
    case Kind::NoneOf:
      return chars.find(c) == std::u32string::npos;
    // `Any` accepts every character, through the return after the switch.
    case Kind::Any:
      break;
  }
  return true;
}

std::string MatcherError::text() const { return fmt::format("Unmatched bracket at index: {}", index); }

std::expected<Matcher, MatcherError> Matcher::parse(std::string_view condition) {
  Matcher m;
  std::size_t i = 0;
  while (i < condition.size()) {
    char32_t c = next_char(condition, i);
    if (c == U'.') {
      m.elements_.push_back({MatcherElement::Kind::Any, {}});
    } else if (c == U'[') {
      // "[" is one byte, so its offset is one before `i`. For "[ab" that gives 0, which becomes
      // the error index.
      std::size_t open = i - 1;
      // Searching for the byte "]" cannot hit inside a multibyte character, since UTF-8 never uses
      // ASCII bytes there.
      std::size_t close = condition.find(']', i);
      if (close == std::string_view::npos) return std::unexpected(MatcherError{open});
      std::u32string set = decode_utf8(condition.substr(i, close - i));
      // "[^]" gives an empty NoneOf, which accepts any character. "[]" gives an empty AnyOf, which
      // accepts none.
      if (!set.empty() && set[0] == U'^')
        m.elements_.push_back({MatcherElement::Kind::NoneOf, set.substr(1)});
      else
        m.elements_.push_back({MatcherElement::Kind::AnyOf, std::move(set)});
      i = close + 1;
    } else {
      m.elements_.push_back({MatcherElement::Kind::Char, std::u32string(1, c)});
    }
  }
  return m;
}

bool Matcher::matches(std::u32string_view word, AffixKind kind) const {
  std::size_t n = elements_.size();
  // A matcher with no elements has a window of zero characters, so it fits every word, even an
  // empty one.
  if (word.size() < n) return false;
  // Example: "[^aeiou]y" against "happy" as a suffix tests the window "py", where "p" is no vowel
  // and "y" is "y", so it matches.
  std::u32string_view window = kind == AffixKind::Suffix ? word.substr(word.size() - n) : word.substr(0, n);
  for (std::size_t k = 0; k < n; ++k)
    if (!elements_[k].matches(window[k])) return false;
  return true;
}

}  // namespace torvel
