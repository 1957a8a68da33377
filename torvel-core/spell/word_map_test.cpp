/*
 * Tests word hashing and canonical ids, then a WordMap that holds several spellings. It covers
 * exact lookups against case- and apostrophe-folded ones, metadata merged across forms,
 * re-insertion of a stored form, prefix queries, and taking the entries out of the map.
 */
#include <gtest/gtest.h>

#include "torvel-core/spell/word_map.hpp"

namespace torvel {
namespace {

// Pins word_hash to fixed values, the empty word included, so any change to the hash fails here.
TEST(WordHash, ReproducesKnownValues) {
  struct Case {
    std::u32string word;
    std::uint64_t hash;
  } cases[] = {
      {U"", 0x5fdf1327d2d8911fULL},      {U"a", 0x8d158449134020b8ULL},
      {U"the", 0xc654269a333529f5ULL},   {U"The", 0xa33660afe0fda65dULL},
      {U"hello", 0x5568e5327e613ba1ULL}, {U"don't", 0xdfce7a758e83e299ULL},
  };
  for (const Case& c : cases) EXPECT_EQ(word_hash(c.word), c.hash) << encode_utf8(c.word);
}

// canonical_word_id folds case and the curly and full-width apostrophes onto the plain spelling.
// entry_new keeps the exact spelling's hash in id beside the folded canonical_id.
TEST(CanonicalWordId, IgnoresCaseAndLookAlikes) {
  EXPECT_EQ(canonical_word_id(U"The").hash, 0xc654269a333529f5ULL);
  EXPECT_EQ(canonical_word_id(U"don\u2019t").hash, 0xdfce7a758e83e299ULL);
  // Whole ids compare equal here, not only their hashes.
  EXPECT_EQ(canonical_word_id(U"DON\uFF07T"), canonical_word_id(U"don't"));
  // Lower-casing lengthens the word, and the count in the hash follows.
  EXPECT_EQ(canonical_word_id(U"\u0130s").hash, word_hash(U"i\u0307s"));

  const WordMapEntry the = WordMap::entry_new(CharString(U"The"));
  EXPECT_EQ(the.id.hash, 0xa33660afe0fda65dULL);
  EXPECT_EQ(the.canonical_id.hash, 0xc654269a333529f5ULL);
  const WordMapEntry curly = WordMap::entry_new(CharString(U"don\u2019t"));
  EXPECT_EQ(curly.id.hash, word_hash(U"don\u2019t"));
  EXPECT_EQ(WordMap::entry_new(CharString(U"the")).id.hash, 0xc654269a333529f5ULL);
}

// "US" and "us" both stored, with different metadata.
class TwoForms : public ::testing::Test {
 protected:
  // Both forms fold to one canonical id, so the fixture drives the multi-form paths; "US" is
  // inserted first.
  void SetUp() override {
    WordMapEntry us = WordMap::entry_new(CharString(U"US"));
    us.metadata.noun = NounData{.is_proper = true};
    us.metadata.dialects = DialectFlags{dialect::AMERICAN};
    WordMapEntry lower = WordMap::entry_new(CharString(U"us"));
    lower.metadata.noun = NounData{.is_proper = false, .is_plural = true};
    lower.metadata.pronoun = PronounData{.is_object = true};
    map.insert(std::move(us));
    map.insert(std::move(lower));
  }
  WordMap map;
};

TEST_F(TwoForms, CanonicalLookupsReachBothForms) {
  EXPECT_TRUE(map.contains(U"Us"));
  EXPECT_TRUE(map.contains_str("uS"));
  // Exact lookups need the stored case, and "Us" is reachable only through folding.
  EXPECT_FALSE(map.contains_exact(U"Us"));
  EXPECT_TRUE(map.contains_exact_str("US"));
  // With two forms under one canonical id, get_first gives nothing; with a single form it returns
  // that form, as in SingleFormAndPrefixes.
  EXPECT_FALSE(map.get_first(U"us"));
  const WordWalk forms = map.entries_of(U"us");
  ASSERT_EQ(forms.size(), 2u);
  EXPECT_EQ(forms[0], U"US");
  EXPECT_EQ(forms[1], U"us");
  EXPECT_TRUE(map.entries_of(U"them").empty());

  // Two forms yield a freshly merged record, so owned() is true. is_plural comes from "us" because
  // "US" left it unset.
  const MetadataRef merged = map.get_metadata(U"us");
  ASSERT_TRUE(merged);
  EXPECT_TRUE(merged.owned());
  EXPECT_EQ(merged->noun->is_proper, true);  // the earlier form wins
  EXPECT_EQ(merged->noun->is_plural, true);
  EXPECT_TRUE(merged->pronoun);
  EXPECT_EQ(merged->dialects.bits, dialect::AMERICAN);
  EXPECT_FALSE(map.get_metadata_str("them"));
  // Exact metadata belongs to one form and is not merged.
  EXPECT_EQ(map.get_exact_metadata(U"us")->noun->is_proper, false);
  EXPECT_EQ(map.word_count(), 2u);
  EXPECT_EQ(map.word_of_id(word_id(U"US")), CharSlice(U"US"));
  // word_of_id matches exact ids only, so a folded spelling finds nothing.
  EXPECT_FALSE(map.word_of_id(word_id(U"Us")));
}

// Re-inserting "US" merges into the stored entry. Its set fields win, unset ones are filled, and
// the word keeps its first position without adding a count.
TEST_F(TwoForms, InsertingAStoredFormMerges) {
  WordMapEntry again = WordMap::entry_new(CharString(U"US"));
  again.metadata.noun = NounData{.is_proper = false, .is_singular = true};
  again.metadata.common = true;
  map.insert(std::move(again));
  EXPECT_EQ(map.word_count(), 2u);
  EXPECT_EQ(map.entries_of(U"us").size(), 2u);
  const DictWordMetadata* us = map.get_exact_metadata(U"US");
  EXPECT_EQ(us->noun->is_proper, true);
  EXPECT_EQ(us->noun->is_singular, true);
  EXPECT_TRUE(us->common);
  EXPECT_EQ(map.words()[0], U"US");
}

// "Cat" is stored as its own entry, but words_with_prefix matches case exactly, so "Cat" is left
// out of the "cat" results. The results follow insertion order, not sorted order.
TEST(WordMap, SingleFormAndPrefixes) {
  WordMap map;
  for (const char32_t* w : {U"cat", U"Cat", U"cats", U"catalogue", U"dog"}) {
    map.insert(WordMap::entry_new(CharString(w)));
  }
  EXPECT_EQ(map.get_first(U"DOG"), CharSlice(U"dog"));
  // A single form hands back its stored record, not an owned copy.
  EXPECT_FALSE(map.get_metadata(U"dog").owned());
  // The empty prefix matches every stored word, "Cat" included.
  EXPECT_EQ(map.words_with_prefix(U"").size(), 5u);
  EXPECT_EQ(map.words_with_prefix(U"cat"), (std::vector<CharSlice>{U"cat", U"cats", U"catalogue"}));
  // prefixes_of lists the stored words that start the query, the whole query included.
  EXPECT_EQ(map.prefixes_of(U"cats"), (std::vector<CharSlice>{U"cat", U"cats"}));
  std::vector<CharSlice> all(map.words().begin(), map.words().end());
  EXPECT_EQ(all.size(), map.word_count());
  EXPECT_EQ(std::move(map).take_entries().size(), 5u);
}

}  // namespace
}  // namespace torvel
