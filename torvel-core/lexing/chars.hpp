// Character classes of the lexer and the small helpers on a word's
// characters that the dictionary and the rules share.
#pragma once

#include <initializer_list>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "torvel-core/lexing/char_string.hpp"

namespace torvel {

inline bool is_ascii_letter(char32_t c) { return (c | 0x20) >= U'a' && (c | 0x20) <= U'z'; }
inline bool is_ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }
inline bool is_ascii_alphanumeric(char32_t c) { return is_ascii_letter(c) || is_ascii_digit(c); }
inline bool is_hex_digit(char32_t c) {
  return is_ascii_digit(c) || ((c | 0x20) >= U'a' && (c | 0x20) <= U'f');
}

// Unicode properties (through ICU).
bool is_white_space(char32_t c);
bool is_alphabetic(char32_t c);
bool has_lowercase_property(char32_t c);
bool has_uppercase_property(char32_t c);
// General category Nd, Nl or No.
bool is_numeric(char32_t c);
// An ASCII letter or digit, an Alphabetic character or a numeric one.
bool is_alphanumeric(char32_t c);
// The blocks of CJK ideographs, kana and Hangul the lexer sets apart.
bool is_cjk_block_char(char32_t c);
// A letter of the Latin script: what the lexer takes into a word.
bool is_word_char(char32_t c);

// A result that is either the input, borrowed, or a changed copy.
template <class Copy>
class MaybeCopied {
 public:
  explicit MaybeCopied(CharSlice borrowed) : value_(borrowed) {}
  explicit MaybeCopied(Copy copy) : value_(std::move(copy)) {}
  bool copied() const { return std::holds_alternative<Copy>(value_); }
  CharSlice view() const {
    if (const auto* c = std::get_if<Copy>(&value_)) return CharSlice(c->data(), c->size());
    return std::get<CharSlice>(value_);
  }

 private:
  std::variant<CharSlice, Copy> value_;
};

// Look-alike dashes, apostrophes and double quotes replaced by their ASCII
// forms; the input itself when none occurs.
MaybeCopied<std::vector<char32_t>> normalize_word_chars(CharSlice chars);
// Appends the character's full, language-independent upper- or lower-case
// mapping (one to three characters).
void append_full_case(CharString& out, char32_t c, bool upper);
// Each character's full lower-case mapping (which may lengthen the word);
// the input itself when every character is already lower case.
MaybeCopied<CharString> lowercase_chars(CharSlice chars);
// The characters with only A to Z lowered equal the (lower-case) text.
bool chars_match_str(CharSlice chars, std::string_view text);
bool chars_match_any_str(CharSlice chars, std::span<const std::string_view> texts);
bool chars_match_any_str(CharSlice chars, std::initializer_list<std::string_view> texts);

// Consumes one roman-numeral digit group (i, ii, iii, iv, v to viii, ix with
// the letters one, five and ten) from the front of `rest`.
void roman_digit_group(CharSlice& rest, char32_t one, char32_t five, char32_t ten);

}  // namespace torvel
