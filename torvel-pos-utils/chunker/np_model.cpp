/*
 * Builds an NpChunker from a JSON vocabulary and a MessagePack model file, checking every nested
 * record and tensor shape on the way. np_chunker_read parses the vocabulary, checks that every
 * index is below its entry count, unpacks the model and descends through read_item, direction,
 * linear and tensor, each reading its fields through the shared record reader. Every failure comes
 * back as text naming the dotted path of the bad field, such as "item.lstm.forward.input_gate";
 * np_chunker_load turns that text into a fatal error.
 */
#include "torvel-pos-utils/chunker/np_model.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <array>
#include <cstring>
#include <msgpack.hpp>
#include <span>

#include "torvel-core/json/record.hpp"
#include "torvel-core/json/value.hpp"
#include "torvel-core/lexing/fatal.hpp"

namespace torvel {

namespace {

template <class T>
using Result = std::expected<T, std::string>;
using Object = msgpack::object;

// Short type names used only in error messages; every MessagePack type not listed counts as an
// extension.
std::string describe(const Object& o) {
  switch (o.type) {
    case msgpack::type::NIL: return "nil";
    case msgpack::type::BOOLEAN: return "boolean";
    case msgpack::type::POSITIVE_INTEGER:
    case msgpack::type::NEGATIVE_INTEGER: return "integer";
    case msgpack::type::FLOAT32:
    case msgpack::type::FLOAT64: return "float";
    case msgpack::type::STR: return "string";
    case msgpack::type::BIN: return "bytes";
    case msgpack::type::ARRAY: return "sequence";
    case msgpack::type::MAP: return "map";
    default: return "extension";
  }
}

// Prefixes a message with its path, as "item.lstm: missing field `forward`".
std::string at(std::string_view path, std::string_view message) { return fmt::format("{}: {}", path, message); }

// An empty path gives the bare key, so join("", "item") is "item" and join("item", "lstm") is
// "item.lstm".
std::string join(std::string_view path, std::string_view key) {
  return path.empty() ? std::string(key) : fmt::format("{}.{}", path, key);
}

struct Field {
  std::string_view name;
  // A field that is not required may be missing or nil and reads as null.
  bool required;  // a missing key, or nil, is an error
};

// The values of a record's fields, null where absent or nil. A record is a map
// with text keys in any order (unknown keys skipped, a key twice an error) or
// an array of all its values in field order.
template <std::size_t N>
Result<std::array<const Object*, N>> record(const Object& o, std::string_view path, std::string_view type,
                                            const std::array<Field, N>& fields) {
  // Every slot starts null, so a field the map never names stays null.
  std::array<const Object*, N> values{};
  if (o.type == msgpack::type::MAP) {
    for (std::uint32_t i = 0; i < o.via.map.size; ++i) {
      const msgpack::object_kv& kv = o.via.map.ptr[i];
      if (kv.key.type != msgpack::type::STR) return std::unexpected(at(path, "a map key that is not a text"));
      std::string_view key(kv.key.via.str.ptr, kv.key.via.str.size);
      // A key is matched against every field name; a key that matches none is skipped, and a
      // second match for a filled slot is an error.
      for (std::size_t f = 0; f < N; ++f) {
        if (fields[f].name != key) continue;
        if (values[f] != nullptr) return std::unexpected(at(path, fmt::format("duplicate field `{}`", key)));
        values[f] = &kv.val;
      }
    }
  } else if (o.type == msgpack::type::ARRAY) {
    // The array form needs at least N elements; any extra ones are ignored.
    if (o.via.array.size < N)
      return std::unexpected(
          at(path, fmt::format("invalid length {}, expected struct {} with {} elements", o.via.array.size, type, N)));
    for (std::size_t f = 0; f < N; ++f) values[f] = &o.via.array.ptr[f];
  } else {
    return std::unexpected(at(path, fmt::format("invalid type: {}, expected struct {}", describe(o), type)));
  }
  for (std::size_t f = 0; f < N; ++f) {
    // A nil value counts as absent, so a required field given as nil fails with "missing field".
    if (values[f] != nullptr && values[f]->type == msgpack::type::NIL) values[f] = nullptr;
    if (values[f] == nullptr && fields[f].required)
      return std::unexpected(at(path, fmt::format("missing field `{}`", fields[f].name)));
  }
  return values;
}

// A stored tensor of exactly the expected shape, as 32-bit little-endian floats.
Result<Matrix> tensor(const Object& param, std::string_view path, std::span<const std::size_t> want) {
  // Each tensor sits in a wrapper whose "id" may be absent and whose "param" holds the tensor
  // record itself.
  auto stored = record(param, path, "StoredParam", std::array<Field, 2>{{{"id", false}, {"param", true}}});
  if (!stored) return std::unexpected(stored.error());
  const std::string tpath = join(path, "param");
  auto t = record(*(*stored)[1], tpath, "StoredTensor",
                  std::array<Field, 3>{{{"bytes", true}, {"shape", true}, {"dtype", true}}});
  if (!t) return std::unexpected(t.error());
  const Object& bytes = *(*t)[0];
  const Object& shape = *(*t)[1];
  const Object& dtype = *(*t)[2];
  if (bytes.type != msgpack::type::BIN)
    return std::unexpected(at(tpath, fmt::format("invalid type: {}, expected bytes", describe(bytes))));
  if (dtype.type != msgpack::type::STR || std::string_view(dtype.via.str.ptr, dtype.via.str.size) != "F32")
    return std::unexpected(at(tpath, "the element type is not F32"));
  if (shape.type != msgpack::type::ARRAY)
    return std::unexpected(at(tpath, fmt::format("invalid type: {}, expected a shape", describe(shape))));
  std::vector<std::uint64_t> got;
  for (std::uint32_t i = 0; i < shape.via.array.size; ++i) {
    const Object& d = shape.via.array.ptr[i];
    if (d.type != msgpack::type::POSITIVE_INTEGER) return std::unexpected(at(tpath, "a shape entry that is not a size"));
    got.push_back(d.via.u64);
  }
  // Both the rank and every dimension must match, so a stored [6] is refused where [6, 1] is
  // wanted.
  if (!std::equal(got.begin(), got.end(), want.begin(), want.end()))
    return std::unexpected(at(tpath, fmt::format("shape [{}], expected [{}]", fmt::join(got, ", "), fmt::join(want, ", "))));
  // The element count is the product of the dimensions: shape [3, 2] needs 6 floats, so exactly 24
  // bytes.
  std::size_t count = 1;
  for (std::size_t d : want) count *= d;
  if (bytes.via.bin.size != 4 * count)
    return std::unexpected(at(tpath, fmt::format("{} bytes, expected {}", bytes.via.bin.size, 4 * count)));
  Matrix m;
  m.rows = want[0];
  // A one-dimensional shape becomes a single column: [1] gives a 1 × 1 matrix.
  m.cols = want.size() > 1 ? want[1] : 1;
  m.values.resize(count);
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.via.bin.ptr);
  for (std::size_t i = 0; i < count; ++i) {
    // The four bytes are assembled least significant first, so the result does not depend on the
    // host's byte order; memcpy then reads those bits as a float.
    std::uint32_t bits = std::uint32_t{p[4 * i]} | std::uint32_t{p[4 * i + 1]} << 8 | std::uint32_t{p[4 * i + 2]} << 16 |
                         std::uint32_t{p[4 * i + 3]} << 24;
    std::memcpy(&m.values[i], &bits, sizeof bits);
  }
  return m;
}

// An embedding or linear map's weight, and its bias when it has one.
struct Linear {
  Matrix weight;
  // Empty unless the stored record has a bias and the caller allows one.
  std::optional<Matrix> bias;
};

// The weight must have exactly `shape`; a bias, when present, must be a single value, and it is
// refused outright when with_bias is false.
Result<Linear> linear(const Object& o, std::string_view path, std::string_view type, std::span<const std::size_t> shape,
                      bool with_bias) {
  auto f = record(o, path, type, std::array<Field, 2>{{{"weight", true}, {"bias", false}}});
  if (!f) return std::unexpected(f.error());
  Linear out;
  auto w = tensor(*(*f)[0], join(path, "weight"), shape);
  if (!w) return std::unexpected(w.error());
  out.weight = std::move(*w);
  if ((*f)[1] != nullptr) {
    if (!with_bias) return std::unexpected(at(path, "a bias where the model has none"));
    static constexpr std::size_t one[] = {1};
    auto b = tensor(*(*f)[1], join(path, "bias"), one);
    if (!b) return std::unexpected(b.error());
    out.bias = std::move(*b);
  }
  return out;
}

Result<LstmWeights> direction(const Object& o, std::string_view path) {
  static constexpr std::array<Field, 5> fields = {
      {{"input_gate", true}, {"forget_gate", true}, {"output_gate", true}, {"cell_gate", true}, {"d_hidden", false}}};
  auto f = record(o, path, "LstmWeights", fields);
  if (!f) return std::unexpected(f.error());
  LstmWeights out;
  // The gates are listed in the same order as the first four fields, so fields[g] and (*f)[g] name
  // the same gate.
  GateWeights* gates[] = {&out.input_gate, &out.forget_gate, &out.output_gate, &out.cell_gate};
  static constexpr std::size_t input_shape[] = {np_input_width, np_hidden};
  static constexpr std::size_t hidden_shape[] = {np_hidden, np_hidden};
  // Each gate has an input transform of input width × hidden and a hidden transform of hidden ×
  // hidden, both without bias.
  for (std::size_t g = 0; g < 4; ++g) {
    const std::string gpath = join(path, fields[g].name);
    auto gf = record(*(*f)[g], gpath, "GateWeights", std::array<Field, 2>{{{"input_transform", true}, {"hidden_transform", true}}});
    if (!gf) return std::unexpected(gf.error());
    auto in = linear(*(*gf)[0], join(gpath, "input_transform"), "LinearWeights", input_shape, false);
    if (!in) return std::unexpected(in.error());
    auto hid = linear(*(*gf)[1], join(gpath, "hidden_transform"), "LinearWeights", hidden_shape, false);
    if (!hid) return std::unexpected(hid.error());
    gates[g]->input_transform = std::move(in->weight);
    gates[g]->hidden_transform = std::move(hid->weight);
  }
  return out;
}

// `words` is the vocabulary's entry count, which fixes the word table's row count; the optional
// dropout field is never read.
Result<NpModel> read_item(const Object& o, std::size_t words) {
  static constexpr std::array<Field, 5> fields = {
      {{"embedding_words", true}, {"embedding_upos", true}, {"lstm", true}, {"linear_out", true}, {"dropout", false}}};
  auto f = record(o, "item", "NpModelRecordItem", fields);
  if (!f) return std::unexpected(f.error());
  NpModel model;
  // The word table is np_word_width wide with one row per vocabulary entry; the tag table's size
  // is fixed by the constants.
  const std::size_t word_shape[] = {words, np_word_width};
  auto ew = linear(*(*f)[0], "item.embedding_words", "EmbeddingWeights", word_shape, false);
  if (!ew) return std::unexpected(ew.error());
  model.embedding_words = std::move(ew->weight);
  static constexpr std::size_t tag_shape[] = {np_tag_rows, np_tag_width};
  auto eu = linear(*(*f)[1], "item.embedding_upos", "EmbeddingWeights", tag_shape, false);
  if (!eu) return std::unexpected(eu.error());
  model.embedding_upos = std::move(eu->weight);
  // Only forward and reverse are read; d_hidden may be present.
  auto lstm = record(*(*f)[2], "item.lstm", "BiLstmWeights",
                     std::array<Field, 3>{{{"forward", true}, {"reverse", true}, {"d_hidden", false}}});
  if (!lstm) return std::unexpected(lstm.error());
  auto fw = direction(*(*lstm)[0], "item.lstm.forward");
  if (!fw) return std::unexpected(fw.error());
  auto rv = direction(*(*lstm)[1], "item.lstm.reverse");
  if (!rv) return std::unexpected(rv.error());
  model.lstm = {std::move(*fw), std::move(*rv)};
  // One output column over the forward and reverse states side by side, so 2 × hidden inputs.
  static constexpr std::size_t out_shape[] = {2 * np_hidden, 1};
  auto out = linear(*(*f)[3], "item.linear_out", "LinearWeights", out_shape, true);
  if (!out) return std::unexpected(out.error());
  model.linear_out = std::move(out->weight);
  // A model stored without an output bias gets 0.
  model.linear_bias = out->bias ? out->bias->values[0] : 0.0f;
  return model;
}

Result<std::unordered_map<std::string, std::size_t>> read_vocabulary(std::string_view text) {
  // The vocabulary must be one JSON object whose every value reads as an unsigned integer; the
  // first bad value ends the read.
  auto doc = json::parse(text);
  if (!doc) return std::unexpected("vocabulary: " + doc.error());
  const json::Object* members = doc->as_object();
  if (members == nullptr) return std::unexpected("vocabulary: " + json::type_error(*doc, "a map"));
  std::unordered_map<std::string, std::size_t> vocabulary;
  vocabulary.reserve(members->size());
  for (const json::Member& m : *members) {
    std::uint64_t index = 0;
    if (auto ok = json::read_u64(m.value, index); !ok) return std::unexpected("vocabulary: " + ok.error());
    vocabulary.insert_or_assign(m.key, static_cast<std::size_t>(index));  // a repeated key keeps its later index
  }
  return vocabulary;
}

}  // namespace

std::expected<NpChunker, std::string> np_chunker_read(std::string_view vocabulary_json, std::string_view model_msgpack) {
  auto vocabulary = read_vocabulary(vocabulary_json);
  if (!vocabulary) return std::unexpected(vocabulary.error());
  // The word table has a row per vocabulary entry; an index past it would read outside the table.
  const std::size_t rows = vocabulary->size();
  // Indexes may repeat and need not be dense; the only bound is below the entry count, so nine
  // entries allow indexes 0 to 8.
  for (const auto& [key, index] : *vocabulary)
    if (index >= rows) return std::unexpected(fmt::format("vocabulary: index {} is not below the {} entries", index, rows));
  // unpack throws on malformed input, which becomes error text. The handle owns the memory the
  // Objects point into and outlives read_item, which copies every value out.
  msgpack::object_handle handle;
  try {
    handle = msgpack::unpack(model_msgpack.data(), model_msgpack.size());
  } catch (const std::exception& e) {
    return std::unexpected(fmt::format("model: not MessagePack ({})", e.what()));
  }
  // metadata and _b may be present and are never read; only item is required.
  auto file = record(handle.get(), "model", "ModelFile", std::array<Field, 3>{{{"metadata", false}, {"item", true}, {"_b", false}}});
  if (!file) return std::unexpected(file.error());
  auto model = read_item(*(*file)[1], rows);
  if (!model) return std::unexpected(model.error());
  return NpChunker{std::move(*vocabulary), std::move(*model)};
}

// Same as np_chunker_read, but any failure stops the program with the error text.
NpChunker np_chunker_load(std::string_view vocabulary_json, std::string_view model_msgpack) {
  auto chunker = np_chunker_read(vocabulary_json, model_msgpack);
  if (!chunker) fatal(fmt::format("the built-in chunker does not load: {}", chunker.error()));
  return std::move(*chunker);
}

}  // namespace torvel
