// Unicode helpers over UTF-8 text shared by the text services: white space,
// trimming, character counts and lower-casing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace core {

// One decoded character. An invalid or truncated sequence decodes as U+FFFD
// spanning one byte, so a walk over any bytes always moves forward.
struct Utf8Char {
  char32_t cp;
  std::size_t len;
};
Utf8Char decode_utf8(std::string_view text, std::size_t pos);

bool is_valid_utf8(std::string_view text);
// The text with every invalid or truncated sequence replaced by U+FFFD.
std::string to_valid_utf8(std::string_view text);

// The Unicode White_Space property.
constexpr bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

std::string_view trim(std::string_view text);
std::string_view trim_start(std::string_view text);
std::string_view trim_end(std::string_view text);
bool is_blank(std::string_view text);
bool has_white_space(std::string_view text);

// Number of characters (Unicode scalar values).
std::size_t char_count(std::string_view text);
// The first n characters of text.
std::string_view cut_chars(std::string_view text, std::size_t n);

// Full Unicode lower-case mapping.
std::string to_lower(std::string_view text);

// Unicode Alphabetic property.
bool is_alphabetic(char32_t c);

}  // namespace core
