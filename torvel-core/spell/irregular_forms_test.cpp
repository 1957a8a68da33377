/*
 * Tests the irregular forms tables. It checks that the data files and the built tables have their
 * expected sizes, and that lookups fold only A to Z and take the first match. It also checks that
 * the JSON builders skip elements that are no entries and refuse texts that aren't arrays.
 */
#include "torvel-core/spell/irregular_forms.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "torvel-core/lexing/char_string.hpp"

namespace torvel {
namespace {

std::string read_data(const char* name) {
  // Reads the data files straight from the source tree, in binary, so that newline translation
  // cannot change the byte count.
  std::ifstream in(std::string(LUMIRO_TEST_SOURCE_DIR) + "/data/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(IrregularForms, EmbeddedListsHaveTheirLayoutAndEntries) {
  // Byte sizes pin the files' contents, and entry counts pin how many elements the builders
  // accepted; changing either list means updating these numbers.
  EXPECT_EQ(read_data("irregular_nouns.json").size(), 5063u);
  EXPECT_EQ(read_data("irregular_verbs.json").size(), 4500u);
  EXPECT_EQ(irregular_nouns_load()->size(), 183u);
  EXPECT_EQ(irregular_verbs_load()->size(), 140u);
  // Equal pointers show the table is built once and shared.
  EXPECT_EQ(irregular_nouns_load(), irregular_nouns_load());
}

TEST(IrregularForms, NounLookups) {
  struct Case {
    const char* word;
    std::optional<std::string> plural, singular;
  } cases[] = {
      {"genii", std::nullopt, "genie"},  // genie comes before genius
      {"Child", "children", std::nullopt},
      {"children", std::nullopt, "child"},
      {"sheep", "sheep", "sheep"},
      {"Geese", std::nullopt, "goose"},
      {"château", "châteaux", std::nullopt},
      {"CHÂTEAUX", std::nullopt, std::nullopt},  // only A to Z fold
      {"cat", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
  };
  // "Child" finds children because C folds to c, while "CHÂTEAUX" finds nothing because Â lies
  // outside A to Z; "sheep" is its own plural and singular.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(plural_for_singular(std::string_view(c.word)), c.plural);
    EXPECT_EQ(singular_for_plural(std::string_view(c.word)), c.singular);
  }
  // The CharSlice overload answers a CharString and folds the same way.
  EXPECT_EQ(singular_for_plural(CharSlice(U"Mice")), CharString(U"mouse"));
}

TEST(IrregularForms, VerbLookups) {
  using Opt = std::optional<std::string>;
  struct Case {
    const char* word;
    Opt lemma_of_preterite, participle_of_preterite, preterite_of_lemma, participle_of_lemma;
  } cases[] = {
      {"lay", "lie", "lain", "laid", "laid"},  // the first triple with preterite "lay" is lie
      {"got", "get", "got", std::nullopt, std::nullopt},
      {"dove", "dive", "dove", std::nullopt, std::nullopt},
      {"Run", std::nullopt, std::nullopt, "ran", "run"},
      {"ran", "run", "run", std::nullopt, std::nullopt},
      {"be", {}, {}, {}, {}},  // comments only
      {"burn", {}, {}, {}, {}},
      {"prove", {}, {}, {}, {}},
      {"sneak", {}, {}, {}, {}},
  };
  // "lay" is both a preterite (of lie) and a lemma (lay, laid, laid), so each lookup direction
  // finds a different entry; "got" and "ran" are preterites only, so the lemma-keyed lookups find
  // nothing for them.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    const std::string_view w = c.word;
    EXPECT_EQ(lemma_for_preterite(w), c.lemma_of_preterite);
    EXPECT_EQ(past_participle_for_preterite(w), c.participle_of_preterite);
    EXPECT_EQ(preterite_for_lemma(w), c.preterite_of_lemma);
    EXPECT_EQ(past_participle_for_lemma(w), c.participle_of_lemma);
  }
}

TEST(IrregularForms, BuildersSkipWhatIsNoEntry) {
  // Mixes every kind of element. Only arrays of exactly two strings are nouns and only arrays of
  // exactly three strings are verbs, so each builder keeps a different subset.
  const char* text = R"(["// note", ["a", "b", "c"], ["a", 1], ["x", "y"], 3, {"k": "v"}, null, ["x", "z"]])";
  auto nouns = irregular_nouns_from_json(text);
  ASSERT_TRUE(nouns.has_value());
  EXPECT_EQ(*nouns, (IrregularNouns{{"x", "y"}, {"x", "z"}}));  // duplicates stay
  auto verbs = irregular_verbs_from_json(text);
  ASSERT_TRUE(verbs.has_value());
  // ["a", 1] has two items but not two strings, so neither builder keeps it.
  EXPECT_EQ(*verbs, (IrregularVerbs{{"a", "b", "c"}}));
}

TEST(IrregularForms, BuildersRefuseWhatIsNoArray) {
  // Empty text, an object, an unterminated array and a bare string: none of them parses into a
  // top-level array.
  for (const char* text : {"", "{\"a\": [\"b\", \"c\"]}", "[[\"a\", \"b\"]", "\"a\""}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(irregular_nouns_from_json(text).has_value());
    EXPECT_FALSE(irregular_verbs_from_json(text).has_value());
  }
}

}  // namespace
}  // namespace torvel
