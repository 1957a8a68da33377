/*
 * Checks read_word_list against malformed and valid count lines, entry lines with comments, spaces
 * and slashes, mixed line ends, and the RuneError message texts. Each entry case is wrapped into a
 * one-entry document.
 */
#include "torvel-core/spell/rune/word_list.hpp"

#include <gtest/gtest.h>

namespace torvel {
namespace {

TEST(WordList, RejectsMalformedItemCounts) {
  // Every text here fails on its first line. "#1" shows that a comment cannot stand in for the
  // count, and "\nword\n" that an empty first line is no count.
  for (std::string_view text : {"", "-5\n", " 55100\n", "55100 \n", "\nword\n", "55,100\n",
                                "18446744073709551616\n", "#1\nword\n", "++5\n", "+\n", "5x"}) {
    auto r = read_word_list(text);
    ASSERT_FALSE(r) << text;
    EXPECT_EQ(r.error().text(), "The provided file's item count was malformed.");
  }
  // A count without a trailing LF is read, and 18446744073709551615 is the largest value that fits
  // in 64 bits.
  for (std::string_view text : {"+55100\n", "0", "18446744073709551615\nword"}) EXPECT_TRUE(read_word_list(text));
}

TEST(WordList, ReadsEntryLines) {
  struct Case {
    std::string_view line;
    std::u32string_view word, flags;
  } cases[] = {
      {"word/", U"word", U""},
      {"word", U"word", U""},
      {"back off/V/", U"back off", U"V/"},
      {"word/N # note", U"word", U"N"},
      {"word/N#note", U"word", U"N"},
      {"word/N   ", U"word", U"N"},
      {"word/N\u3000\u00a0", U"word", U"N"},
      {"word/N S", U"word", U"N S"},
      {"  word/N", U"  word", U"N"},
      {"   ", U"", U""},
      {"  # a comment", U"", U""},
      {"zebrafish/N09gS      # singular and plural", U"zebrafish", U"N09gS"},
      {"New Zealand/Og", U"New Zealand", U"Og"},
      {"café/~N†", U"café", U"~N†"},
  };
  for (const auto& c : cases) {
    // Puts the line after a count of 1 and ends it with an LF, so next_line yields exactly the
    // line under test.
    std::string text = "1\n" + std::string(c.line) + "\n";
    auto r = read_word_list(text);
    ASSERT_TRUE(r) << c.line;
    ASSERT_EQ(r->size(), 1u) << c.line;
    EXPECT_EQ((*r)[0], (WordListEntry{CharString(c.word), std::u32string(c.flags)})) << c.line;
  }
}

TEST(WordList, SkipsEmptyAndCommentLinesAndReadsAnyLineEnd) {
  // CRLF and LF ends are mixed, and the final "c" has no LF. The blank and "#" lines give no
  // entry, so three entries remain.
  auto r = read_word_list("3\r\n\r\n#ticktacktoe/Ng\r\na/N\r\n\nb/V\nc");
  ASSERT_TRUE(r);
  std::vector<WordListEntry> want{{CharString(U"a"), U"N"}, {CharString(U"b"), U"V"}, {CharString(U"c"), U""}};
  EXPECT_EQ(*r, want);
  // A count with no entries after it gives an empty list, because the count is not checked against
  // the lines.
  EXPECT_TRUE(read_word_list("55100\n")->empty());
  EXPECT_TRUE(read_word_list("55100")->empty());
}

TEST(RuneError, Texts) {
  EXPECT_EQ((RuneError{RuneError::MalformedJson{"expected value", 3, 7}}).text(),
            "Received malformed JSON at line 3, column 7: expected value");
  EXPECT_EQ((RuneError{MatcherError{0}}).text(), "An error occurred with a condition: Unmatched bracket at index: 0");
  EXPECT_EQ((RuneError{RuneError::AffixFlag{}}).text(), "Expected affix flag to be exactly one character.");
}

}  // namespace
}  // namespace torvel
