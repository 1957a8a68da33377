// Model files for tests: a small tree of MessagePack values in the layout of
// the chunker's model file, filled with reproducible random weights, that a
// test can change before packing it.
#pragma once

#include <cstdint>
#include <cstring>
#include <msgpack.hpp>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace torvel::test {

// A MessagePack value tree. Only the members that belong to `kind` are used: `str` for Text and
// Bytes, `u` for UInt, `map` for Map and `items` for Array. A map keeps its key order and may
// repeat a key.
struct Node {
  enum class Kind { Nil, Text, Bytes, UInt, Map, Array } kind = Kind::Nil;
  std::string str;
  std::uint64_t u = 0;
  std::vector<std::pair<std::string, Node>> map;
  std::vector<Node> items;

  // Each factory fills the aggregate in member order and leaves the other members empty.
  static Node nil() { return {}; }
  static Node text(std::string s) { return Node{Kind::Text, std::move(s), 0, {}, {}}; }
  static Node bytes(std::string s) { return Node{Kind::Bytes, std::move(s), 0, {}, {}}; }
  static Node uint(std::uint64_t v) { return Node{Kind::UInt, {}, v, {}, {}}; }
  static Node object(std::vector<std::pair<std::string, Node>> m) { return Node{Kind::Map, {}, 0, std::move(m), {}}; }
  static Node array(std::vector<Node> a) { return Node{Kind::Array, {}, 0, {}, std::move(a)}; }
};

// Returns the first member with the key, so a test can edit the tree in place; a missing key
// throws std::logic_error.
inline Node& member(Node& n, const std::string& key) {
  for (auto& [k, v] : n.map)
    if (k == key) return v;
  throw std::logic_error("no member " + key);
}

// Removes every member with the key, and does nothing when none is present.
inline void erase(Node& n, const std::string& key) {
  std::erase_if(n.map, [&](const auto& kv) { return kv.first == key; });
}

// Walks the whole tree through both maps and arrays, setting the value of each "id" member to the
// given text.
inline void relabel_ids(Node& n, const std::string& id) {
  for (auto& [k, v] : n.map) {
    if (k == "id") v = Node::text(id);
    relabel_ids(v, id);
  }
  for (Node& v : n.items) relabel_ids(v, id);
}

// Map keys are always packed as strings; Text and Bytes write the same `str` as a MessagePack
// string or binary value.
inline void pack_node(msgpack::packer<msgpack::sbuffer>& p, const Node& n) {
  switch (n.kind) {
    case Node::Kind::Nil: p.pack_nil(); break;
    case Node::Kind::Text: p.pack_str(static_cast<std::uint32_t>(n.str.size())); p.pack_str_body(n.str.data(), static_cast<std::uint32_t>(n.str.size())); break;
    case Node::Kind::Bytes: p.pack_bin(static_cast<std::uint32_t>(n.str.size())); p.pack_bin_body(n.str.data(), static_cast<std::uint32_t>(n.str.size())); break;
    case Node::Kind::UInt: p.pack_uint64(n.u); break;
    case Node::Kind::Map:
      p.pack_map(static_cast<std::uint32_t>(n.map.size()));
      for (const auto& [k, v] : n.map) {
        p.pack_str(static_cast<std::uint32_t>(k.size()));
        p.pack_str_body(k.data(), static_cast<std::uint32_t>(k.size()));
        pack_node(p, v);
      }
      break;
    case Node::Kind::Array:
      p.pack_array(static_cast<std::uint32_t>(n.items.size()));
      for (const Node& v : n.items) pack_node(p, v);
      break;
  }
}

// Returns the packed bytes as one string, the form np_chunker_read takes.
inline std::string pack(const Node& n) {
  msgpack::sbuffer buffer;
  msgpack::packer<msgpack::sbuffer> p(buffer);
  pack_node(p, n);
  return std::string(buffer.data(), buffer.size());
}

// A stored parameter of the shape, with values from -1 to 1 drawn from the seed.
inline Node tensor(std::vector<std::uint64_t> shape, std::uint32_t seed, float scale = 1.0f) {
  // A fixed seed gives the same values on each run with the same standard library.
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> dist(-scale, scale);
  // The element count is the product of the dimensions; shape {1} gives one value, and an empty
  // shape also gives one.
  std::uint64_t count = 1;
  for (auto d : shape) count *= d;
  std::string bytes(4 * count, '\0');
  for (std::uint64_t i = 0; i < count; ++i) {
    float v = dist(rng);
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    // Writes each float's bits least significant byte first, four bytes per value.
    for (int b = 0; b < 4; ++b) bytes[4 * i + static_cast<std::uint64_t>(b)] = static_cast<char>((bits >> (8 * b)) & 0xff);
  }
  std::vector<Node> dims;
  for (auto d : shape) dims.push_back(Node::uint(d));
  // Each parameter has a fixed 13-character id next to its bytes, shape and "F32" element type.
  return Node::object({{"id", Node::text("0123456789abc")},
                       {"param", Node::object({{"bytes", Node::bytes(std::move(bytes))},
                                               {"shape", Node::array(std::move(dims))},
                                               {"dtype", Node::text("F32")}})}});
}

// A layer with its weight tensor and either a one-value bias drawn from seed + 1 or nil.
inline Node linear(std::vector<std::uint64_t> shape, std::uint32_t seed, bool bias) {
  return Node::object({{"weight", tensor(std::move(shape), seed)}, {"bias", bias ? tensor({1}, seed + 1) : Node::nil()}});
}

// Every gate's input and hidden transforms are [14, 14] with no bias, and the gates take seeds
// seed, seed + 2, seed + 4 and seed + 6 with one more for each hidden transform.
inline Node direction(std::uint32_t seed) {
  auto gate = [](std::uint32_t s) {
    return Node::object({{"input_transform", linear({14, 14}, s, false)}, {"hidden_transform", linear({14, 14}, s + 1, false)}});
  };
  return Node::object({{"input_gate", gate(seed)},
                       {"forget_gate", gate(seed + 2)},
                       {"output_gate", gate(seed + 4)},
                       {"cell_gate", gate(seed + 6)},
                       {"d_hidden", Node::nil()}});
}

// A whole model file for a vocabulary of `words` entries.
inline Node model_file(std::uint64_t words, std::uint32_t seed) {
  // The seeds do not overlap: words and tags use seed and seed + 1, the two directions seed + 10
  // to 17 and seed + 30 to 37, and the output layer seed + 50 and 51.
  Node item = Node::object({
      {"embedding_words", Node::object({{"weight", tensor({words, 6}, seed)}})},
      {"embedding_upos", Node::object({{"weight", tensor({20, 8}, seed + 1)}})},
      {"lstm", Node::object({{"forward", direction(seed + 10)}, {"reverse", direction(seed + 30)}, {"d_hidden", Node::nil()}})},
      {"linear_out", linear({28, 1}, seed + 50, true)},
      {"dropout", Node::nil()},
  });
  Node metadata = Node::object({{"float", Node::text("f32")},
                                {"int", Node::text("i32")},
                                {"format", Node::text("test")},
                                {"version", Node::text("0")},
                                {"settings", Node::text("full precision")}});
  // Alongside item the file holds metadata and an empty "_b" array.
  return Node::object({{"metadata", std::move(metadata)}, {"item", std::move(item)}, {"_b", Node::array({})}});
}

}  // namespace torvel::test
