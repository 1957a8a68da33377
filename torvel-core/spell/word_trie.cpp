/*
 * Builds the trie from words given in increasing order and answers exact lookups. The builder
 * keeps the node path of the previous word, so each new word only appends nodes below the prefix
 * it shares with that word. The constructor then packs the builder's parallel arrays into one Node
 * per entry.
 */
#include "torvel-core/spell/word_trie.hpp"

#include <algorithm>

namespace torvel {

std::expected<void, std::string> WordTrie::Builder::insert(std::u32string_view word, std::uint64_t value) {
  // The strict comparison also rejects a repeat of the last word.
  if (any_ && !(std::u32string_view(last_) < word)) return std::unexpected("Insertion not in lexicographical order!");
  std::size_t lcp = 0;
  // For last word "alo" and new word "alot" the shared prefix length is 3, so one node is
  // appended.
  if (any_) lcp = std::mismatch(last_.begin(), last_.end(), word.begin(), word.end()).first - last_.begin();
  // The last word's node just below the shared prefix becomes the older
  // sibling of the first new node.
  std::uint32_t older = path_.size() > lcp + 1 ? path_[lcp + 1] : none;
  path_.resize(lcp + 1);
  for (std::size_t d = lcp; d < word.size(); ++d) {
    auto node = static_cast<std::uint32_t>(labels_.size());
    std::uint32_t parent = path_[d];
    // Only the parent at depth lcp can already have children, because deeper parents were created
    // in this same call.
    if (has_child_[parent])
      siblings_[older] = node;
    else
      has_child_[parent] = true;  // the first child is the next node
    labels_.push_back(word[d]);
    siblings_.push_back(0);
    ordinals_.push_back(none);
    has_child_.push_back(false);
    path_.push_back(node);
  }
  // The empty word ends at the root, path_[0].
  ordinals_[path_[word.size()]] = static_cast<std::uint32_t>(values_.size());
  values_.push_back(value);
  last_.assign(word);
  any_ = true;
  return {};
}

WordTrie WordTrie::Builder::finish() && { return WordTrie(std::move(*this)); }

WordTrie::WordTrie(Builder b) : values_(std::move(b.values_)) {
  nodes_.resize(b.labels_.size());
  for (std::size_t i = 0; i < nodes_.size(); ++i)
    nodes_[i] = Node{b.labels_[i], b.siblings_[i], b.ordinals_[i], b.has_child_[i] ? 1u : 0u};
}

std::uint32_t WordTrie::child(std::uint32_t node, char32_t c) const {
  if (!nodes_[node].has_child) return none;
  // Children are in increasing char order.
  for (std::uint32_t n = node + 1; n != 0; n = nodes_[n].sibling) {
    if (nodes_[n].label == c) return n;
    if (nodes_[n].label > c) break;
  }
  return none;
}

std::optional<std::uint32_t> WordTrie::find(std::u32string_view word) const {
  std::uint32_t node = 0;
  for (char32_t c : word) {
    node = child(node, c);
    if (node == none) return std::nullopt;
  }
  // The path exists, but only as the prefix of longer words.
  if (nodes_[node].ordinal == none) return std::nullopt;
  return nodes_[node].ordinal;
}

}  // namespace torvel
