/*
 * Tests the plain metadata helpers: choosing a part-of-speech tag, merging two records, comparing
 * records, classifying a spelling's orthography and naming a dialect set. Records come from the
 * with helper, which applies a lambda to a default record. Each case therefore sets only the
 * fields it is about.
 */
#include <gtest/gtest.h>

#include "torvel-core/spell/word_metadata.hpp"

namespace torvel {
namespace {

// Any callable that takes the record by reference works here, which lets cases use designated
// initializers for just the parts they fill.
DictWordMetadata with(auto set) {
  DictWordMetadata m;
  set(m);
  return m;
}

// The cases show the rule. A stored pos_tag is returned as it is. Otherwise a tag comes only when
// the record's parts point to exactly one, so a proper noun alone, a noun that is also a verb, or
// a swear flag on its own give none. An affix does not compete with a determiner.
TEST(MetadataUpos, ChoosesTheSingleCandidate) {
  struct Case {
    const char* name;
    DictWordMetadata m;
    std::optional<UPOS> want;
  } cases[] = {
      {"proper noun alone", with([](auto& m) { m.noun = NounData{.is_proper = true}; }), std::nullopt},
      {"stored tag", with([](auto& m) {
         m.noun = NounData{.is_proper = true};
         m.pos_tag = UPOS::PROPN;
       }),
       UPOS::PROPN},
      {"auxiliary", with([](auto& m) { m.verb = VerbData{.is_auxiliary = true}; }), UPOS::AUX},
      {"auxiliary false", with([](auto& m) { m.verb = VerbData{.is_auxiliary = false}; }), UPOS::VERB},
      {"verb", with([](auto& m) { m.verb = VerbData{}; }), UPOS::VERB},
      {"noun and verb", with([](auto& m) {
         m.noun = NounData{};
         m.verb = VerbData{};
       }),
       std::nullopt},
      {"swear only", with([](auto& m) { m.swear = true; }), std::nullopt},
      {"preposition", with([](auto& m) { m.preposition = true; }), UPOS::ADP},
      {"conjunction", with([](auto& m) { m.conjunction = ConjunctionData{}; }), UPOS::CCONJ},
      {"determiner and affix", with([](auto& m) {
         m.determiner = DeterminerData{};
         m.affix = AffixData{};
       }),
       UPOS::DET},
  };
  for (const Case& c : cases) EXPECT_EQ(metadata_upos(c.m), c.want) << c.name;
}

// self keeps the values it has set: is_singular stays true, and swear stays false even against
// true. Fields absent in self are taken from other, flag sets are OR'ed, and derived_from becomes
// the sorted union.
TEST(MetadataMerge, SelfWinsAndSetsUnite) {
  DictWordMetadata self = with([](auto& m) {
    m.noun = NounData{.is_singular = true};
    m.verb = VerbData{.verb_form = VerbFormFlags{verb_form::PRETERITE}};
    m.dialects = DialectFlags{dialect::BRITISH};
    m.derived_from.insert(CanonicalWordId{5});
    m.swear = false;
  });
  DictWordMetadata other = with([](auto& m) {
    m.noun = NounData{.is_singular = false, .is_plural = true};
    m.verb = VerbData{.is_linking = true, .verb_form = VerbFormFlags{verb_form::PAST}};
    m.adjective = AdjectiveData{Degree::Comparative};
    m.dialects = DialectFlags{dialect::AMERICAN};
    m.derived_from.insert(CanonicalWordId{3});
    m.swear = true;
    m.common = true;
    m.conjunction = ConjunctionData{};
  });
  const DictWordMetadata merged = metadata_merge_into(self, other);
  EXPECT_EQ(merged.noun->is_singular, true);
  EXPECT_EQ(merged.noun->is_plural, true);
  EXPECT_EQ(merged.verb->is_linking, true);
  // PRETERITE from self and PAST from other both survive.
  EXPECT_EQ(merged.verb->verb_form, VerbFormFlags{verb_form::PAST | verb_form::PRETERITE});
  EXPECT_EQ(merged.adjective, other.adjective);
  EXPECT_EQ(merged.dialects.bits, dialect::BRITISH | dialect::AMERICAN);
  // {5} merged with {3} yields {3, 5}, sorted.
  EXPECT_EQ(merged.derived_from.inner, (std::vector<CanonicalWordId>{{3}, {5}}));
  EXPECT_EQ(merged.swear, false);
  EXPECT_TRUE(merged.common);
  EXPECT_TRUE(merged.conjunction);
  // The inputs are untouched.
  EXPECT_EQ(self.derived_from.inner.size(), 1u);

  // An absent verb form takes the other side's.
  DictWordMetadata bare = with([](auto& m) { m.verb = VerbData{}; });
  // metadata_merge changes its first argument in place, unlike metadata_merge_into.
  metadata_merge(bare, with([](auto& m) { m.verb = VerbData{.verb_form = VerbFormFlags{verb_form::LEMMA}}; }));
  EXPECT_EQ(bare.verb->verb_form, VerbFormFlags{verb_form::LEMMA});

  DictWordMetadata twice = merged;
  // Both arguments are the same object. Merging a record with itself must leave it equal to what
  // it was.
  metadata_merge(twice, twice);
  EXPECT_TRUE(metadata_eq(twice, merged));
}

TEST(MetadataEq, AbsentDiffersFromEmptyAndFromFalse) {
  // A present but empty noun record, a present false flag and an empty verb_form set are each
  // distinct from absence.
  EXPECT_FALSE(metadata_eq(DictWordMetadata{}, with([](auto& m) { m.noun = NounData{}; })));
  EXPECT_FALSE(metadata_eq(with([](auto& m) { m.np_member = false; }), DictWordMetadata{}));
  EXPECT_FALSE(metadata_eq(with([](auto& m) { m.verb = VerbData{}; }),
                           with([](auto& m) { m.verb = VerbData{.verb_form = VerbFormFlags{}}; })));
  EXPECT_TRUE(metadata_eq(DictWordMetadata{}, DictWordMetadata{}));
}

// The case bits describe letter case only. A lone capital counts as ALLCAPS, letters without case
// set both LOWERCASE and ALLCAPS, and digits or an empty word set nothing. ROMAN_NUMERALS needs
// the whole word in one case forming a well-formed numeral, so mix and MCMXCIV pass while Mix,
// did, iix, iiii and mmmmm do not.
TEST(OrthFlags, ClassifiesSpellings) {
  using namespace orth;
  struct Case {
    std::u32string word;
    std::uint16_t want;
  } cases[] = {
      {U"hello", LOWERCASE},
      {U"Hello", TITLECASE},
      {U"HELLO", ALLCAPS},
      {U"A", ALLCAPS},
      {U"iPhone", LOWER_CAMEL},
      {U"McDonald", UPPER_CAMEL},
      {U"New York", MULTIWORD | UPPER_CAMEL},
      {U"don't", LOWERCASE | APOSTROPHE},
      {U"don\u2019t", LOWERCASE | APOSTROPHE},
      {U"well-known", LOWERCASE | HYPHENATED},
      {U"I", ALLCAPS | ROMAN_NUMERALS},
      {U"mix", LOWERCASE | ROMAN_NUMERALS},
      {U"Mix", TITLECASE},
      {U"MIX", ALLCAPS | ROMAN_NUMERALS},
      {U"MIx", UPPER_CAMEL},
      {U"civil", LOWERCASE},
      {U"x-ray", LOWERCASE | HYPHENATED},
      {U"42", 0},
      {U"", 0},
      {U"\u00C9cole", TITLECASE},
      {U"\u01C0\u01C1", LOWERCASE | ALLCAPS},  // letters without case
      {U"vi", LOWERCASE | ROMAN_NUMERALS},
      {U"ix", LOWERCASE | ROMAN_NUMERALS},
      {U"cd", LOWERCASE | ROMAN_NUMERALS},
      {U"dc", LOWERCASE | ROMAN_NUMERALS},
      {U"mmmm", LOWERCASE | ROMAN_NUMERALS},
      {U"mmmmm", LOWERCASE},
      {U"iiii", LOWERCASE},
      {U"iix", LOWERCASE},
      {U"did", LOWERCASE},
      {U"dim", LOWERCASE},
      {U"MCMXCIV", ALLCAPS | ROMAN_NUMERALS},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(orth_flags_of_word(c.word).bits, c.want) << encode_utf8(c.word);
  }
}

// The lowest known set bit names the set, so 0x18 gives British. No bits, or only the unlisted
// 0x40, fall back to American.
TEST(DialectName, NamesTheLowestBit) {
  struct Case {
    std::uint8_t bits;
    std::string_view name;
  } cases[] = {{0x1, "American"}, {0x2, "Canadian"}, {0x4, "Australian"}, {0x8, "British"},
               {0x10, "Indian"},  {0x18, "British"}, {0x0, "American"},  {0x40, "American"}};
  for (const Case& c : cases) EXPECT_EQ(dialect_name(DialectFlags{c.bits}), c.name) << int(c.bits);
}

}  // namespace
}  // namespace torvel
