/*
 * Tests the text helpers. Trimming follows Unicode White_Space, characters are counted and cut by
 * scalar value with stray bytes counted singly, and validity rejects overlong, surrogate,
 * out-of-range, truncated and mis-continued sequences. Repair turns each bad byte into one U+FFFD,
 * and lower-casing uses full mappings.
 */
#include "core/text.hpp"

#include <gtest/gtest.h>

namespace core {
namespace {

TEST(Text, TrimUsesUnicodeWhiteSpace) {
  EXPECT_EQ(trim("\u3000\u00A0 a b\u2029\t"), "a b");
  EXPECT_EQ(trim_start("\n x \n"), "x \n");
  EXPECT_EQ(trim_end("\n x \u205F"), "\n x");
  // Zero-width space is not White_Space.
  EXPECT_EQ(trim("\u200Bx"), "\u200Bx");
  EXPECT_TRUE(is_blank(" \u2028\r\n"));
  // The byte FF decodes as U+FFFD, which is not white space, so the text is not blank.
  EXPECT_FALSE(is_blank("\xFF"));
}

TEST(Text, CountsAndCutsCharacters) {
  // Seven characters: n, a, ï, v, e, the space and the emoji.
  EXPECT_EQ(char_count("na\u00EFve \U0001F600"), 7u);
  EXPECT_EQ(cut_chars("\u00E9\u00E9\u00E9", 2), "\u00E9\u00E9");
  EXPECT_EQ(cut_chars("ab", 5), "ab");
  // A stray byte counts as one character.
  EXPECT_EQ(char_count("a\xC3"), 2u);
}

TEST(Text, Utf8Validity) {
  EXPECT_TRUE(is_valid_utf8("plain \u00E9 \uFFFD \U0010FFFF"));
  for (const char* bad : {"\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE9t\xE9", "\xC3"}) {
    EXPECT_FALSE(is_valid_utf8(bad)) << bad;
    EXPECT_TRUE(is_valid_utf8(to_valid_utf8(bad))) << bad;
  }
  EXPECT_EQ(to_valid_utf8("\xFF bad"), "\uFFFD bad");
  // Here E9 is followed by 't', which is not a continuation byte, so each E9 is replaced on its
  // own.
  EXPECT_EQ(to_valid_utf8("\xE9t\xE9"), "\uFFFDt\uFFFD");
  EXPECT_EQ(to_valid_utf8("ok \u00E9 \uFFFD"), "ok \u00E9 \uFFFD");
}

TEST(Text, FullLowerCase) {
  EXPECT_EQ(to_lower("ABC def"), "abc def");
  // The Kelvin sign (U+212A) lower-cases to the ASCII letter k.
  EXPECT_EQ(to_lower("\u00C9COLE \u212A"), "\u00E9cole k");
  EXPECT_EQ(to_lower("\u0130"), "i\u0307");  // full mapping, not one-to-one
}

}  // namespace
}  // namespace core
