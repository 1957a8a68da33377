#include "app/store/utf8_cut.hpp"

#include <cstdint>

namespace lumiro {
namespace {

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Decodes the character starting at `i` (which must not be a continuation
// byte); returns U+FFFD for anything malformed. `end` receives the index
// after it.
char32_t decode_at(std::string_view s, std::size_t i, std::size_t& end) {
  auto b = static_cast<unsigned char>(s[i]);
  std::size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
  char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  std::size_t j = i + 1;
  for (; j < i + len && j < s.size() && is_continuation(s[j]); ++j) cp = (cp << 6) | (s[j] & 0x3F);
  if (j != i + len || (b >= 0x80 && len == 1)) cp = 0xFFFD;
  while (j < s.size() && is_continuation(s[j])) ++j;
  end = j;
  return cp;
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

}  // namespace

std::string_view utf8_prefix(std::string_view text, std::size_t count) {
  std::size_t i = 0;
  for (std::size_t n = 0; i < text.size() && n < count; ++n) {
    ++i;
    while (i < text.size() && is_continuation(text[i])) ++i;
  }
  return text.substr(0, i);
}

std::string_view utf8_suffix(std::string_view text, std::size_t count) {
  std::size_t i = text.size();
  for (std::size_t n = 0; i > 0 && n < count; ++n) {
    --i;
    while (i > 0 && is_continuation(text[i])) --i;
  }
  return text.substr(i);
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t next = 0;
    if (!is_white_space(decode_at(text, begin, next))) break;
    begin = next;
  }
  std::size_t end = text.size();
  while (end > begin) {
    std::size_t start = end - 1;
    while (start > begin && is_continuation(text[start])) --start;
    std::size_t next = 0;
    if (!is_white_space(decode_at(text, start, next)) || next != end) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

}  // namespace lumiro
