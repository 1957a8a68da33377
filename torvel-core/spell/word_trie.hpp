// A compact read-only trie over words (sequences of 32-bit chars) with a
// 64-bit value per word. Words are added in increasing code-point order,
// which is also UTF-8 byte order, so the trie is built in one pass with
// its nodes in depth-first order: a node's first child is the node after
// it and its other children follow through sibling links, in char order.
//
// Besides exact lookup it answers the two walks the dictionary needs: every
// stored word that is a prefix of a text, and every stored word within an
// edit distance of a query (driven by an EditAutomaton).
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "torvel-core/spell/edit_automaton.hpp"

namespace torvel {

class WordTrie {
 public:
  class Builder {
   public:
    // Fails with "Insertion not in lexicographical order!" unless `word` is
    // greater than the word before it.
    std::expected<void, std::string> insert(std::u32string_view word, std::uint64_t value);
    WordTrie finish() &&;

   private:
    std::vector<std::uint32_t> path_{0};  // node of each depth of the last word
    std::u32string last_;
    bool any_ = false;
    std::vector<char32_t> labels_{0};
    std::vector<std::uint32_t> siblings_{0};
    std::vector<std::uint32_t> ordinals_{none};
    std::vector<bool> has_child_{false};
    std::vector<std::uint64_t> values_;
    friend class WordTrie;
  };

  WordTrie() : WordTrie(Builder{}) {}

  // Number of words; a word's ordinal is its position in insertion order.
  std::size_t size() const { return values_.size(); }
  std::uint64_t value(std::uint32_t ordinal) const { return values_[ordinal]; }
  std::optional<std::uint32_t> find(std::u32string_view word) const;

  // Calls f(length, ordinal) for every stored word that is a prefix of
  // `text` (the whole text included), shortest first.
  template <class F>
  void common_prefixes(std::u32string_view text, F&& f) const;

  // Calls f(ordinal, distance) for every stored word within the automaton's
  // maximum distance of its query, in increasing word order.
  template <class F>
  void search(const EditAutomaton& automaton, F&& f) const;

 private:
  static constexpr std::uint32_t none = UINT32_MAX;
  explicit WordTrie(Builder b);

  struct Node {
    char32_t label;
    std::uint32_t sibling;  // 0: none (the root is nobody's sibling)
    std::uint32_t ordinal;  // none: no word ends here
    std::uint32_t has_child;
  };

  std::uint32_t child(std::uint32_t node, char32_t c) const;
  template <class F>
  void walk(const EditAutomaton& a, std::uint32_t first, std::size_t depth, char32_t parent_label,
            std::vector<std::uint8_t>& rows, F& f) const;

  std::vector<Node> nodes_;
  std::vector<std::uint64_t> values_;
};

template <class F>
void WordTrie::common_prefixes(std::u32string_view text, F&& f) const {
  std::uint32_t node = 0;
  if (nodes_[0].ordinal != none) f(std::size_t{0}, nodes_[0].ordinal);
  for (std::size_t i = 0; i < text.size(); ++i) {
    node = child(node, text[i]);
    if (node == none) return;
    if (nodes_[node].ordinal != none) f(i + 1, nodes_[node].ordinal);
  }
}

template <class F>
void WordTrie::search(const EditAutomaton& a, F&& f) const {
  std::size_t w = a.width();
  std::vector<std::uint8_t> rows(w * 2);
  a.start(std::span<std::uint8_t>(rows.data(), w));
  if (nodes_[0].ordinal != none && a.accepts(std::span<const std::uint8_t>(rows.data(), w)))
    f(nodes_[0].ordinal, rows[w - 1]);
  if (nodes_[0].has_child) walk(a, 1, 1, 0, rows, f);
}

// Rows are kept in one buffer, row d at offset d * width, so the grandparent
// row needed for a swap is at hand.
template <class F>
void WordTrie::walk(const EditAutomaton& a, std::uint32_t first, std::size_t depth, char32_t parent_label,
                    std::vector<std::uint8_t>& rows, F& f) const {
  std::size_t w = a.width();
  if (rows.size() < (depth + 1) * w) rows.resize((depth + 1) * w);
  for (std::uint32_t n = first; n != 0; n = nodes_[n].sibling) {
    const Node& node = nodes_[n];
    std::span<const std::uint8_t> prev(rows.data() + (depth - 1) * w, w);
    std::span<const std::uint8_t> prev2;
    if (depth >= 2) prev2 = std::span<const std::uint8_t>(rows.data() + (depth - 2) * w, w);
    std::span<std::uint8_t> row(rows.data() + depth * w, w);
    bool alive = a.step(prev2, prev, parent_label, node.label, row);
    if (node.ordinal != none && a.accepts(row)) f(node.ordinal, row[w - 1]);
    if (alive && node.has_child) walk(a, n + 1, depth + 1, node.label, rows, f);
  }
}

}  // namespace torvel
