/*
 * Builds the dictionary by sorting entries by word, dropping repeats, and feeding the survivors in
 * sorted order to both a trie builder and a WordMap, so trie ordinal i names map entry i. Exact
 * and prefix queries go to the map. Fuzzy lookup searches the trie and maps each hit's ordinal
 * back to its entry, checking the stored hash. The shared dictionary and prefix tree are
 * function-local statics built from the curated dictionary on first use.
 */
#include "torvel-core/spell/fst_dictionary.hpp"

#include <algorithm>

#include "torvel-core/lexing/chars.hpp"
#include "torvel-core/lexing/fatal.hpp"
#include "torvel-core/spell/fuzzy_search.hpp"
#include "torvel-core/spell/mutable_dictionary.hpp"

namespace torvel {

FstDictionary FstDictionary::build(std::vector<std::pair<CharString, DictWordMetadata>> words) {
  std::vector<WordMapEntry> entries;
  entries.reserve(words.size());
  for (auto& [word, metadata] : words) {
    // entry_new derives the id from the word; the metadata is attached afterwards.
    entries.push_back(WordMap::entry_new(std::move(word)));
    entries.back().metadata = std::move(metadata);
  }
  return from_entries(std::move(entries));
}

FstDictionary FstDictionary::from_map(WordMap map) { return from_entries(std::move(map).take_entries()); }

// Entries keep the ids they were made with: they are functions of the word.
FstDictionary FstDictionary::from_entries(std::vector<WordMapEntry> entries) {
  // Sorting positions moves far less than sorting the entries.
  std::vector<std::uint32_t> order(entries.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  // std::sort is not stable, so the index tie-break is what keeps the earliest of equal words
  // first.
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return std::pair(entries[a].word.view(), a) < std::pair(entries[b].word.view(), b);
  });

  // Of equal words the first stays; marked before any entry is moved.
  std::vector<bool> repeated(order.size());
  // Done before any move, since a moved-from word would spoil the comparison. For input
  // "b","a","b", the order is 1,0,2, only the last is marked, and input 2 is dropped.
  for (std::size_t k = 1; k < order.size(); ++k)
    repeated[k] = entries[order[k]].word == entries[order[k - 1]].word;

  WordTrie::Builder fst;
  auto map = std::make_shared<WordMap>();
  map->reserve(entries.size());
  for (std::size_t k = 0; k < order.size(); ++k) {
    if (repeated[k]) continue;
    WordMapEntry& entry = entries[order[k]];
    // Any insert error ends the process through fatal.
    if (auto ok = fst.insert(entry.word.view(), entry.id.hash); !ok) fatal(ok.error());
    map->insert(std::move(entry));
  }
  return FstDictionary(std::move(fst).finish(), std::move(map));
}

std::vector<FuzzyMatchResult> FstDictionary::fuzzy_lookup(CharSlice word, std::uint8_t max_distance,
                                                          std::size_t max_results) const {
  // The query is normalised before the search, so stored forms are compared with its normalised
  // chars.
  auto query = normalize_word_chars(word);
  std::vector<FuzzyMatchResult> out;
  const std::vector<WordMapEntry>& entries = map_->entries();
  for (const FuzzyHit& hit : fuzzy_search(fst_, query.view(), max_distance, max_results)) {
    const WordMapEntry& entry = entries[hit.ordinal];
    // Checks that the ordinal and trie value agree with the map's entry; a mismatch ends the
    // process.
    if (entry.id.hash != fst_.value(hit.ordinal)) fatal("fuzzy lookup hit a word the dictionary does not hold");
    out.push_back(FuzzyMatchResult{&entry.metadata, entry.word.view(), hit.edit_distance});
  }
  return out;
}

std::vector<FuzzyMatchResult> FstDictionary::fuzzy_lookup_str(std::string_view word, std::uint8_t max_distance,
                                                              std::size_t max_results) const {
  return fuzzy_lookup(decode_utf8(word), max_distance, max_results);
}

std::shared_ptr<const FstDictionary> fst_dictionary_load() {
  std::shared_ptr<const MutableDictionary> curated = curated_dictionary();
  // The entries are all the build takes of the map, so copy just those;
  // the curated dictionary stays as it is.
  return std::make_shared<const FstDictionary>(FstDictionary::from_entries(curated->words.entries()));
}

std::shared_ptr<const FstDictionary> shared_fst_dictionary() {
  // Built once, on first call, by a thread-safe static initialisation; every caller shares the
  // same instance.
  static const std::shared_ptr<const FstDictionary> dictionary = fst_dictionary_load();
  return dictionary;
}

std::vector<CharSlice> DictionaryPrefixTree::common_prefix_search(CharSlice chars) const {
  std::vector<CharSlice> out;
  const auto& entries = dictionary_->word_map().entries();
  dictionary_->word_fst().common_prefixes(
      chars, [&](std::size_t, std::uint32_t ordinal) { out.push_back(entries[ordinal].word.view()); });
  return out;
}

std::shared_ptr<const DictionaryPrefixTree> dictionary_prefix_tree_load() {
  return std::make_shared<const DictionaryPrefixTree>(shared_fst_dictionary());
}

std::shared_ptr<const DictionaryPrefixTree> shared_prefix_tree() {
  // Built on first use over the shared dictionary, so it shares that dictionary's trie rather than
  // building another.
  static const std::shared_ptr<const DictionaryPrefixTree> tree = dictionary_prefix_tree_load();
  return tree;
}

}  // namespace torvel
