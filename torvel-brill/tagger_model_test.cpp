/*
 * Checks tagger_model_read against hand-written JSON, and checks the built-in model returned by
 * tagger_model_load. Models and criteria may be written in two forms: an object keyed by field
 * name, or an array listing the fields in declaration order. A criterion is always a map with a
 * single key naming its variant. Two helpers wrap a single patch or criterion in a minimal model,
 * so each case varies one piece. The failure cases compare the exact error text, so any change to
 * the reader's messages must be copied into these strings.
 */
#include <gtest/gtest.h>

#include <string>

#include "torvel-brill/tagger_model.hpp"

namespace torvel {
namespace {

// Builds a whole model whose base maps "to" to PART and whose patch list holds exactly the given
// text. The text is pasted in unchecked, so with_patch("7") yields a list whose single element is
// 7, which the reader must reject as a Patch.
std::string with_patch(std::string_view patch) {
  return std::string(R"({"base": {"mapping": {"to": "PART"}}, "patches": [)") + std::string(patch) + "]}";
}

// Wraps a criterion in a PART-to-ADP patch, so patches.at(0).criteria is the only part that
// varies. The criteria text is pasted in unchecked, which lets the failure cases feed malformed
// criteria to the reader.
std::string with_criteria(std::string_view criteria) {
  return with_patch(std::string(R"({"from": "PART", "to": "ADP", "criteria": )") + std::string(criteria) + "}");
}

// Mixes both forms in one input. The patch is a three-element array, the base is a one-element
// array holding the mapping, the top-level fields come in reverse order, and a tag may be written
// as a one-key map with a null value. The extra top-level key "note" is skipped rather than
// rejected.
TEST(TaggerModelRead, ReadsBothHalvesInEitherForm) {
  auto model = tagger_model_read(R"({"patches": [["PART", "ADP", {"WordIs": [0, "to"]}]],
                                    "base": [{"the": "DET", "The": "DET", "to": {"PART": null}, "the": "PRON"}],
                                    "note": {"skipped": [1, 2]}})");
  ASSERT_TRUE(model) << model.error();
  // Three, not four: "the" appears twice in the mapping object and collapses to one key, while
  // "The" keeps its capital and counts as a separate key.
  EXPECT_EQ(model->base.mapping.size(), 3u);
  EXPECT_EQ(model->base.mapping.at("the"), UPOS::PRON);  // the later of two entries wins
  EXPECT_EQ(model->base.mapping.at("The"), UPOS::DET);   // stored as given, never found by lookup
  EXPECT_EQ(model->base.mapping.at("to"), UPOS::PART);
  ASSERT_EQ(model->patches.size(), 1u);
  EXPECT_EQ(model->patches[0].from, UPOS::PART);
  EXPECT_EQ(model->patches[0].to, UPOS::ADP);
  // std::get throws if the criterion was read as another variant, so a wrong variant fails the
  // test instead of reading the wrong fields.
  const auto& word = std::get<WordIs>(model->patches[0].criteria.kind);
  EXPECT_EQ(word.relative, 0);
  EXPECT_EQ(word.word, "to");
}

// An empty mapping and an empty patch array are both accepted; neither is treated as a missing
// field.
TEST(TaggerModelRead, EmptyPatchList) {
  auto model = tagger_model_read(R"({"base": {"mapping": {}}, "patches": []})");
  ASSERT_TRUE(model) << model.error();
  EXPECT_TRUE(model->patches.empty());
}

// The object form may list fields in any order and may carry unknown keys, as the WordIs case with
// "note" shows. The array form follows declaration order, so NounPhraseAt is written [is_np,
// relative] while WordIs is written [relative, word].
TEST(TaggerModelRead, EveryVariantInBothForms) {
  struct Case {
    std::string criteria;
    PatchCriteria want;
  } cases[] = {
      {R"({"WordIsTaggedWith": {"relative": -4, "is_tagged": "NOUN"}})", {WordIsTaggedWith{-4, UPOS::NOUN}}},
      {R"({"WordIsTaggedWith": [2, "VERB"]})", {WordIsTaggedWith{2, UPOS::VERB}}},
      {R"({"AnyWordIsTaggedWith": {"is_tagged": "DET", "max_relative": -2}})", {AnyWordIsTaggedWith{-2, UPOS::DET}}},
      {R"({"SandwichTaggedWith": ["DET", "NOUN"]})", {SandwichTaggedWith{UPOS::DET, UPOS::NOUN}}},
      {R"({"WordIs": {"word": "to", "relative": 0, "note": 1}})", {WordIs{0, "to"}}},
      {R"({"WordIs": {"relative": -1, "word": "US"}})", {WordIs{-1, "US"}}},
      {R"({"NounPhraseAt": [true, 1]})", {NounPhraseAt{true, 1}}},
      {R"({"NounPhraseAt": {"relative": -2, "is_np": false}})", {NounPhraseAt{false, -2}}},
  };
  for (const Case& c : cases) {
    auto model = tagger_model_read(with_criteria(c.criteria));
    ASSERT_TRUE(model) << c.criteria << ": " << model.error();
    const PatchCriteria& got = model->patches.at(0).criteria;
    // Checking the variant index first guarantees that std::get<T> on the expected value below
    // cannot throw.
    ASSERT_EQ(got.kind.index(), c.want.kind.index()) << c.criteria;
    // The visitor dispatches on the parsed alternative. Combined has no branch because no case in
    // this table uses it; CombinedNestsToAnyDepth covers it.
    std::visit(
        [&](const auto& g) {
          using T = std::decay_t<decltype(g)>;
          const T& w = std::get<T>(c.want.kind);
          if constexpr (std::is_same_v<T, WordIsTaggedWith>) {
            EXPECT_EQ(g.relative, w.relative);
            EXPECT_EQ(g.is_tagged, w.is_tagged);
          } else if constexpr (std::is_same_v<T, AnyWordIsTaggedWith>) {
            EXPECT_EQ(g.max_relative, w.max_relative);
            EXPECT_EQ(g.is_tagged, w.is_tagged);
          } else if constexpr (std::is_same_v<T, SandwichTaggedWith>) {
            EXPECT_EQ(g.prev_word_tagged, w.prev_word_tagged);
            EXPECT_EQ(g.post_word_tagged, w.post_word_tagged);
          } else if constexpr (std::is_same_v<T, WordIs>) {
            EXPECT_EQ(g.relative, w.relative);
            EXPECT_EQ(g.word, w.word);
          } else if constexpr (std::is_same_v<T, NounPhraseAt>) {
            EXPECT_EQ(g.is_np, w.is_np);
            EXPECT_EQ(g.relative, w.relative);
          }
        },
        got.kind);
  }
}

// Mixes forms across depths: the outer Combined is an object with fields a and b, and the inner
// one is a two-element array. Both nest through their shared_ptr halves.
TEST(TaggerModelRead, CombinedNestsToAnyDepth) {
  auto model = tagger_model_read(with_criteria(
      R"({"Combined": {"a": {"WordIs": [1, "to"]}, "b": {"Combined": [{"WordIsTaggedWith": [1, "PART"]},
                                                                       {"WordIsTaggedWith": [-2, "PUNCT"]}]}}})"));
  ASSERT_TRUE(model) << model.error();
  const auto& top = std::get<Combined>(model->patches.at(0).criteria.kind);
  EXPECT_EQ(std::get<WordIs>(top.a->kind).word, "to");
  const auto& inner = std::get<Combined>(top.b->kind);
  // Reading inner.b as -2 shows that the array form's second element lands in b, not a.
  EXPECT_EQ(std::get<WordIsTaggedWith>(inner.b->kind).relative, -2);
}

// Missing or duplicate fields name the field. Wrong array lengths report both the length found and
// the length expected. Numbers must be integers that fit an i64, so 1.0 and 1e2 fail even though
// they are whole, and 2^63 fails as out of range. Unknown tag or variant names list every accepted
// spelling in declaration order. A criterion that is not a one-key map is rejected.
TEST(TaggerModelRead, RejectsWithMessages) {
  struct Case {
    std::string text;
    std::string want;
  } cases[] = {
      {R"({"base": {"mapping": {}}})", "missing field `patches`"},
      {R"({"base": {"mapping": {}}, "patches": [], "base": {"mapping": {}}})", "duplicate field `base`"},
      {with_patch(R"({"from": "PART", "to": "ADP"})"), "missing field `criteria`"},
      {with_patch(R"({"from": "PART", "from": "PART", "to": "ADP", "criteria": {"WordIs": [0, "to"]}})"),
       "duplicate field `from`"},
      {with_patch(R"(["PART", "ADP"])"), "invalid length 2, expected struct Patch with 3 elements"},
      {with_patch("7"), "invalid type: integer `7`, expected struct Patch"},
      {R"({"base": [], "patches": []})", "invalid length 0, expected struct FreqDict with 1 element"},
      {R"({"base": "x", "patches": []})", "invalid type: string \"x\", expected struct FreqDict"},
      {with_criteria(R"({"WordIs": ["to", 0]})"), "invalid type: string \"to\", expected i64"},
      {with_criteria(R"({"WordIs": {"relative": 1.0, "word": "to"}})"), "invalid type: floating point `1`, expected i64"},
      {with_criteria(R"({"WordIs": {"relative": 1e2, "word": "to"}})"), "invalid type: floating point `100`, expected i64"},
      {with_criteria(R"({"WordIs": {"relative": 9223372036854775808, "word": "to"}})"),
       "invalid value: integer `9223372036854775808`, expected i64"},
      {with_criteria(R"({"WordIs": {"relative": 0}})"), "missing field `word`"},
      {with_criteria(R"({"WordIs": [0]})"), "invalid length 1, expected struct variant PatchCriteria::WordIs with 2 elements"},
      {with_criteria(R"({"NounPhraseAt": [1, true]})"), "invalid type: integer `1`, expected a boolean"},
      {with_criteria(R"({"Combined": [{"WordIs": [0, "to"]}]})"),
       "invalid length 1, expected struct variant PatchCriteria::Combined with 2 elements"},
      {with_criteria(R"({"SandwichTaggedWith": "DET"})"),
       "invalid type: string \"DET\", expected struct variant PatchCriteria::SandwichTaggedWith"},
      {with_criteria(R"({"AnyWordIsTaggedWith": true})"),
       "invalid type: boolean `true`, expected struct variant PatchCriteria::AnyWordIsTaggedWith"},
      {with_criteria(R"({"WordIsTaggedWith": 3})"),
       "invalid type: integer `3`, expected struct variant PatchCriteria::WordIsTaggedWith"},
      {with_criteria(R"({"NounPhraseAt": null})"),
       "invalid type: null, expected struct variant PatchCriteria::NounPhraseAt"},
      {with_criteria(R"({"Combined": "x"})"), "invalid type: string \"x\", expected struct variant PatchCriteria::Combined"},
      {with_criteria(R"({"WordIsTaggedWith": {"relative": 0, "is_tagged": "X"}})"),
       "unknown variant `X`, expected one of `ADJ`, `ADP`, `ADV`, `AUX`, `CCONJ`, `DET`, `INTJ`, `NOUN`, `NUM`, "
       "`PART`, `PRON`, `PROPN`, `PUNCT`, `SCONJ`, `SYM`, `VERB`"},
      {with_patch(R"({"from": "noun", "to": "ADP", "criteria": {"WordIs": [0, "to"]}})"),
       "unknown variant `noun`, expected one of `ADJ`, `ADP`, `ADV`, `AUX`, `CCONJ`, `DET`, `INTJ`, `NOUN`, `NUM`, "
       "`PART`, `PRON`, `PROPN`, `PUNCT`, `SCONJ`, `SYM`, `VERB`"},
      {with_criteria(R"({"WordIsNear": [0, "to"]})"),
       "unknown variant `WordIsNear`, expected one of `WordIsTaggedWith`, `AnyWordIsTaggedWith`, "
       "`SandwichTaggedWith`, `WordIs`, `NounPhraseAt`, `Combined`"},
      {with_criteria(R"("WordIs")"), "invalid type: string \"WordIs\", expected map with a single key"},
      {with_criteria(R"({"WordIs": [0, "to"], "NounPhraseAt": [true, 1]})"),
       "invalid type: map, expected map with a single key"},
  };
  for (const Case& c : cases) {
    auto model = tagger_model_read(c.text);
    ASSERT_FALSE(model) << c.text;
    EXPECT_EQ(model.error(), c.want) << c.text;
  }
}

// Spaces, newlines and tabs may follow the model. Any other text fails the read, even a second
// valid JSON value.
TEST(TaggerModelRead, OnlyWhitespaceMayFollow) {
  EXPECT_TRUE(tagger_model_read("{\"base\": {\"mapping\": {}}, \"patches\": []} \n\t"));
  EXPECT_FALSE(tagger_model_read(R"({"base": {"mapping": {}}, "patches": []} x)"));
  EXPECT_FALSE(tagger_model_read(R"({"base": {"mapping": {}}, "patches": []} {})"));
}

// Calls the loader twice and compares the pointers, so the second call must return the same shared
// instance. The size floors and sample entries are sanity checks on the built-in data. The
// capital-letter scan requires every key to be lower-case, because lookups lower-case the text
// before searching.
TEST(TaggerModelLoad, BuiltInModelIsSharedAndWellFormed) {
  auto model = tagger_model_load();
  ASSERT_TRUE(model);
  EXPECT_EQ(model.get(), tagger_model_load().get());
  EXPECT_GT(model->base.mapping.size(), 20000u);
  for (const auto& [word, tag] : model->base.mapping)
    for (char c : word) ASSERT_FALSE(c >= 'A' && c <= 'Z') << "a key with capitals is never found";
  struct Entry {
    const char* word;
    UPOS tag;
  } telling[] = {{"the", UPOS::DET}, {"a", UPOS::DET}, {"to", UPOS::PART}, {"i", UPOS::PRON},
                 {"is", UPOS::AUX},  {"can", UPOS::AUX}, {".", UPOS::PUNCT}, {",", UPOS::PUNCT}, {"?", UPOS::PUNCT}};
  // at() throws on a missing word, so a key dropped from the built-in data fails the test rather
  // than being compared as a default value.
  for (const Entry& e : telling) EXPECT_EQ(model->base.mapping.at(e.word), e.tag) << e.word;
  ASSERT_GT(model->patches.size(), 100u);
  // Pins the first patch's direction, so a change in the order of the built-in patch list is
  // noticed.
  EXPECT_EQ(model->patches[0].from, UPOS::PART);
  EXPECT_EQ(model->patches[0].to, UPOS::ADP);
}

}  // namespace
}  // namespace torvel
