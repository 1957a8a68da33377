// The search half of fuzzy lookup, over the word trie alone: both
// spellings of the query (as given and lower-cased), hits merged per word
// with the smaller distance, exact hits dropped, ordered and cut.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "torvel-core/spell/word_trie.hpp"

namespace torvel {

struct FuzzyHit {
  std::uint32_t ordinal;  // the word's position in the trie's (sorted) order
  std::uint8_t edit_distance;
  bool operator==(const FuzzyHit&) const = default;
};

// Word id to the smallest distance seen for it.
using FuzzyHitMap = std::unordered_map<std::uint64_t, std::pair<std::uint32_t, std::uint8_t>>;

// Adds hits (word id, ordinal, distance) to the map, keeping the smaller
// distance of a word seen again.
void fuzzy_results_collect(FuzzyHitMap& map, std::vector<std::pair<std::uint64_t, FuzzyHit>> hits);

// The full lower-case mapping of the text (final sigma included).
std::u32string lowercase_text(std::u32string_view chars);

// `query` must already have its look-alike punctuation normalised. Hits at
// distance 0 are dropped; the rest are ordered by distance, then by word.
std::vector<FuzzyHit> fuzzy_search(const WordTrie& trie, std::u32string_view query, std::uint8_t max_distance,
                                   std::size_t max_results);

}  // namespace torvel
