/*
 * Tests FstDictionary and the ranking built on it. The checks cover building (sorted, one entry
 * per word), fuzzy lookup (query normalisation, and agreement with a brute-force OSA scan), the
 * prefix tree, and order_suggestions. small() builds the little dictionaries. Results are compared
 * as UTF-8 strings, and fuzzy hits are written "word:distance", so one comparison checks words,
 * order and distances together.
 */
#include "torvel-core/spell/fst_dictionary.hpp"

#include <algorithm>

#include <gtest/gtest.h>

#include "torvel-core/spell/fuzzy_search.hpp"
#include "torvel-core/spell/suggestion_score.hpp"
#include "torvel-core/spell/testdata/osa_distance.hpp"

namespace torvel {
namespace {

using testing::osa_distance;

// Every word gets empty metadata, so these dictionaries exercise spelling only; the pairs are
// handed to build unsorted.
FstDictionary small(std::initializer_list<std::u32string_view> words) {
  std::vector<std::pair<CharString, DictWordMetadata>> pairs;
  for (auto w : words) pairs.emplace_back(CharString(w), DictWordMetadata{});
  return FstDictionary::build(std::move(pairs));
}

std::vector<std::string> texts(const std::vector<CharSlice>& words) {
  std::vector<std::string> out;
  for (CharSlice w : words) out.push_back(encode_utf8(w));
  return out;
}

// Putting the distance into each string makes a wrong distance fail the comparison, as well as a
// wrong word or order.
std::vector<std::string> texts(const std::vector<FuzzyMatchResult>& hits) {
  std::vector<std::string> out;
  for (const auto& h : hits) out.push_back(encode_utf8(h.word) + ":" + std::to_string(h.edit_distance));
  return out;
}

TEST(FstDictionary, StoresSortedWordsOnce) {
  std::vector<std::pair<CharString, DictWordMetadata>> pairs;
  DictWordMetadata noun, verb;
  noun.noun.emplace();
  verb.verb.emplace();
  pairs.emplace_back(CharString(U"cats"), DictWordMetadata{});
  pairs.emplace_back(CharString(U"cat"), noun);
  pairs.emplace_back(CharString(U"Cat"), DictWordMetadata{});
  pairs.emplace_back(CharString(U"cat"), verb);
  FstDictionary d = FstDictionary::build(std::move(pairs));
  // Code-point order puts "Cat" (capital C) before "cat", and the second "cat" pair leaves no
  // entry of its own.
  EXPECT_EQ(texts(std::vector<CharSlice>(d.words().begin(), d.words().end())),
            (std::vector<std::string>{"Cat", "cat", "cats"}));
  // One of the two "cat" pairs is kept whole; the other's metadata is dropped.
  const DictWordMetadata* cat = d.get_exact_metadata(U"cat");
  ASSERT_TRUE(cat);
  EXPECT_NE(cat->noun.has_value(), cat->verb.has_value());
  // The FST holds one key per distinct word, three here, not four.
  EXPECT_EQ(d.word_fst().size(), 3u);

  // An empty pair list still builds a dictionary, which simply finds nothing.
  FstDictionary empty = FstDictionary::build({});
  EXPECT_EQ(empty.word_count(), 0u);
  EXPECT_TRUE(empty.fuzzy_lookup(U"cat", 3, 200).empty());
}

TEST(FstDictionary, FuzzyLookupNormalisesTheQuery) {
  FstDictionary d = small({U"don't", U"the", U"The", U"apple", U"a", U"cat", U"cats"});
  struct Case {
    std::u32string_view query;
    std::uint8_t max;
    std::vector<std::string> want;
  } cases[] = {
      {U"don\u2019t", 1, {}},  // the stored word itself, once normalised
      {U"don\u2019", 1, {"don't:1"}},
      {U"Teh", 1, {"The:1", "the:1"}},
      {U"Apple", 1, {}},
      {U"cat", 1, {"cats:1"}},
  };
  // U+2019 becomes an apostrophe, so "don’" is one edit from "don't". "Teh" finds "The" by
  // transposition as given and "the" through its lower form, capital first by code-point order.
  // "Apple" lowers to the stored "apple", so its best distance is 0 and it is dropped, although
  // "apple" is one edit from the query as given.
  for (const auto& c : cases)
    EXPECT_EQ(texts(d.fuzzy_lookup(c.query, c.max, 200)), c.want) << encode_utf8(c.query);
  // The UTF-8 entry point must give the same result as the code-point one.
  EXPECT_EQ(texts(d.fuzzy_lookup_str("Teh", 1, 200)), (std::vector<std::string>{"The:1", "the:1"}));
}

TEST(FstDictionary, FuzzyLookupEqualsABruteForceScan) {
  auto d = shared_fst_dictionary();
  std::vector<CharSlice> all(d->words().begin(), d->words().end());
  for (std::u32string_view q : {U"teh", U"Teh", U"recieve", U"Colour", U"dont", U"don\u2019t", U"THier",
                                U"New Zeland", U"zebrafsh", U"x", U"Ωmega", U"acommodate"}) {
    // The reference follows the lookup's rules: normalise the apostrophe, take the smaller OSA
    // distance of the query as given and lowered, and keep distances 1 to 4 only.
    std::u32string query(q);
    std::replace(query.begin(), query.end(), U'\u2019', U'\'');
    std::u32string lower = lowercase_text(query);
    std::vector<std::pair<int, CharSlice>> scan;
    for (CharSlice w : all) {
      int dist = std::min(osa_distance(query, w), osa_distance(lower, w));
      if (dist >= 1 && dist <= 4) scan.emplace_back(dist, w);
    }
    // Sorting (distance, word) pairs gives distance order with code-point order among equals,
    // which is the order fuzzy_lookup must return.
    std::sort(scan.begin(), scan.end());
    for (std::uint8_t max : {1, 2, 3, 4}) {
      // Limit 0 must yield nothing, and limit 1 checks that truncation keeps the best hit.
      for (std::size_t limit : {0, 1, 200}) {
        std::vector<std::string> want;
        for (const auto& [dist, w] : scan)
          if (dist <= max && want.size() < limit) want.push_back(encode_utf8(w) + ":" + std::to_string(dist));
        ASSERT_EQ(texts(d->fuzzy_lookup(q, max, limit)), want)
            << encode_utf8(q) << " within " << int(max) << ", at most " << limit;
      }
    }
  }
}

TEST(DictionaryPrefixTree, FindsStoredPrefixesShortestFirst) {
  DictionaryPrefixTree tree(std::make_shared<const FstDictionary>(small({U"a", U"alo", U"alot", U"b", U"al"})));
  // Only stored words that are prefixes of the query come back, shortest first; "b" is stored but
  // is no prefix.
  EXPECT_EQ(texts(tree.common_prefix_search(U"alot")), (std::vector<std::string>{"a", "al", "alo", "alot"}));
  EXPECT_EQ(texts(tree.common_prefix_search(U"alo")), (std::vector<std::string>{"a", "al", "alo"}));
  EXPECT_TRUE(tree.common_prefix_search(U"xyz").empty());
  // The shared prefix tree wraps the very dictionary instance that shared_fst_dictionary hands
  // out.
  EXPECT_EQ(&shared_prefix_tree()->dictionary(), shared_fst_dictionary().get());
}

TEST(OrderSuggestions, RanksByScoreAndKeepsTheLookupOrderAmongEquals) {
  DictWordMetadata plain;
  // realize scores -6; realism and really both 10 and keep their order.
  std::vector<FuzzyMatchResult> hits{{&plain, U"realism", 2}, {&plain, U"really", 2}, {&plain, U"realize", 1}};
  // Lower scores rank first, and equal scores keep their input order, so realism stays ahead of
  // really.
  EXPECT_EQ(texts(order_suggestions(U"realise", hits)), (std::vector<std::string>{"realize", "realism", "really"}));
  EXPECT_TRUE(order_suggestions(U"x", {}).empty());
  // An empty misspelling still returns its hits.
  EXPECT_EQ(texts(order_suggestions(U"", {{&plain, U"a", 1}})), (std::vector<std::string>{"a"}));
}

TEST(OrderSuggestions, FirstSuggestionsFromOurDictionary) {
  auto d = shared_fst_dictionary();
  struct Case {
    std::u32string_view misspelled, first;
  } cases[] = {
      {U"teh", U"the"}, {U"recieve", U"receive"}, {U"dont", U"don't"}, {U"thier", U"their"}, {U"beleive", U"believe"},
  };
  for (const auto& c : cases) {
    // Takes hits within two edits, at most 200, ranks them, and checks only the top suggestion.
    auto ordered = order_suggestions(c.misspelled, d->fuzzy_lookup(c.misspelled, 2, 200));
    ASSERT_FALSE(ordered.empty()) << encode_utf8(c.misspelled);
    EXPECT_EQ(encode_utf8(ordered[0]), encode_utf8(c.first)) << encode_utf8(c.misspelled);
  }
}

}  // namespace
}  // namespace torvel
