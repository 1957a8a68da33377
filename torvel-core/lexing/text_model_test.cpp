/*
 * Tests the text model under the lexer: the inline-or-heap character string, UTF-8 decoding and
 * encoding, span lookups in a source, the word-across-whitespace search, punctuation equality,
 * token copies and the word-character helpers. Most tests run a table of cases through one
 * function and print the input on failure, so a failing row can be told apart. Death tests check
 * that spans outside the source stop the program.
 */
#include <gtest/gtest.h>

#include "torvel-core/lexing/chars.hpp"
#include "torvel-core/lexing/token.hpp"

namespace torvel {
namespace {

// Sixteen characters fit inline. The seventeenth push moves the string to the heap, and its
// contents must survive the move.
TEST(CharString, InlineUpToSixteenCharacters) {
  CharString s(U"abcdefghijklmnop");
  EXPECT_EQ(s.size(), 16u);
  EXPECT_FALSE(s.on_heap());
  s.push_back(U'q');
  EXPECT_TRUE(s.on_heap());
  EXPECT_EQ(s.view(), U"abcdefghijklmnopq");

  CharString copy = s;
  CharString moved = std::move(s);
  EXPECT_EQ(copy, moved);
  EXPECT_TRUE(s.empty());  // NOLINT: a moved-from string is empty and usable
  s.append(U"xyz");
  EXPECT_EQ(s.view(), U"xyz");
  EXPECT_LT(CharString(U"abc"), CharString(U"abd"));
}

// Each malformed sequence becomes U+FFFD. The overlong pair gives one replacement per byte, while
// a surrogate's three bytes give a single one. The first case mixes one-, two-, three- and
// four-byte forms.
TEST(Utf8, DecodesAndReplacesMalformedBytes) {
  struct Case {
    std::string bytes;
    std::u32string chars;
  } cases[] = {
      {"a\xC3\xA9\xE2\x80\x99\xF0\x9F\x98\x80", U"a\u00E9\u2019\U0001F600"},
      {"\xFF" "a", U"\uFFFDa"},
      {"\xC3", U"\uFFFD"},                  // cut short at the end
      {"\xE2\x80" "a", U"\uFFFDa"},         // cut short before an ASCII byte
      {"\xC0\xAF", U"\uFFFD\uFFFD"},        // overlong
      {"\xED\xA0\x80", U"\uFFFD"},          // a surrogate
  };
  for (const Case& c : cases) EXPECT_EQ(decode_utf8(c.bytes), c.chars) << c.bytes;
  EXPECT_EQ(encode_utf8(U"a\u00E9\U0001F600"), "a\xC3\xA9\xF0\x9F\x98\x80");
}

// An empty span is checked before any bounds, so {1000, 1000} on a three-character source gives
// empty text instead of stopping.
TEST(SpanContent, EmptySpansNeverFail) {
  const std::u32string source = U"abc";
  const Span far{1000, 1000};
  EXPECT_TRUE(span_content(far, source).empty());
  EXPECT_EQ(span_content_string(far, source), "");
  EXPECT_EQ(span_content(Span{1, 3}, source), U"bc");  // ends one past the last character
  // The string form is UTF-8, so one emoji character yields four bytes.
  EXPECT_EQ(span_content_string(Span{0, 1}, U"\U0001F600").size(), 4u);
}

// {0, 8} ends past the six characters and {4, 2} runs backwards; both are fatal.
TEST(SpanContentDeathTest, SpanOutsideTheSourceStops) {
  const std::u32string source = U"secret";
  EXPECT_DEATH(span_content(Span{0, 8}, source), "Failed to get content for span\\.");
  EXPECT_DEATH(span_content(Span{4, 2}, source), "Failed to get content for span\\.");
  // The message names the span but never the text.
  EXPECT_DEATH(span_content_string(Span{2, 8}, source),
               "Could not get position Span \\{ start: 2, end: 8, span_type: char \\} within a "
               "source of 6 characters");
}

// The tokens are word, space, word, comma, word. From index 0 with offset 1, the space at 1 lies
// between and the word at 2 is returned. From 1 with offset -1 the far index is -1. The last two
// rows need arithmetic wider than 64 bits to reject their indices.
TEST(WordAcrossSpace, FindsTheNeighbourOverOneSpace) {
  const std::vector<Token> tokens = {
      {{0, 1}, Word{}}, {{1, 2}, Space{1}}, {{2, 3}, Word{}}, {{3, 4}, Punctuation(PunctuationKind::Comma)},
      {{4, 5}, Word{}}};
  struct Case {
    std::uint64_t index;
    std::int64_t offset;
    const Token* want;
  } cases[] = {
      {0, 1, &tokens[2]},
      {2, -1, &tokens[0]},
      {2, 1, nullptr},   // punctuation between
      {1, -1, nullptr},  // index -1
      {4, 1, nullptr},
      {0, INT64_MAX, nullptr},
      {UINT64_MAX, -1, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(word_across_space(tokens, c.index, c.offset), c.want) << c.index << " " << c.offset;
  }
}

// Two quotes with no twin are equal. Setting a twin on one makes them differ until the other gets
// the same twin.
TEST(Punctuation, QuotesCompareByTwin) {
  Punctuation open(PunctuationKind::Quote), other(PunctuationKind::Quote);
  EXPECT_EQ(open, other);
  open.twin = 3;
  EXPECT_NE(open, other);
  other.twin = 3;
  EXPECT_EQ(open, other);
  EXPECT_NE(Punctuation::of(Currency::Euro), Punctuation::of(Currency::Dollar));
  EXPECT_EQ(lex_punctuation(U'\u20B9'), Punctuation::of(Currency::Rupee));
  EXPECT_FALSE(lex_punctuation(U'"'));
}

TEST(TokenClone, CopyOwnsItsMetadata) {
  Token copy;
  {
    DictWordMetadata m;
    m.noun = NounData{};
    m.derived_from.insert(CanonicalWordId{9});
    Token original{{0, 3}, Word{m}};
    copy = token_clone(original);
  }
  ASSERT_TRUE(copy.as<Word>()->metadata);
  EXPECT_TRUE(copy.as<Word>()->metadata->derived_from.contains(CanonicalWordId{9}));
}

// Unchanged input comes back as a view of the caller's own characters, with the same data pointer.
// The curly apostrophe, the em dash and the left double quote map to ASCII, while U+2015 stays as
// it is.
TEST(WordChars, NormaliseAndLowerCopyOnlyWhenNeeded) {
  const std::u32string plain = U"dont";
  EXPECT_FALSE(normalize_word_chars(plain).copied());
  EXPECT_EQ(normalize_word_chars(plain).view().data(), plain.data());
  EXPECT_EQ(normalize_word_chars(U"don\u2019t\u2014\u201Cx\u2015").view(), U"don't-\"x\u2015");

  struct Case {
    std::u32string in, out;
    bool copied;
  } cases[] = {
      {U"word", U"word", false},
      {U"\u00E9t\u00E9", U"\u00E9t\u00E9", false},
      {U"co-op", U"co-op", true},
      {U"don't", U"don't", true},
      {U"4th", U"4th", true},
      {U"Hello", U"hello", true},
      {U"\u0130stanbul", U"i\u0307stanbul", true},  // one character longer
      {U"\u03A3\u03A3", U"\u03C3\u03C3", true},     // no final-sigma context
  };
  for (const Case& c : cases) {
    auto lower = lowercase_chars(c.in);
    EXPECT_EQ(lower.view(), c.out) << encode_utf8(c.in);
    EXPECT_EQ(lower.copied(), c.copied) << encode_utf8(c.in);
  }
}

// Only A to Z fold, and the lengths must match: "CLAIMS" fails against "claim", and capital É does
// not match é. An empty list of candidates never matches.
TEST(WordChars, MatchFoldsOnlyAsciiCapitals) {
  EXPECT_TRUE(chars_match_str(U"CLAIM", "claim"));
  EXPECT_FALSE(chars_match_str(U"CLAIMS", "claim"));
  EXPECT_FALSE(chars_match_str(U"\u00C9t\u00E9", "\u00E9t\u00E9"));
  EXPECT_TRUE(chars_match_str(U"\u00E9t\u00E9", "\u00E9t\u00E9"));
  EXPECT_FALSE(chars_match_any_str(U"a", std::span<const std::string_view>{}));
  EXPECT_TRUE(chars_match_any_str(U"Till", {"until", "till"}));
}

// Latin letters count, accented ones and the feminine ordinal indicator included. Digits of any
// script, fractions, spaces, underscore, apostrophe, other scripts, combining marks and symbols do
// not.
TEST(WordChars, LatinLettersOnlyAreWordCharacters) {
  struct Case {
    char32_t c;
    bool word;
  } cases[] = {
      {U'a', true},       {U'Z', true},       {U'\u00E9', true},  {U'\u0141', true},
      {U'\u1E9E', true},  {U'7', false},      {U'\u0663', false}, {U'\u00BD', false},
      {U' ', false},      {U'\u00A0', false}, {U'_', false},      {U'\u2019', false},
      {U'\u03B1', false}, {U'\u0436', false}, {U'\u4E2D', false}, {U'\uAC00', false},
      {U'\u0301', false}, {U'\u2600', false}, {U'\U0001F600', false}, {U'\u00AA', true},
  };
  for (const Case& c : cases) EXPECT_EQ(is_word_char(c.c), c.word) << std::hex << unsigned(c.c);
}

// One call consumes at most one decimal place, built from the one, five and ten characters. "iiii"
// consumes three characters and leaves one, "x" alone is left whole, and "vix" consumes "vi" and
// leaves "x".
TEST(RomanDigitGroup, ConsumesOneDecimalPlace) {
  struct Case {
    std::u32string in;
    std::size_t left;
  } cases[] = {{U"viii", 0}, {U"ix", 0}, {U"iv", 0}, {U"iiii", 1}, {U"x", 1}, {U"vix", 1}, {U"", 0}};
  for (const Case& c : cases) {
    CharSlice rest = c.in;
    roman_digit_group(rest, U'i', U'v', U'x');
    EXPECT_EQ(rest.size(), c.left) << encode_utf8(c.in);
  }
}

}  // namespace
}  // namespace torvel
