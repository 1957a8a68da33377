/*
 * Converts between UTF-8 bytes and Unicode scalar values and grows a `CharString`'s storage.
 * Decoding never fails: each malformed sequence becomes U+FFFD. Encoding replaces surrogates and
 * values above U+10FFFF with U+FFFD, so its output is always valid UTF-8.
 */
#include "torvel-core/lexing/char_string.hpp"

namespace torvel {

std::u32string decode_utf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    const unsigned char b = *p;
    if (b < 0x80) {
      out.push_back(b);
      ++p;
      continue;
    }
    std::size_t need = 0;
    char32_t c = 0, min = 0;
    // Lead bytes below 0xC2 and above 0xF4 fall to the else branch, since they can only begin
    // overlong or out-of-range sequences.
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1, c = b & 0x1F, min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2, c = b & 0x0F, min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3, c = b & 0x07, min = 0x10000;
    } else {
      out.push_back(U'\uFFFD');
      ++p;
      continue;
    }
    std::size_t got = 0;
    while (got < need && p + 1 + got < end && (p[1 + got] & 0xC0) == 0x80) {
      c = (c << 6) | (p[1 + got] & 0x3F);
      ++got;
    }
    if (got < need || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      // A malformed sequence: replace its lead byte and resume after the
      // continuation bytes that were read.
      out.push_back(U'\uFFFD');
      // For example E2 82 followed by end of text reads one continuation, got 1 < need 2, so one
      // U+FFFD is pushed and p advances 2.
      p += 1 + got;
      continue;
    }
    out.push_back(c);
    p += 1 + need;
  }
  return out;
}

void append_utf8(std::string& out, CharSlice chars) {
  for (char32_t c : chars) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      // A surrogate cannot be encoded as UTF-8, so it becomes U+FFFD.
      if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      if (c > 0x10FFFF) c = 0xFFFD;
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
}

std::string encode_utf8(CharSlice chars) {
  std::string out;
  out.reserve(chars.size());
  append_utf8(out, chars);
  return out;
}

CharString CharString::from_utf8(std::string_view text) {
  return CharString(decode_utf8(text));
}

void CharString::reserve(std::size_t n) {
  if (n <= capacity_) return;
  // Growth at least doubles: with capacity 16 and n = 17 the new capacity is 32, which keeps
  // repeated push_back amortised.
  std::size_t cap = std::max<std::size_t>(n, std::size_t{capacity_} * 2);
  auto* heap = new char32_t[cap];
  std::copy(data(), data() + size_, heap);
  // The copy must come before release, which frees the old heap buffer that data() still points
  // to.
  release();
  heap_ = heap;
  capacity_ = static_cast<std::uint32_t>(cap);
}

}  // namespace torvel
