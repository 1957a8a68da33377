/*
 * Tests the fuzzy search pieces against small hand-built tries. The checks cover the merging of
 * repeated hits, full Unicode lower-casing, and fuzzy_search's two spellings, its dropping of
 * exact words, its ordering and its limits.
 */
#include "torvel-core/spell/fuzzy_search.hpp"

#include <algorithm>

#include <gtest/gtest.h>

#include "torvel-core/lexing/char_string.hpp"

namespace torvel {
namespace {

// Words are sorted before insertion so that ordinal i is words[i]. Values start at 100, so word
// ids differ from ordinals here and a mix-up between them would show.
WordTrie trie_of(std::vector<std::u32string> words) {
  std::sort(words.begin(), words.end());
  WordTrie::Builder b;
  for (std::size_t i = 0; i < words.size(); ++i) EXPECT_TRUE(b.insert(words[i], 100 + i));
  return std::move(b).finish();
}

std::vector<std::string> words_of(const std::vector<std::u32string>& sorted, const std::vector<FuzzyHit>& hits) {
  std::vector<std::string> out;
  for (const auto& h : hits) out.push_back(encode_utf8(sorted[h.ordinal]) + ":" + std::to_string(h.edit_distance));
  return out;
}

TEST(FuzzyResultsCollect, KeepsTheSmallerDistance) {
  // Both arrival orders are tried, so the smaller distance must win whether it comes first or
  // second.
  for (auto order : {std::vector<std::uint8_t>{3, 1}, std::vector<std::uint8_t>{1, 3}}) {
    FuzzyHitMap map;
    fuzzy_results_collect(map, {{7, FuzzyHit{0, order[0]}}});
    fuzzy_results_collect(map, {{7, FuzzyHit{0, order[1]}}});
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map[7].second, 1);
  }
}

TEST(LowercaseText, UsesFullMappings) {
  EXPECT_EQ(lowercase_text(U"ΟΔΟΣ"), U"οδος");  // final sigma
  // İ lowers to i plus a combining dot, so the result is longer than the input.
  EXPECT_EQ(lowercase_text(U"İ"), U"i\u0307");
  EXPECT_EQ(lowercase_text(U"Teh"), U"teh");
  EXPECT_EQ(lowercase_text(U"don't"), U"don't");
}

TEST(FuzzySearch, SearchesBothSpellingsAndOrdersHits) {
  std::vector<std::u32string> words{U"the", U"The", U"tea", U"apple", U"cat", U"cats", U"Cat", U"bat", U"at"};
  // Sorted order is Cat, The, apple, at, bat, cat, cats, tea, the; words_of maps ordinals back
  // through it.
  std::sort(words.begin(), words.end());
  WordTrie t = trie_of(words);
  struct Case {
    std::u32string_view query;
    std::uint8_t max;
    std::size_t limit;
    std::vector<std::string> want;
  } cases[] = {
      {U"teh", 1, 200, {"tea:1", "the:1"}},
      {U"Teh", 1, 200, {"The:1", "tea:1", "the:1"}},  // "the" through the lower-case query
      {U"Apple", 2, 200, {}},                          // "apple" is the word itself
      {U"cat", 1, 200, {"Cat:1", "at:1", "bat:1", "cats:1"}},
      {U"cat", 1, 1, {"Cat:1"}},
      {U"cat", 1, 0, {}},
      {U"xyz", 1, 200, {}},
  };
  // For "teh", tea (one substitution) and the (one transposition) tie and go by ordinal. "Teh" as
  // given is two edits from tea, so tea comes only from the lowered query. "cat" itself is
  // dropped, its four neighbours keep ordinal order, and limit 1 cuts them to Cat.
  for (const auto& c : cases)
    EXPECT_EQ(words_of(words, fuzzy_search(t, c.query, c.max, c.limit)), c.want) << encode_utf8(c.query);
}

TEST(FuzzySearch, EmptyTrieFindsNothing) { EXPECT_TRUE(fuzzy_search(WordTrie(), U"cat", 3, 200).empty()); }

}  // namespace
}  // namespace torvel
