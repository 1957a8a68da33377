/*
 * Tests the trie and the edit automaton. Words are sorted and inserted with value 1000 plus their
 * sorted index. Distances are checked against osa_distance, and fuzzy search is compared with a
 * brute-force scan over random words.
 */
#include "torvel-core/spell/word_trie.hpp"

#include <algorithm>
#include <random>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "torvel-core/lexing/char_string.hpp"
#include "torvel-core/spell/testdata/osa_distance.hpp"

namespace torvel {
namespace {

using testing::osa_distance;

WordTrie build(std::vector<std::u32string> words) {
  std::sort(words.begin(), words.end());
  WordTrie::Builder b;
  // Values are 1000 plus the sorted index, so a found word's value tells its position.
  for (std::size_t i = 0; i < words.size(); ++i) EXPECT_TRUE(b.insert(words[i], 1000 + i));
  return std::move(b).finish();
}

TEST(EditAutomaton, CountsRestrictedSwapsAsOneEdit) {
  struct Case {
    std::u32string_view query, text;
    int distance;
  } cases[] = {
      {U"teh", U"the", 1}, {U"ca", U"abc", 3},  // no edit of a swapped pair
      {U"recieve", U"receive", 1}, {U"", U"abc", 3}, {U"abc", U"", 3}, {U"kitten", U"sitting", 3},
      {U"héllo", U"hello", 1},  // chars, not bytes
  };
  for (const auto& c : cases) {
    // A maximum of 4 exceeds every expected distance here, so no result is capped.
    EditAutomaton a(std::u32string(c.query), 4);
    EXPECT_EQ(a.distance(c.text), c.distance) << encode_utf8(c.query) << " " << encode_utf8(c.text);
    EXPECT_EQ(osa_distance(c.query, c.text), c.distance);
  }
  // The true distance is 3, but with a maximum of 1 the result stops at 2.
  EXPECT_EQ(EditAutomaton(U"abc", 1).distance(U"xyz"), 2);  // capped at max + 1
}

TEST(WordTrie, RejectsWordsOutOfOrder) {
  WordTrie::Builder b;
  ASSERT_TRUE(b.insert(U"b", 1));
  EXPECT_EQ(b.insert(U"b", 2).error(), "Insertion not in lexicographical order!");
  // An earlier word fails too. After these failures the builder still accepts a later word.
  EXPECT_FALSE(b.insert(U"a", 2));
  EXPECT_TRUE(b.insert(U"ba", 2));
}

TEST(WordTrie, FindsWordsAndPrefixes) {
  // Sorted by code point, the order begins "", "Zed", "a", so "" has ordinal 0 and "Zed" has value
  // 1001. "é" comes after "b".
  WordTrie t = build({U"a", U"alo", U"alot", U"al", U"b", U"", U"alpha", U"Zed", U"é"});
  ASSERT_EQ(t.size(), 9u);
  for (auto w : {U"a", U"alo", U"alot", U"", U"é", U"Zed"}) EXPECT_TRUE(t.find(w)) << encode_utf8(w);
  for (auto w : {U"z", U"alph", U"alots", U"ze"}) EXPECT_FALSE(t.find(w)) << encode_utf8(w);
  // Ordinals follow the sorted order, and values stay with their words.
  EXPECT_EQ(*t.find(U""), 0u);
  EXPECT_EQ(t.value(*t.find(U"Zed")), 1001u);

  std::vector<std::size_t> lengths;
  t.common_prefixes(U"alots", [&](std::size_t n, std::uint32_t) { lengths.push_back(n); });
  // The stored prefixes of "alots" are "", "a", "al", "alo" and "alot".
  EXPECT_EQ(lengths, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
}

TEST(WordTrie, FuzzySearchEqualsABruteForceScan) {
  // Words over a small alphabet crowd each other, which is where pruning
  // and swaps go wrong.
  std::mt19937 rng(7);
  std::u32string alphabet = U"abcdeéA'";
  std::set<std::u32string> set;
  while (set.size() < 3000) {
    std::u32string w(1 + rng() % 7, U'a');
    for (auto& c : w) c = alphabet[rng() % alphabet.size()];
    set.insert(w);
  }
  std::vector<std::u32string> words(set.begin(), set.end());
  WordTrie t = build(words);
  for (int q = 0; q < 60; ++q) {
    std::u32string query(rng() % 8, U'a');
    for (auto& c : query) c = alphabet[rng() % alphabet.size()];
    for (std::uint8_t max : {1, 2, 3, 4}) {
      std::vector<std::pair<std::uint32_t, int>> want, got;
      // words comes from an ordered set, so index i is also word i's ordinal and the expected list
      // is already in search order.
      for (std::size_t i = 0; i < words.size(); ++i)
        if (int d = osa_distance(query, words[i]); d <= max) want.emplace_back(static_cast<std::uint32_t>(i), d);
      t.search(EditAutomaton(query, max), [&](std::uint32_t o, std::uint8_t d) { got.emplace_back(o, d); });
      ASSERT_EQ(got, want) << encode_utf8(query) << " within " << int(max);
    }
  }
}

TEST(EditAutomaton, BuildersAreMadeOncePerThreadAndDistance) {
  // A new thread starts with no builders, so the counts start from zero. A second request for
  // distance 2 reuses that distance's builder.
  std::thread([] {
    edit_distance_automaton_for(3, "teh");
    EXPECT_EQ(edit_automaton_builder_count(), 1u);
    edit_distance_automaton_for(2, "teh");
    EXPECT_EQ(edit_automaton_builder_count(), 2u);
    EXPECT_EQ(edit_distance_automaton_for(2, "teh").max_distance(), 2);
    EXPECT_EQ(edit_automaton_builder_count(), 2u);
  }).join();
}

}  // namespace
}  // namespace torvel
