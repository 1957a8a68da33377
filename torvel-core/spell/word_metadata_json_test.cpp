/*
 * Checks read_word_metadata on parsed JSON text. One test feeds inputs that must decode and
 * compares the records they give. The other feeds bad inputs and requires each one to fail with an
 * exact error string. Both go through the same helper, so parse errors and field errors come back
 * as one kind of failure.
 */
#include <gtest/gtest.h>

#include "torvel-core/spell/word_metadata_json.hpp"

namespace torvel {
namespace {

// Returns the parser's error unchanged when the text is not JSON, so a case in Rejects can match
// either a syntax message or a field message.
json::Result<DictWordMetadata> read(std::string_view text) {
  auto value = json::parse(text);
  if (!value) return std::unexpected(value.error());
  return read_word_metadata(*value);
}

// A failed read is reported with its text and message. The caller still gets a default record, so
// the remaining checks in the test keep running.
DictWordMetadata read_ok(std::string_view text) {
  auto m = read(text);
  EXPECT_TRUE(m) << text << ": " << m.error();
  return m.value_or(DictWordMetadata{});
}

TEST(MetadataJson, Accepts) {
  EXPECT_EQ(read_ok("{}"), DictWordMetadata{});
  // An explicit null for an optional part or flag reads as absent, the same as leaving the key
  // out.
  EXPECT_EQ(read_ok(R"({"noun": null, "swear": null})"), DictWordMetadata{});
  EXPECT_EQ(read_ok(R"({"noun": {}})").noun, NounData{});
  // Keys that name no field leave no trace, at any depth.
  EXPECT_EQ(read_ok(R"({"noun": {"is_abstract": true}, "slang": [1, {"a": 2}], "//": "note"})").noun,
            NounData{});

  auto verb = read_ok(R"({"verb": {"verb_form": "PAST|PRETERITE"}})").verb;
  EXPECT_EQ(verb->verb_form, VerbFormFlags{verb_form::PAST | verb_form::PRETERITE});
  // A flag string of only whitespace still makes the set present, just with no bits, which is not
  // the same as the null case below.
  verb = read_ok(R"({"verb": {"verb_form": " \t "}})").verb;
  EXPECT_EQ(verb->verb_form, VerbFormFlags{});  // present with no bits
  verb = read_ok(R"({"verb": {"verb_form": null}})").verb;
  EXPECT_EQ(verb->verb_form, std::nullopt);
  // Spaces around names are trimmed and a repeated name adds nothing. A hex literal contributes
  // its raw bit alongside the named ones.
  verb = read_ok(R"({"verb": {"verb_form": " LEMMA | LEMMA|0x80 "}})").verb;
  EXPECT_EQ(verb->verb_form, VerbFormFlags{verb_form::LEMMA | 0x80});
  EXPECT_EQ(read_ok(R"({"orth_info": "0x40"})").orth_info.bits, orth::HYPHENATED);
  // 0x48 is the raw 0x40 plus BRITISH's bit, 0x8.
  EXPECT_EQ(read_ok(R"({"dialects": "0x40|BRITISH"})").dialects.bits, 0x48);
  // An enumeration may also be written as a one-key object whose key is the variant name.
  EXPECT_EQ(read_ok(R"({"pronoun": {"person": {"Third": null}}})").pronoun->person, Person::Third);
  EXPECT_EQ(read_ok(R"({"adjective": {"degree": "Superlative"}, "pos_tag": "PROPN"})").pos_tag,
            UPOS::PROPN);

  auto derived = read_ok(R"({"derived_from": {"inner": [{"hash": 5}, [5], {"hash": 2}]}})");
  // The set accepts an id as an object or as a one-element array. The duplicate 5 collapses and
  // the result is sorted, giving {2, 5}.
  EXPECT_EQ(derived.derived_from.inner, (std::vector<CanonicalWordId>{{2}, {5}}));
  // Conjunction data decodes from an empty array or from an object whose keys name no field.
  EXPECT_TRUE(read_ok(R"({"conjunction": []})").conjunction);
  EXPECT_TRUE(read_ok(R"({"conjunction": {"any": 1}})").conjunction);

  // The array form lists all seventeen fields in a fixed order, and positions left null are
  // absent.
  const std::string seventeen =
      R"([{"is_plural": true}, null, null, null, null, null, null, null, true, null, null,
          "AMERICAN", "LOWERCASE", true, {"inner": []}, true, "NOUN"])";
  auto full = read_ok(seventeen);
  EXPECT_EQ(full.noun->is_plural, true);
  EXPECT_TRUE(full.preposition);
  EXPECT_TRUE(full.common);
  EXPECT_EQ(full.np_member, true);
  EXPECT_EQ(full.pos_tag, UPOS::NOUN);
  // Array form for a sub-record too; verb_form may be left out.
  EXPECT_EQ(read_ok(R"({"verb": [true, null]})").verb, (VerbData{.is_linking = true}));
}

TEST(MetadataJson, Rejects) {
  // Sixteen elements, one short. The eighteen-element copy replaces the closing bracket with two
  // more nulls.
  std::string sixteen = "[null, null, null, null, null, null, null, null, false, null, null, \"\", \"\", false, {\"inner\": []}, null]";
  std::string eighteen = sixteen.substr(0, sixteen.size() - 1) + ", null, null]";
  // null is refused for preposition, common, dialects, orth_info and derived_from, unlike the
  // parts that take it as absent. A capital 0X is not read as a hex prefix, so "0X1" fails as an
  // unknown name.
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {R"({"preposition": null})", "invalid type: null, expected a boolean"},
      {R"({"common": null})", "invalid type: null, expected a boolean"},
      {R"({"dialects": null})", "invalid type: null, expected a string value of `|` separated flags"},
      {R"({"orth_info": null})", "invalid type: null, expected a string value of `|` separated flags"},
      {R"({"derived_from": null})", "invalid type: null, expected struct DerivedFrom"},
      {R"({"verb": {"verb_form": "PAST|"}})", "encountered empty flag"},
      {R"({"verb": {"verb_form": "past"}})", "unrecognized named flag"},
      {R"({"verb": {"verb_form": "LEMMA|0X1"}})", "unrecognized named flag"},
      {R"({"orth_info": "0x10000"})", "invalid hex flag"},
      {R"({"orth_info": "0x"})", "invalid hex flag"},
      {R"({"orth_info": "0x4g"})", "invalid hex flag"},
      {R"({"noun": {}, "noun": {}})", "duplicate field `noun`"},
      {R"({"pronoun": {"person": "third"}})",
       "unknown variant `third`, expected one of `First`, `Second`, `Third`"},
      {R"({"pos_tag": 7})", "invalid type: integer `7`, expected variant identifier"},
      {R"({"derived_from": {}})", "missing field `inner`"},
      {R"({"derived_from": {"inner": [{}]}})", "missing field `hash`"},
      {R"({"derived_from": {"inner": [[]]}})",
       "invalid length 0, expected struct CanonicalWordId with 1 element"},
      {R"({"derived_from": {"inner": [{"hash": -5}]}})", "invalid value: integer `-5`, expected u64"},
      {R"({"noun": true})", "invalid type: boolean `true`, expected struct NounData"},
      {R"({"noun": {"is_mass": 1}})", "invalid type: integer `1`, expected a boolean"},
      {R"({"verb": []})", "invalid length 0, expected struct VerbData with 3 elements"},
      {R"({"conjunction": [1]})", "invalid length 1, expected fewer elements in array"},
      {R"({"adjective": "big"})", "invalid type: string \"big\", expected struct AdjectiveData"},
      {sixteen, "invalid length 16, expected struct DictWordMetadata with 17 elements"},
      {"[null, null, null, null, null, null, null, null, false, null, null, \"\"]",
       "invalid length 15, expected struct DictWordMetadata with 17 elements"},
      {eighteen, "invalid length 18, expected fewer elements in array"},
      {"\"noun\"", "invalid type: string \"noun\", expected struct DictWordMetadata"},
  };
  for (const Case& c : cases) {
    auto m = read(c.text);
    // ASSERT stops at the first input that wrongly decodes, so error() is never called on a value.
    ASSERT_FALSE(m) << c.text;
    EXPECT_EQ(m.error(), c.message) << c.text;
  }
}

}  // namespace
}  // namespace torvel
