/*
 * Tests np_chunker_read against model files built by the test helpers and packed to MessagePack.
 * Each test starts from test::model_file, changes the tree as a test::Node, packs it and reads it
 * with a vocabulary JSON text. One test checks that layout changes which should not matter leave
 * the chunker's outputs unchanged. Others check the exact error text for each kind of broken model
 * file or vocabulary, including the dotted path to the bad field.
 */
#include <gtest/gtest.h>

#include <msgpack.hpp>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "torvel-pos-utils/chunker/np_chunker.hpp"
#include "torvel-pos-utils/chunker/test_model.hpp"

namespace torvel {
namespace {

using test::Node;

// Four keys to match a four-row word table; "<UNK>" and "dog" share index 1 and index 0 is unused,
// so indices need not be distinct or cover every row.
const std::string kVocabulary = "{\n\t\"<UNK>\": 1,\n\t\"The\": 2,\n\t\"the\": 3,\n\t\"dog\": 1\n}\n";

std::vector<std::string> sentence() { return {"The", "dog", "saw", "the", "cat", "."}; }
// "cat" has no tag, so the outputs also cover a token without a part of speech.
std::vector<std::optional<UPOS>> sentence_tags() {
  return {UPOS::DET, UPOS::NOUN, UPOS::VERB, UPOS::DET, std::nullopt, UPOS::PUNCT};
}

// Packs the node tree and reads it together with the given vocabulary text, which defaults to
// kVocabulary.
std::expected<NpChunker, std::string> read(const Node& file, std::string_view vocabulary = kVocabulary) {
  return np_chunker_read(vocabulary, test::pack(file));
}

// With model_file(4, 1) the word table has 4 rows, one per vocabulary key; the tag table has 20
// rows and the output layer 28 rows, which is both directions' 14 hidden units side by side.
TEST(NpChunkerRead, ReadsAWellFormedFile) {
  auto chunker = read(test::model_file(4, 1));
  ASSERT_TRUE(chunker) << chunker.error();
  EXPECT_EQ(chunker->vocabulary.size(), 4u);
  EXPECT_EQ(chunker->vocabulary.at("the"), 3u);
  EXPECT_EQ(chunker->model.embedding_words.rows, 4u);
  EXPECT_EQ(chunker->model.embedding_upos.rows, 20u);
  EXPECT_EQ(chunker->model.linear_out.rows, 28u);
}

// The baseline outputs come from the unchanged file; every variant below must give exactly the
// same outputs on the same sentence.
TEST(NpChunkerRead, SameModelWhateverTheKeyOrderIdsAndMetadata) {
  auto base = read(test::model_file(4, 1));
  ASSERT_TRUE(base) << base.error();
  const auto want = np_chunker_outputs(*base, sentence(), sentence_tags());

  Node shuffled = test::model_file(4, 1);
  auto& item = test::member(shuffled, "item");
  // Reversing the field order, then adding an unknown field, shows that fields are matched by name
  // and extra ones are skipped.
  std::reverse(item.map.begin(), item.map.end());
  item.map.emplace_back("extra", Node::text("skipped"));
  std::reverse(test::member(item, "lstm").map.begin(), test::member(item, "lstm").map.end());
  test::member(test::member(shuffled, "metadata"), "version") = Node::text("9.9.9");
  // The replacement is 13 characters long, like the ids written by test::tensor.
  test::relabel_ids(shuffled, "zzzzzzzzzzzzz");
  // Without the dropout field the file must still read, since dropout plays no part in the
  // outputs.
  Node without_dropout = test::model_file(4, 1);
  test::erase(test::member(without_dropout, "item"), "dropout");
  // Also accepted is the item as a positional array, its five values in the order model_file
  // writes them.
  Node array_item = test::model_file(4, 1);
  {
    Node& it = test::member(array_item, "item");
    Node arr = Node::array({});
    for (auto& [k, v] : it.map) arr.items.push_back(v);
    it = arr;
  }
  for (const Node* file : {&shuffled, &without_dropout, &array_item}) {
    auto other = read(*file);
    ASSERT_TRUE(other) << other.error();
    EXPECT_EQ(np_chunker_outputs(*other, sentence(), sentence_tags()), want);
  }
}

// Each case changes a fresh copy of the file, and the error must match the whole text, including
// the dotted path to the field.
TEST(NpChunkerRead, RejectsBrokenFiles) {
  struct Case {
    const char* name;
    std::function<void(Node&)> mutate;
    std::string want;
  } cases[] = {
      {"no lstm", [](Node& f) { test::erase(test::member(f, "item"), "lstm"); }, "item: missing field `lstm`"},
      {"lstm twice",
       [](Node& f) {
         auto& item = test::member(f, "item");
         item.map.emplace_back("lstm", test::member(item, "lstm"));
       },
       "item: duplicate field `lstm`"},
      {"item too short",
       [](Node& f) {
         Node& it = test::member(f, "item");
         Node arr = Node::array({});
         // Keeping only the first four values drops dropout, so the item is one element short.
         for (std::size_t i = 0; i < 4; ++i) arr.items.push_back(it.map[i].second);
         it = arr;
       },
       "item: invalid length 4, expected struct NpModelRecordItem with 5 elements"},
      {"bytes for a record", [](Node& f) { test::member(test::member(f, "item"), "lstm") = Node::bytes("x"); },
       "item.lstm: invalid type: bytes, expected struct BiLstmWeights"},
      {"text for a record", [](Node& f) { test::member(test::member(f, "item"), "linear_out") = Node::text("x"); },
       "item.linear_out: invalid type: string, expected struct LinearWeights"},
      {"gate matrix of the wrong shape",
       [](Node& f) {
         // The second dimension, 13, does not match the 14 hidden units, so the hidden transform's
         // [14, 14] shape fails.
         test::member(test::member(test::member(test::member(test::member(f, "item"), "lstm"), "reverse"), "cell_gate"),
                      "hidden_transform") = test::linear({14, 13}, 5, false);
       },
       "item.lstm.reverse.cell_gate.hidden_transform.weight.param: shape [14, 13], expected [14, 14]"},
      {"word table not matching the vocabulary",
       [](Node& f) { test::member(test::member(f, "item"), "embedding_words") = test::linear({5, 6}, 5, false); },
       "item.embedding_words.weight.param: shape [5, 6], expected [4, 6]"},
      {"fewer bytes than the shape needs",
       [](Node& f) {
         // The output bias has shape [1], so its F32 data needs 4 bytes and 3 is too few.
         auto& param = test::member(test::member(test::member(test::member(f, "item"), "linear_out"), "bias"), "param");
         test::member(param, "bytes") = Node::bytes("abc");
       },
       "item.linear_out.bias.param: 3 bytes, expected 4"},
      {"another element type",
       [](Node& f) {
         auto& param = test::member(test::member(test::member(test::member(f, "item"), "linear_out"), "bias"), "param");
         test::member(param, "dtype") = Node::text("F16");
       },
       "item.linear_out.bias.param: the element type is not F32"},
      {"a bias on a gate",
       [](Node& f) {
         // Gate transforms carry no bias, so a bias tensor on one is rejected even though its
         // weight has the right shape.
         test::member(test::member(test::member(test::member(test::member(f, "item"), "lstm"), "forward"), "input_gate"),
                      "input_transform") = test::linear({14, 14}, 5, true);
       },
       "item.lstm.forward.input_gate.input_transform: a bias where the model has none"},
  };
  for (const Case& c : cases) {
    Node file = test::model_file(4, 1);
    c.mutate(file);
    auto chunker = read(file);
    ASSERT_FALSE(chunker) << c.name;
    EXPECT_EQ(chunker.error(), c.want) << c.name;
  }
  // 0xc1 is the one byte MessagePack never uses, so this input cannot decode; an empty input must
  // fail as well.
  EXPECT_FALSE(np_chunker_read(kVocabulary, "\xc1"));
  EXPECT_FALSE(np_chunker_read(kVocabulary, ""));
}

// When the output layer's bias is absent, linear_bias is left at 0.
TEST(NpChunkerRead, OutputLayerWithoutBiasHasNone) {
  Node file = test::model_file(4, 1);
  test::erase(test::member(test::member(file, "item"), "linear_out"), "bias");
  auto chunker = read(file);
  ASSERT_TRUE(chunker) << chunker.error();
  EXPECT_EQ(chunker->model.linear_bias, 0.0f);
}

// The first three cases break the JSON value types; the last one gives an index equal to the entry
// count.
TEST(NpChunkerRead, RejectsBrokenVocabularies) {
  struct Case {
    const char* vocabulary;
    std::string want;
  } cases[] = {
      {R"(["<UNK>"])", "vocabulary: invalid type: sequence, expected a map"},
      {R"({"<UNK>": -1, "a": 2, "b": 3, "c": 0})", "vocabulary: invalid value: integer `-1`, expected u64"},
      {R"({"<UNK>": 1, "a": 2.5, "b": 3, "c": 0})", "vocabulary: invalid type: floating point `2.5`, expected u64"},
      {R"({"<UNK>": 1, "a": 4, "b": 3, "c": 2})", "vocabulary: index 4 is not below the 4 entries"},
  };
  for (const Case& c : cases) {
    auto chunker = read(test::model_file(4, 1), c.vocabulary);
    ASSERT_FALSE(chunker) << c.vocabulary;
    EXPECT_EQ(chunker.error(), c.want) << c.vocabulary;
  }
  // Text after the closing brace makes the vocabulary fail even though the object itself is well
  // formed.
  auto trailing = read(test::model_file(4, 1), R"({"<UNK>": 1, "a": 2, "b": 3, "c": 0} x)");
  EXPECT_FALSE(trailing);
  // A key given twice keeps its later index.
  auto twice = read(test::model_file(3, 1), R"({"<UNK>": 1, "a": 7, "a": 2, "b": 0})");
  ASSERT_TRUE(twice) << twice.error();
  // Index 7 is too large for 3 entries but is overwritten by the later 2, so the range check is
  // made after duplicate keys are merged.
  EXPECT_EQ(twice->vocabulary.at("a"), 2u);
}

}  // namespace
}  // namespace torvel
