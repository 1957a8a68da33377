/*
 * UTF-8 helpers built on one decoder. decode_utf8 reads one scalar value, or reports a bad byte as
 * U+FFFD with length 1, so every walk moves forward. Validation, repair, trimming, white-space
 * search, counting and cutting all step through the text by those lengths. to_lower lower-cases
 * ASCII text directly and hands other text to ICU, and is_alphabetic asks ICU directly.
 */
#include "core/text.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace core {

Utf8Char decode_utf8(std::string_view text, std::size_t pos) {
  constexpr Utf8Char bad{0xFFFD, 1};
  // Precondition: pos < text.size().
  const auto b0 = static_cast<unsigned char>(text[pos]);
  if (b0 < 0x80) return {b0, 1};
  std::size_t len = 0;
  char32_t cp = 0;
  char32_t min = 0;
  // Lead bytes C0 and C1 could only start overlong forms, and F5 and above would exceed U+10FFFF.
  // Continuation bytes 80–BF and these other leads fall through to bad.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return bad;
  }
  // A truncated sequence is bad at its lead byte only; any continuation bytes that follow are each
  // decoded as bad in turn, so "a\xC3" counts as two characters.
  if (pos + len > text.size()) return bad;
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(text[pos + i]);
    if ((b & 0xC0) != 0x80) return bad;
    cp = (cp << 6) | (b & 0x3F);
  }
  // This rejects overlong forms (E0 80 AF gives 0x2F, below 0x800), values above the range (F4 90
  // 80 80 gives 0x110000) and surrogates (ED A0 80 gives 0xD800).
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return bad;
  return {cp, len};
}

bool is_valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = decode_utf8(text, i);
    if (c.cp == 0xFFFD && c.len == 1) return false;  // a real U+FFFD takes three bytes
    i += c.len;
  }
  return true;
}

std::string to_valid_utf8(std::string_view text) {
  if (is_valid_utf8(text)) return std::string(text);
  std::string out;
  // The extra space allows for bad bytes, each of which grows from one byte to three.
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size();) {
    const auto c = decode_utf8(text, i);
    if (c.cp == 0xFFFD && c.len == 1)
      out += "\xEF\xBF\xBD";
    else
      out.append(text.substr(i, c.len));
    i += c.len;
  }
  return out;
}

std::string_view trim_start(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = decode_utf8(text, i);
    // An invalid byte decodes as U+FFFD, which is not white space, so trimming stops there.
    if (!is_white_space(c.cp)) break;
    i += c.len;
  }
  return text.substr(i);
}

std::string_view trim_end(std::string_view text) {
  // Walk forward so that the end of the last non-space character is known
  // without decoding backwards.
  std::size_t end = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = decode_utf8(text, i);
    i += c.len;
    // end moves only past non-space characters, so text that is all white space gives end 0 and an
    // empty view.
    if (!is_white_space(c.cp)) end = i;
  }
  return text.substr(0, end);
}

std::string_view trim(std::string_view text) { return trim_end(trim_start(text)); }

bool is_blank(std::string_view text) { return trim_start(text).empty(); }

bool has_white_space(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = decode_utf8(text, i);
    if (is_white_space(c.cp)) return true;
    i += c.len;
  }
  return false;
}

std::size_t char_count(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++n) i += decode_utf8(text, i).len;
  return n;
}

std::string_view cut_chars(std::string_view text, std::size_t n) {
  std::size_t i = 0;
  // The loop stops after n characters or at the end of the text, whichever comes first.
  for (std::size_t k = 0; k < n && i < text.size(); ++k) i += decode_utf8(text, i).len;
  return text.substr(0, i);
}

std::string to_lower(std::string_view text) {
  // ASCII text needs no tables; most texts here are ASCII.
  bool ascii = true;
  // A single byte at or above 0x80 sends the whole text down the ICU path.
  for (const char ch : text) ascii = ascii && static_cast<unsigned char>(ch) < 0x80;
  std::string out;
  if (ascii) {
    out.assign(text);
    for (char& ch : out)
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return out;
  }
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  // The root locale gives the language-neutral full mapping, in which one character can become
  // several.
  u.toLower(icu::Locale::getRoot());
  u.toUTF8String(out);
  return out;
}

bool is_alphabetic(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC); }

}  // namespace core
