/*
 * Checks word_diff four ways: fixed cases that pin exact segments, a pair of inputs on either side
 * of kMaxDiffPairs, random texts that must rebuild both sides, and agreement with table_diff, a
 * plain count-table diff written out in this file. split_space_runs is also checked on its own.
 * The fixed cases fix the tie rule that a removal comes before its addition. They also require
 * that the common prefix and suffix never claim the same token.
 */
#include "core/word_diff.hpp"

#include <algorithm>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace core {
namespace {

using K = DiffKind;
using Segs = std::vector<DiffSegment>;

// The name becomes the test's name through the lambda given to INSTANTIATE_TEST_SUITE_P, so each
// name must be unique and a valid identifier.
struct Case {
  std::string name;
  std::string old_text;
  std::string new_text;
  Segs want;
};

class WordDiffTable : public testing::TestWithParam<Case> {};

TEST_P(WordDiffTable, GivesSegments) {
  const Case& c = GetParam();
  EXPECT_EQ(word_diff(c.old_text, c.new_text), c.want);
}

// In PrefixAndSuffixDoNotOverlap the old tokens a, space, a all match as prefix, so no suffix is
// left and the trailing " a" of the new side is reported as added rather than a shared token being
// counted twice.
INSTANTIATE_TEST_SUITE_P(
    Cases, WordDiffTable,
    testing::Values(
        Case{"BothEmpty", "", "", {}},
        Case{"OnlyAdded", "", "new words here", {{"new words here", K::Added}}},
        Case{"OnlyRemoved", "old words", "", {{"old words", K::Removed}}},
        Case{"Identical", "same text\nhere", "same text\nhere", {{"same text\nhere", K::Same}}},
        Case{"ChangedWord",
             "the cat sat",
             "the dog sat",
             {{"the ", K::Same}, {"cat", K::Removed}, {"dog", K::Added}, {" sat", K::Same}}},
        Case{"ChangedSpaceRun",
             "a b",
             "a  b",
             {{"a", K::Same}, {" ", K::Removed}, {"  ", K::Added}, {"b", K::Same}}},
        Case{"NoBreakSpaceSeparates",
             "one\u00A0two",
             "one\u00A0three",
             {{"one\u00A0", K::Same}, {"two", K::Removed}, {"three", K::Added}}},
        Case{"IdeographicSpaceSeparates",
             "\u732B\u3000\u72AC",
             "\u732B\u3000\u9CE5",
             {{"\u732B\u3000", K::Same}, {"\u72AC", K::Removed}, {"\u9CE5", K::Added}}},
        Case{"TieRemovesFirst", "x", "y", {{"x", K::Removed}, {"y", K::Added}}},
        Case{"CaseMatters", "Word", "word", {{"Word", K::Removed}, {"word", K::Added}}},
        Case{"InsertedInMiddle",
             "keep this line",
             "keep all of this line",
             {{"keep ", K::Same}, {"all of ", K::Added}, {"this line", K::Same}}},
        Case{"PrefixAndSuffixDoNotOverlap",
             "a a",
             "a a a",
             {{"a a", K::Same}, {" a", K::Added}}}),
    [](const auto& info) { return info.param.name; });

// A changed middle of exactly `tokens` tokens whose first and last tokens
// differ between the two sides (the `side` letter), so neither the common
// prefix nor the common suffix trims it.
std::string middle(int tokens, char side) {
  // The leading letter is one token, and each " sN" adds two tokens: a space run and a word.
  std::string s(1, side);
  // For 2000 tokens: (2000 - 2) / 2 = 999 words give 1 + 1998 = 1999 tokens, and the newline or
  // tab ending makes 2000. For 2001 the same 1999 tokens are followed by " b", which adds two
  // more.
  const int words = (tokens - 2) / 2;
  for (int i = 0; i < words; ++i) s += " s" + std::to_string(i);
  // An even count ends in a white-space token, an odd one in a word.
  s += tokens % 2 == 0 ? std::string(side == 'a' ? "\n" : "\t") : std::string(" ") + side;
  return s;
}

// A 2000 by 2000 middle is exactly 4,000,000 pairs, which is not above kMaxDiffPairs, so the table
// runs. A 2000 by 2001 middle is 4,002,000 pairs, which is above it, so the fallback applies.
TEST(WordDiff, FourMillionPairsGetTheTableMoreFallBack) {
  ASSERT_EQ(split_space_runs(middle(2000, 'a')).size(), 2000u);
  ASSERT_EQ(split_space_runs(middle(2001, 'b')).size(), 2001u);
  {
    // The expected five segments are "a" removed, "b" added, the shared " s0 ... s998" as one Same
    // run, "\n" removed, then "\t" added.
    const auto d = word_diff(middle(2000, 'a'), middle(2000, 'b'));
    // The table keeps the shared words between the changed ends.
    ASSERT_EQ(d.size(), 5u);
    EXPECT_EQ(d[0], (DiffSegment{"a", K::Removed}));
    EXPECT_EQ(d[1], (DiffSegment{"b", K::Added}));
    EXPECT_EQ(d[2].kind, K::Same);
    EXPECT_EQ(d[3], (DiffSegment{"\n", K::Removed}));
  }
  {
    const std::string o = middle(2000, 'a');
    const std::string n = middle(2001, 'b');
    // With the fallback, the whole changed middle becomes one removal and one addition. Here
    // nothing is trimmed, so those are the two full texts.
    const auto d = word_diff(o, n);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0], (DiffSegment{o, K::Removed}));
    EXPECT_EQ(d[1], (DiffSegment{n, K::Added}));
  }
}

// Passing Removed rebuilds the old text and passing Added rebuilds the new one, following the
// concatenation rule in the header.
std::string rebuild(const Segs& segs, K other) {
  std::string s;
  for (const auto& seg : segs) {
    if (seg.kind == K::Same || seg.kind == other) s += seg.text;
  }
  return s;
}

TEST(WordDiff, RandomTextsRebuildBothSidesExactly) {
  // A fixed seed makes any failing round reproducible by its printed number.
  std::mt19937 rng(20261216);
  // Neighbouring pieces merge into longer tokens. For example " " followed by "\n" becomes one
  // white-space run, so token boundaries do not follow piece boundaries.
  const std::vector<std::string> pieces = {"a", "b", "the", "cat", " ", "  ", "\n", "\t", "\u00A0",
                                           "caf\u00E9", "\u3000", "x!", ",", "\r\n"};
  auto random_text = [&] {
    std::string s;
    const int n = static_cast<int>(rng() % 40);
    for (int i = 0; i < n; ++i) s += pieces[rng() % pieces.size()];
    return s;
  };
  for (int round = 0; round < 2000; ++round) {
    const std::string o = random_text();
    const std::string n = random_text();
    const auto d = word_diff(o, n);
    ASSERT_EQ(rebuild(d, K::Removed), o) << "round " << round;
    ASSERT_EQ(rebuild(d, K::Added), n) << "round " << round;
    // Each segment must be non-empty, and neighbouring segments must differ in kind, as
    // push_segment's merging promises.
    for (std::size_t i = 0; i < d.size(); ++i) {
      ASSERT_FALSE(d[i].text.empty());
      if (i > 0) {
        ASSERT_NE(d[i].kind, d[i - 1].kind);
      }
    }
  }
}

// The diff as a plain table of counts computes it, cell by cell.
Segs table_diff(std::string_view old_text, std::string_view new_text) {
  // table_diff uses the same prefix and suffix trimming as the header describes. It then fills a
  // table over the whole middle, without any pair limit.
  const auto a = split_space_runs(old_text);
  const auto b = split_space_runs(new_text);
  std::size_t p = 0;
  while (p < std::min(a.size(), b.size()) && a[p] == b[p]) ++p;
  std::size_t s = 0;
  while (s < std::min(a.size(), b.size()) - p && a[a.size() - 1 - s] == b[b.size() - 1 - s]) ++s;
  // The suffix loop stops at min(size) - p, so f and g cannot go below zero and the prefix and
  // suffix never share a token.
  const std::size_t f = a.size() - p - s;
  const std::size_t g = b.size() - p - s;
  // cell[j][k] holds the longest common subsequence length of the old middle from j and the new
  // middle from k. The extra zero row and column stand for an empty remainder.
  std::vector<std::vector<std::uint32_t>> cell(f + 1, std::vector<std::uint32_t>(g + 1, 0));
  for (std::size_t j = f; j-- > 0;) {
    for (std::size_t k = g; k-- > 0;) {
      cell[j][k] = a[p + j] == b[p + k] ? cell[j + 1][k + 1] + 1 : std::max(cell[j + 1][k], cell[j][k + 1]);
    }
  }
  Segs out;
  for (std::size_t i = 0; i < p; ++i) push_segment(out, K::Same, a[i]);
  std::size_t j = 0;
  std::size_t k = 0;
  while (j < f && k < g) {
    if (a[p + j] == b[p + k]) {
      push_segment(out, K::Same, a[p + j]);
      ++j, ++k;
    } else if (cell[j + 1][k] >= cell[j][k + 1]) {
      push_segment(out, K::Removed, a[p + j++]);
    } else {
      push_segment(out, K::Added, b[p + k++]);
    }
  }
  // When one side runs out, the rest of the other side is emitted whole, before the shared suffix.
  for (; j < f; ++j) push_segment(out, K::Removed, a[p + j]);
  for (; k < g; ++k) push_segment(out, K::Added, b[p + k]);
  for (std::size_t i = a.size() - s; i < a.size(); ++i) push_segment(out, K::Same, a[i]);
  return out;
}

TEST(WordDiff, SameAsTheTableOfCounts) {
  // Few distinct words give many ties; lengths cross several 64-bit words
  // and either side may be the longer.
  std::mt19937 rng(7);
  // A vocabulary of five words makes equal tokens common, so many tie choices are tested.
  const std::vector<std::string> vocab = {"a", "b", "c", "dd", "e"};
  auto text = [&](int words) {
    std::string s;
    // About one gap in seven is a double space, so space-run tokens also differ between the sides.
    for (int i = 0; i < words; ++i) s += (i ? (rng() % 7 == 0 ? "  " : " ") : "") + vocab[rng() % vocab.size()];
    return s;
  };
  for (int round = 0; round < 300; ++round) {
    const std::string o = text(static_cast<int>(rng() % 150));
    const std::string n = text(static_cast<int>(rng() % 150));
    ASSERT_EQ(word_diff(o, n), table_diff(o, n)) << "round " << round;
  }
}

TEST(WordDiff, SplitSpaceRuns) {
  using V = std::vector<std::string_view>;
  EXPECT_EQ(split_space_runs(""), V{});
  EXPECT_EQ(split_space_runs("  hi \u2028there"), (V{"  ", "hi", " \u2028", "there"}));
  // Invalid bytes are not white space and never stop the walk.
  EXPECT_EQ(split_space_runs("a\xFF b"), (V{"a\xFF", " ", "b"}));
}

}  // namespace
}  // namespace core
