/*
 * Classifies characters for the lexer, with an ASCII fast path before each ICU property lookup. It
 * also maps case one character at a time and folds a fixed set of code points to ASCII hyphen,
 * apostrophe and quote. It matches words case-insensitively against byte strings and consumes
 * Roman numeral digit groups. `normalize_word_chars` and `lowercase_chars` first scan for the
 * first character they would change. When nothing changes, they wrap the input slice without
 * building new storage.
 */
#include "torvel-core/lexing/chars.hpp"

#include <algorithm>

#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/ustring.h>

#include "torvel-core/lexing/punctuation.hpp"

namespace torvel {

bool is_white_space(char32_t c) {
  // In ASCII, whitespace is the space and the tab through carriage return controls.
  if (c < 0x80) return c == U' ' || (c >= U'\t' && c <= U'\r');
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

bool is_alphabetic(char32_t c) {
  if (c < 0x80) return is_ascii_letter(c);
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

bool has_lowercase_property(char32_t c) {
  if (c < 0x80) return c >= U'a' && c <= U'z';
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_LOWERCASE);
}

bool has_uppercase_property(char32_t c) {
  if (c < 0x80) return c >= U'A' && c <= U'Z';
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE);
}

bool is_numeric(char32_t c) {
  if (c < 0x80) return is_ascii_digit(c);
  // Unicode digits, letter numbers and other numbers all count, so superscripts and Roman numeral
  // letters are numeric.
  const auto mask = U_GET_GC_MASK(static_cast<UChar32>(c));
  return (mask & (U_GC_ND_MASK | U_GC_NL_MASK | U_GC_NO_MASK)) != 0;
}

bool is_alphanumeric(char32_t c) {
  if (c < 0x80) return is_ascii_alphanumeric(c);
  return is_alphabetic(c) || is_numeric(c);
}

namespace {

struct Range {
  char32_t first, last;
};

bool in_ranges(char32_t c, std::span<const Range> ranges) {
  for (const Range& r : ranges) {
    if (c >= r.first && c <= r.last) return true;
  }
  return false;
}

constexpr Range symbol_blocks[] = {
    {0x2600, 0x26FF},    // Miscellaneous Symbols
    {0xFE00, 0xFE0F},    // Variation Selectors
    {0xFFF0, 0xFFFF},    // Specials
    {0x1F600, 0x1F64F},  // Emoticons
    {0x1F900, 0x1F9FF},  // Supplemental Symbols and Pictographs
};

constexpr Range cjk_blocks[] = {
    {0x1100, 0x11FF},   {0x2E80, 0x2EFF},   {0x3000, 0x303F},   {0x3040, 0x309F},
    {0x3130, 0x318F},   {0x31C0, 0x31EF},   {0x3200, 0x32FF},   {0x3300, 0x33FF},
    {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA960, 0xA97F},   {0xAC00, 0xD7AF},
    {0xD7B0, 0xD7FF},   {0xF900, 0xFAFF},   {0xFE30, 0xFE4F},   {0x20000, 0x2A6DF},
    {0x2A700, 0x2B73F}, {0x2B740, 0x2B81F}, {0x2B820, 0x2CEAF}, {0x2CEB0, 0x2EBEF},
    {0x2EBF0, 0x2EE5F}, {0x2F800, 0x2FA1F}, {0x30000, 0x3134F}, {0x31350, 0x323AF},
};

// Characters a terminal draws with no width: combining and enclosing marks,
// format characters (but the soft hyphen), Hangul medial and final jamo and
// the default-ignorable ones.
bool has_zero_width(char32_t c) {
  const auto ch = static_cast<UChar32>(c);
  if (c == 0x00AD) return false;
  if (c >= 0x1160 && c <= 0x11FF) return true;
  if (c == 0x200B) return true;
  const auto mask = U_GET_GC_MASK(ch);
  if ((mask & (U_GC_MN_MASK | U_GC_ME_MASK | U_GC_CF_MASK)) != 0) return true;
  return u_hasBinaryProperty(ch, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

}  // namespace

bool is_cjk_block_char(char32_t c) { return in_ranges(c, cjk_blocks); }

// Non-ASCII checks run cheapest first, and a character passes only if it is alphabetic, outside
// the CJK blocks and in the Latin script, with a successful script lookup.
bool is_word_char(char32_t c) {
  if (c < 0x80) return is_ascii_letter(c);
  if (is_white_space(c) || is_numeric(c)) return false;
  if (in_ranges(c, symbol_blocks)) return false;
  // This rejects the C1 control range 0x80 to 0x9F.
  if (c <= 0x9F) return false;
  if (has_zero_width(c)) return false;
  if (lex_punctuation(c)) return false;
  if (!is_alphabetic(c)) return false;
  if (is_cjk_block_char(c)) return false;
  UErrorCode error = U_ZERO_ERROR;
  return uscript_getScript(static_cast<UChar32>(c), &error) == USCRIPT_LATIN && U_SUCCESS(error);
}

namespace {

char32_t normalized(char32_t c) {
  switch (c) {
    case 0x2013: case 0x2014: case 0x2212: case 0xFF0D: return U'-';
    case 0x2018: case 0x2019: case 0x02BC: case 0xFF07: return U'\'';
    case 0x201C: case 0x201D: case 0xFF02: return U'"';
    default: return c;
  }
}

// Only characters with the lowercase property count, so digits and hyphens end the fast prefix in
// lowercase_chars.
bool is_lower(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= 0x80 && has_lowercase_property(c)); }

}  // namespace

void append_full_case(CharString& out, char32_t c, bool upper) {
  if (c < 0x80) {
    if (upper) out.push_back(c >= U'a' && c <= U'z' ? c - 0x20 : c);
    else out.push_back(c >= U'A' && c <= U'Z' ? c + 0x20 : c);
    return;
  }
  UChar in[2];
  int32_t in_len = 0;
  UBool error_flag = false;
  // A scalar above U+FFFF needs two UTF-16 units, which is why in holds two.
  U16_APPEND(in, in_len, 2, static_cast<UChar32>(c), error_flag);
  UChar mapped[8];
  UErrorCode error = U_ZERO_ERROR;
  // One character at a time, so no context (such as a final sigma) applies.
  const int32_t n = upper ? u_strToUpper(mapped, 8, in, in_len, "", &error)
                          : u_strToLower(mapped, 8, in, in_len, "", &error);
  // A mapping longer than the 8 units of mapped fails with an overflow error, and the character is
  // kept unchanged rather than truncated.
  if (U_FAILURE(error) || error_flag) {
    out.push_back(c);
    return;
  }
  // One character may map to several, for example ß to "SS", so every code point of the result is
  // appended.
  for (int32_t i = 0; i < n;) {
    UChar32 cp;
    U16_NEXT(mapped, i, n, cp);
    out.push_back(static_cast<char32_t>(cp));
  }
}

MaybeCopied<std::vector<char32_t>> normalize_word_chars(CharSlice chars) {
  std::size_t i = 0;
  while (i < chars.size() && normalized(chars[i]) == chars[i]) ++i;
  // When no character normalizes differently, no vector is built.
  if (i == chars.size()) return MaybeCopied<std::vector<char32_t>>(chars);
  std::vector<char32_t> out(chars.begin(), chars.end());
  for (; i < out.size(); ++i) out[i] = normalized(out[i]);
  return MaybeCopied<std::vector<char32_t>>(std::move(out));
}

MaybeCopied<CharString> lowercase_chars(CharSlice chars) {
  std::size_t i = 0;
  while (i < chars.size() && is_lower(chars[i])) ++i;
  if (i == chars.size()) return MaybeCopied<CharString>(chars);
  // The already-lowercase prefix is copied as is; for "cAt" i is 1, so out starts as "c" and only
  // "At" goes through case mapping.
  CharString out(chars.substr(0, i));
  // This is only a size hint; full case mapping may produce more characters than the input.
  out.reserve(chars.size());
  for (; i < chars.size(); ++i) append_full_case(out, chars[i], false);
  return MaybeCopied<CharString>(std::move(out));
}

bool chars_match_str(CharSlice chars, std::string_view text) {
  // Each character takes at least one UTF-8 byte, so more characters than bytes can never match.
  if (chars.size() > text.size()) return false;
  // The texts are ASCII lower case in practice: compare them directly, and
  // decode any other text.
  if (std::all_of(text.begin(), text.end(), [](char b) { return static_cast<unsigned char>(b) < 0x80; })) {
    if (chars.size() != text.size()) return false;
    for (std::size_t i = 0; i < chars.size(); ++i) {
      const char32_t c = chars[i] >= U'A' && chars[i] <= U'Z' ? chars[i] + 0x20 : chars[i];
      // Only chars is folded, and only for ASCII A to Z, so the text must already be lower case to
      // match an uppercase word.
      if (c != static_cast<unsigned char>(text[i])) return false;
    }
    return true;
  }
  // Decoding yields one character per scalar, so sizes compare in characters, not bytes.
  const std::u32string decoded = decode_utf8(text);
  if (decoded.size() != chars.size()) return false;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const char32_t c = chars[i] >= U'A' && chars[i] <= U'Z' ? chars[i] + 0x20 : chars[i];
    if (c != decoded[i]) return false;
  }
  return true;
}

bool chars_match_any_str(CharSlice chars, std::span<const std::string_view> texts) {
  for (std::string_view t : texts) {
    if (chars_match_str(chars, t)) return true;
  }
  return false;
}

bool chars_match_any_str(CharSlice chars, std::initializer_list<std::string_view> texts) {
  return chars_match_any_str(chars, std::span<const std::string_view>(texts.begin(), texts.size()));
}

// Consumes at most one Roman digit group from the front of rest, such as "IX", "IV", "III" or
// "VIII" with one, five and ten as I, V and X. A leading one is followed by either ten or five, or
// by up to two more ones. A leading five takes up to three ones. Anything else is left unconsumed.
void roman_digit_group(CharSlice& rest, char32_t one, char32_t five, char32_t ten) {
  auto take = [&](char32_t c) {
    if (rest.empty() || rest.front() != c) return false;
    rest.remove_prefix(1);
    return true;
  };
  if (take(one)) {
    if (take(ten) || take(five)) return;
    for (int k = 0; k < 2 && take(one); ++k) {
    }
  } else if (take(five)) {
    for (int k = 0; k < 3 && take(one); ++k) {
    }
  }
}

}  // namespace torvel
