#include "torvel-core/spell/fst_dictionary.hpp"

#include <algorithm>

#include "torvel-core/lexing/chars.hpp"
#include "torvel-core/lexing/fatal.hpp"
#include "torvel-core/spell/fuzzy_search.hpp"
#include "torvel-core/spell/mutable_dictionary.hpp"

namespace torvel {

FstDictionary FstDictionary::build(std::vector<std::pair<CharString, DictWordMetadata>> words) {
  std::sort(words.begin(), words.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  words.erase(std::unique(words.begin(), words.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
              words.end());

  WordTrie::Builder fst;
  auto map = std::make_shared<WordMap>();
  map->reserve(words.size());
  for (auto& [word, metadata] : words) {
    if (auto ok = fst.insert(word.view(), word_hash(word.view())); !ok) fatal(ok.error());
    WordMapEntry entry = WordMap::entry_new(std::move(word));
    entry.metadata = std::move(metadata);
    map->insert(std::move(entry));
  }
  return FstDictionary(std::move(fst).finish(), std::move(map));
}

FstDictionary FstDictionary::from_map(WordMap map) {
  std::vector<std::pair<CharString, DictWordMetadata>> words;
  std::vector<WordMapEntry> entries = std::move(map).take_entries();
  words.reserve(entries.size());
  for (WordMapEntry& e : entries) words.emplace_back(std::move(e.word), std::move(e.metadata));
  return build(std::move(words));
}

std::vector<FuzzyMatchResult> FstDictionary::fuzzy_lookup(CharSlice word, std::uint8_t max_distance,
                                                          std::size_t max_results) const {
  auto query = normalize_word_chars(word);
  std::vector<FuzzyMatchResult> out;
  const std::vector<WordMapEntry>& entries = map_->entries();
  for (const FuzzyHit& hit : fuzzy_search(fst_, query.view(), max_distance, max_results)) {
    const WordMapEntry& entry = entries[hit.ordinal];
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
  WordMap copy = curated->words;
  return std::make_shared<const FstDictionary>(FstDictionary::from_map(std::move(copy)));
}

std::shared_ptr<const FstDictionary> shared_fst_dictionary() {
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
  static const std::shared_ptr<const DictionaryPrefixTree> tree = dictionary_prefix_tree_load();
  return tree;
}

}  // namespace torvel
