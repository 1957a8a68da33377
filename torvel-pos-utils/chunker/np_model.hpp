// The chunker's trained state: a vocabulary of exact token texts and the
// weights of a small bidirectional LSTM, read from their two data files.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace torvel {

// Row-major table of 32-bit floats; a row times it multiplies [rows, cols].
struct Matrix {
  std::size_t rows = 0;
  std::size_t cols = 0;
  std::vector<float> values;

  const float* row(std::size_t r) const { return values.data() + r * cols; }
};

struct GateWeights {
  Matrix input_transform;   // [inputs, units], no bias
  Matrix hidden_transform;  // [units, units], no bias
};

struct LstmWeights {
  GateWeights input_gate, forget_gate, output_gate, cell_gate;
};

struct BiLstmWeights {
  LstmWeights forward, reverse;
};

inline constexpr std::size_t np_word_width = 6;
inline constexpr std::size_t np_tag_width = 8;
inline constexpr std::size_t np_tag_rows = 20;
inline constexpr std::size_t np_input_width = np_word_width + np_tag_width;
inline constexpr std::size_t np_hidden = 14;

struct NpModel {
  Matrix embedding_words;  // [vocabulary entries, 6]
  Matrix embedding_upos;   // [20, 8]
  BiLstmWeights lstm;
  Matrix linear_out;       // [28, 1]
  float linear_bias = 0.0f;
  float dropout = 0.3f;    // training only
};

struct NpChunker {
  std::unordered_map<std::string, std::size_t> vocabulary;
  NpModel model;
};

// Reads the two files; the error names what is wrong. Every tensor's shape is
// checked against the model's sizes, and every vocabulary index against the
// word table, so a bad file can never make the network read out of bounds.
std::expected<NpChunker, std::string> np_chunker_read(std::string_view vocabulary_json, std::string_view model_msgpack);

// As np_chunker_read, but a failure is broken built-in data and stops the process.
NpChunker np_chunker_load(std::string_view vocabulary_json, std::string_view model_msgpack);

}  // namespace torvel
