/*
 * UTF-8 helpers built on one strict decoder, next_scalar, which rejects overlong forms, surrogates
 * and values past U+10FFFF. Trimming and counting stop or fail at the first malformed sequence.
 * The control-character scan steps over bad bytes one at a time.
 */
#include "app/text.hpp"

#include <cstdint>

namespace lumiro {
namespace {

// Decodes the scalar at TEXT[I], advancing I; none for a malformed sequence.
std::optional<char32_t> next_scalar(std::string_view text, std::size_t& i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char b = byte(i);
  std::size_t len;
  char32_t cp;
  // C0 and C1 would only start overlong two-byte forms and lead bytes from F5 would pass U+10FFFF,
  // so they and stray continuation bytes reach the last branch. For example, C3 A9 gives (0x03 <<
  // 6) | 0x29 = U+00E9.
  if (b < 0x80) {
    ++i;
    return b;
  } else if (b >= 0xC2 && b <= 0xDF) {
    len = 2, cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3, cp = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4, cp = b & 0x07;
  } else {
    return std::nullopt;
  }
  if (i + len > text.size()) return std::nullopt;
  for (std::size_t k = 1; k < len; ++k) {
    unsigned char c = byte(i + k);
    if ((c & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (c & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF.
  if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
    return std::nullopt;
  i += len;
  return cp;
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t i = begin;
    auto c = next_scalar(text, i);
    if (!c || !is_white_space(*c)) break;
    begin = i;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // Backs up over continuation bytes to a lead byte, then requires the decoded scalar to end
    // exactly at END, so a malformed tail stops the trim.
    std::size_t start = end - 1;
    while (start > begin && is_continuation(text[start])) --start;
    std::size_t i = start;
    auto c = next_scalar(text, i);
    if (!c || i != end || !is_white_space(*c)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::optional<std::size_t> utf8_length(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++n)
    if (!next_scalar(text, i)) return std::nullopt;
  return n;
}

std::string_view utf8_prefix(std::string_view text, std::size_t count) {
  std::size_t i = 0;
  for (std::size_t n = 0; n < count && i < text.size(); ++n)
    if (!next_scalar(text, i)) break;
  return text.substr(0, i);
}

std::string_view utf8_suffix(std::string_view text, std::size_t count) {
  std::size_t start = text.size();
  // Counts characters by lead bytes without decoding them, which is why TEXT must be valid UTF-8.
  for (std::size_t n = 0; n < count && start > 0; ++n) {
    --start;
    while (start > 0 && is_continuation(text[start])) --start;
  }
  return text.substr(start);
}

bool has_control_character(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    auto c = next_scalar(text, i);
    if (!c) {
      ++i;
      continue;
    }
    if (*c < 0x20 || (*c >= 0x7F && *c <= 0x9F)) return true;
  }
  return false;
}

}  // namespace lumiro
