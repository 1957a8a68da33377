/*
 * Tests affix expansion against the embedded attribute file and against small inline ones, the
 * error texts of failed builds, the fatal path, lenient JSON reading, and the shape of the real
 * curated dictionary. The helpers build a dictionary, look up stored records, build expected
 * `derived_from` sets, and list stored words in sorted order so the tests can compare them.
 */
#include "torvel-core/spell/mutable_dictionary.hpp"

#include <gtest/gtest.h>

#include "embedded/dictionary_data.hpp"

namespace torvel {
namespace {

// Dereferences without a check, so these tests need the embedded attribute file to be present.
std::string_view affixes() { return *embedded::dictionary_data("data/affixes.json"); }

MutableDictionary build(std::string_view list) {
  auto d = attribute_list_parse(list, affixes());
  // On a failed build this records the error text and returns an empty dictionary, so later checks
  // fail instead of crashing.
  EXPECT_TRUE(d) << (d ? "" : d.error().text());
  return d ? std::move(*d) : MutableDictionary{};
}

const DictWordMetadata& meta(const MutableDictionary& d, CharSlice word) {
  const DictWordMetadata* m = d.words.get_exact_metadata(word);
  if (m == nullptr) ADD_FAILURE() << encode_utf8(word) << " is not stored";
  // A missing word yields this shared empty record, so the returned reference stays valid after
  // the failure is recorded.
  static const DictWordMetadata none;
  return m ? *m : none;
}

DerivedFrom ids(std::initializer_list<CharSlice> words) {
  DerivedFrom out;
  // `derived_from` holds hashes of base words, so expected sets are built the same way.
  for (CharSlice w : words) out.insert(CanonicalWordId{word_hash(w)});
  return out;
}

std::vector<std::string> stored(const MutableDictionary& d) {
  std::vector<std::string> out;
  for (CharSlice w : d.words.words()) out.push_back(encode_utf8(w));
  // Sorting makes the comparison independent of the map's iteration order.
  std::sort(out.begin(), out.end());
  return out;
}

TEST(AffixExpansion, NounVerbAndAdjectiveWithPluralAndPossessive) {
  MutableDictionary d = build("1\ncat/~NSgVJ\n");
  EXPECT_EQ(stored(d), (std::vector<std::string>{"cat", "cat's", "cats"}));

  const DictWordMetadata& cats = meta(d, U"cats");
  ASSERT_TRUE(cats.noun && cats.verb);
  EXPECT_EQ(cats.noun->is_plural, true);
  EXPECT_EQ(cats.verb->verb_form, VerbFormFlags{verb_form::THIRD_PERSON_SINGULAR});
  EXPECT_TRUE(cats.common);
  EXPECT_EQ(cats.orth_info, orth_flags_of_word(U"cats"));
  // A form derived from "cat" links back only to "cat".
  EXPECT_EQ(cats.derived_from, ids({U"cat"}));

  const DictWordMetadata& possessive = meta(d, U"cat's");
  ASSERT_TRUE(possessive.noun);
  EXPECT_EQ(possessive.noun->is_possessive, true);
  EXPECT_TRUE(possessive.common);

  const DictWordMetadata& cat = meta(d, U"cat");
  EXPECT_TRUE(cat.noun && cat.verb && cat.adjective && cat.common);
  // The list entry itself derives from nothing.
  EXPECT_TRUE(cat.derived_from.inner.empty());
}

TEST(AffixExpansion, PrefixCarriesPropertiesAndSuffixRules) {
  MutableDictionary d = build("1\nhappy/~J^>pNVU\n");
  EXPECT_EQ(stored(d), (std::vector<std::string>{"happier", "happiest", "happiness", "happy", "unhappier",
                                                 "unhappiest", "unhappiness", "unhappy"}));

  // No cross product: only the rule's target and the link back.
  const DictWordMetadata& happiest = meta(d, U"happiest");
  ASSERT_TRUE(happiest.adjective);
  EXPECT_EQ(happiest.adjective->degree, Degree::Superlative);
  EXPECT_EQ(happiest.derived_from, ids({U"happy"}));
  // The superlative gains only what its rule gives, so it has neither the base's commonness nor
  // orthography flags.
  EXPECT_FALSE(happiest.common);
  EXPECT_TRUE(happiest.orth_info.empty());

  const DictWordMetadata& unhappy = meta(d, U"unhappy");
  EXPECT_TRUE(unhappy.common && unhappy.noun && unhappy.verb && unhappy.adjective);
  EXPECT_EQ(unhappy.derived_from, ids({U"happy"}));

  // Reached from "unhappy" by -er and from "happier" by un-.
  const DictWordMetadata& unhappier = meta(d, U"unhappier");
  // The second path merges into the stored record, so the links from both bases add up.
  EXPECT_EQ(unhappier.derived_from, ids({U"unhappy", U"happier"}));
  ASSERT_TRUE(unhappier.adjective);
  EXPECT_EQ(unhappier.adjective->degree, Degree::Comparative);
  // happy is a verb too, so -er also makes a doer.
  EXPECT_TRUE(meta(d, U"happier").noun);
}

TEST(AffixExpansion, EntriesOfOneWordMergeEarliestFirst) {
  struct Case {
    std::string_view list;
    CharSlice word;
    bool noun, verb, common;
  } cases[] = {
      {"1\nwalk/N\nwalk/V~\n", U"walk", true, true, true},
      {"1\nwalk/S\nwalks/V\n", U"walks", false, true, false},  // an earlier line derived it
      {"1\nplain\n", U"plain", false, false, false},
  };
  // Each case builds its own dictionary, so the cases do not affect one another.
  for (const auto& c : cases) {
    MutableDictionary d = build(c.list);
    const DictWordMetadata& m = meta(d, c.word);
    EXPECT_EQ(m.noun.has_value(), c.noun) << c.list;
    EXPECT_EQ(m.verb.has_value(), c.verb) << c.list;
    EXPECT_EQ(m.common, c.common) << c.list;
    // Every stored record here, derived or listed, ends up with the orthography flags of its own
    // spelling.
    EXPECT_EQ(m.orth_info, orth_flags_of_word(c.word)) << c.list;
  }
}

TEST(AffixExpansion, ReplacementsThatDoNotFitDeriveNothing) {
  // -ive removes an "e" only when the condition "e" holds; -ness after a
  // vowel and "y" keeps the "y".
  EXPECT_EQ(stored(build("1\nact/v\ngay/p\nxy/H\n")),
            (std::vector<std::string>{"act", "active", "gay", "gayness", "xieth", "xy"}));
  // A flag that names no rule is ignored; an unfitting rule still marks the base.
  MutableDictionary d = build("1\nq/N S#\n");
  // The unknown flag adds nothing, and "qs" is the only derived form.
  EXPECT_EQ(stored(d), (std::vector<std::string>{"q", "qs"}));
}

TEST(AffixExpansion, ARemoveThatIsNotThereDerivesNothing) {
  // The condition fits every word, but only words ending (or starting) in
  // "x" lose it.
  std::string_view attributes = R"({"affixes": {
      "s": ["suffix", false, [["x", "y", "."]], [], {}],
      "p": ["prefix", false, [["x", "y", "."]], [], {}]}, "properties": {}})";
  // Trace: "cat" does not end or start with "x", so it gains nothing. "box" ends in "x" and
  // becomes "boy". "xray" starts with "x" and becomes "yray".
  auto d = attribute_list_parse("1\ncat/sp\nbox/s\nxray/p\n", attributes);
  ASSERT_TRUE(d) << d.error().text();
  EXPECT_EQ(stored(*d), (std::vector<std::string>{"box", "boy", "cat", "xray", "yray"}));
}

TEST(CuratedDictionaryBuild, Failures) {
  struct Case {
    std::string_view list, attributes, error;
  } cases[] = {
      {"x\n", "{", "The provided file's item count was malformed."},
      {"1\n", R"({"affixes": {}})", "Received malformed JSON at line 1, column 16: missing field `properties`"},
      {"1\n", R"({"affixes": {}, "properties": {"ab": {"metadata": {}}}})",
       "Received malformed JSON at line 1, column 56: Expected affix flag to be exactly one character."},
      {"1\n", "{\"affixes\": {},\n \"properties\": {}} x",
       "Received malformed JSON at line 2, column 20: invalid JSON at line 2 column 20: "},
      {"1\n",
       R"({"affixes": {"Q": {"kind": "infix", "cross_product": true, "replacements": [], "target": [],
           "base_metadata": {}}}, "properties": {}})",
       "Received malformed JSON at line 2, column 52: unknown variant `infix`, expected `suffix` or `prefix`"},
      {"1\n",
       R"({"affixes": {"Q": ["suffix", true, [["", "s", "[ab"]], [], {}]}, "properties": {}})",
       "An error occurred with a condition: Unmatched bracket at index: 0"},
  };
  for (const auto& c : cases) {
    auto d = attribute_list_parse(c.list, c.attributes);
    ASSERT_FALSE(d) << c.attributes;
    // Only prefixes are compared, so any trailing detail from the parser may vary.
    EXPECT_TRUE(d.error().text().starts_with(c.error)) << "got: " << d.error().text();
  }
}

TEST(CuratedDictionaryBuild, AListOfOnlyTheCountStillChecksTheAttributeFile) {
  // The count line alone yields zero words, but the attribute file is still read and compiled.
  auto d = attribute_list_parse("55100\n", affixes());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->words.word_count(), 0u);
  // Broken JSON fails the build even when the list has no entries.
  EXPECT_FALSE(attribute_list_parse("55100\n", "{"));
}

TEST(CuratedDictionaryBuildDeathTest, BrokenBuiltInDataIsFatal) {
  struct Case {
    RuneError error;
    const char* message;
  } cases[] = {
      {{RuneError::MalformedItemCount{}},
       "Failed to load curated dictionary: The provided file's item count was malformed[.]"},
      {{RuneError::AffixFlag{}}, "Failed to load curated dictionary: Expected affix flag to be exactly one character[.]"},
      {{RuneError::MalformedJson{"expected value", 3, 7}},
       "Failed to load curated dictionary: Received malformed JSON at line 3, column 7: expected value"},
      {{MatcherError{0}},
       "Failed to load curated dictionary: An error occurred with a condition: Unmatched bracket at index: 0"},
  };
  // Each case calls the fatal path directly, so no broken embedded data is needed.
  for (const auto& c : cases) EXPECT_DEATH(curated_dictionary_load_failed(c.error), c.message);
}

TEST(CuratedDictionaryBuild, ReadsTheAttributeFileLeniently) {
  // Array forms, unknown keys, absent "propagate" and "if_base", and a flag
  // defined twice (the later wins).
  std::string_view attributes = R"({
    "#": "ignored",
    "affixes": {
      "S": {"kind": "suffix", "cross_product": false, "replacements": [{"remove": "", "add": "x", "condition": "."}],
            "target": [], "base_metadata": {}},
      "S": ["suffix", false, [["", "s", "."]], [{"metadata": {"noun": {}}, "if_base": null}], {}]
    },
    "properties": {"N": {"metadata": {"noun": {}}, "//": "note"}, "~": [true, {"common": true}]}
  })";
  // The later "S", which adds "s", replaces the earlier one that adds "x". That leaves "cats" and
  // no "catx".
  auto d = attribute_list_parse("1\ncat/N~S\n", attributes);
  ASSERT_TRUE(d) << d.error().text();
  EXPECT_EQ(stored(*d), (std::vector<std::string>{"cat", "cats"}));
  const DictWordMetadata* cats = d->words.get_exact_metadata(U"cats");
  ASSERT_TRUE(cats);
  EXPECT_TRUE(cats->noun);
  EXPECT_FALSE(cats->common);  // no cross product carries nothing
}

TEST(CuratedDictionary, OurWordListBuildsWithTheExpectedShape) {
  auto d = curated_dictionary();
  // Forms after expansion: near the 138,000 the list is designed for.
  EXPECT_GT(d->words.word_count(), 130000u);
  EXPECT_LT(d->words.word_count(), 150000u);
  for (CharSlice w : {U"cat", U"cats", U"cat's", U"unhappier", U"zebrafish", U"back off", U"AFAIK",
                      U"New Zealand", U"Afr", U"colour", U"color", U"went", U"the"})
    EXPECT_TRUE(d->words.contains_exact(w)) << encode_utf8(w);
  // A second call returns the very same object, not a rebuild.
  EXPECT_EQ(curated_dictionary().get(), d.get());

  const DictWordMetadata* zebrafish = d->words.get_exact_metadata(U"zebrafish");
  ASSERT_TRUE(zebrafish && zebrafish->noun);
  EXPECT_EQ(zebrafish->noun->is_singular, true);
  EXPECT_EQ(zebrafish->noun->is_plural, true);
  const DictWordMetadata* colour = d->words.get_exact_metadata(U"colour");
  ASSERT_TRUE(colour);
  EXPECT_TRUE(colour->dialects.has(dialect::BRITISH));
  EXPECT_FALSE(colour->dialects.has(dialect::AMERICAN));
  // The swear flag reaches derived forms too.
  for (CharSlice w : {U"fuck", U"fucking", U"shits", U"whore"}) {
    const DictWordMetadata* m = d->words.get_exact_metadata(w);
    ASSERT_TRUE(m) << encode_utf8(w);
    EXPECT_EQ(m->swear, true) << encode_utf8(w);
  }
  // "swear" is an optional that stays unset on words without the flag, rather than being set to
  // false.
  EXPECT_FALSE(d->words.get_exact_metadata(U"cat")->swear.has_value());
  const DictWordMetadata* preponed = d->words.get_exact_metadata(U"preponed");
  ASSERT_TRUE(preponed);
  EXPECT_EQ(preponed->dialects, DialectFlags{dialect::INDIAN});
  const DictWordMetadata* back_off = d->words.get_exact_metadata(U"back off");
  ASSERT_TRUE(back_off);
  EXPECT_TRUE(back_off->verb);
}

}  // namespace
}  // namespace torvel
