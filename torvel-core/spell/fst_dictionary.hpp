// The dictionary every rule asks: the curated words re-stored in sorted
// order, with a word trie over them for fuzzy lookup.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "torvel-core/spell/dictionary.hpp"
#include "torvel-core/spell/word_map.hpp"
#include "torvel-core/spell/word_trie.hpp"

namespace torvel {

class FstDictionary final : public Dictionary {
 public:
  // Sorts the words by code point and keeps the first of equal words.
  static FstDictionary build(std::vector<std::pair<CharString, DictWordMetadata>> words);
  static FstDictionary from_map(WordMap map);
  static FstDictionary from_entries(std::vector<WordMapEntry> entries);

  bool contains(CharSlice word) const override { return map_->contains(word); }
  bool contains_str(std::string_view word) const override { return map_->contains_str(word); }
  bool contains_exact(CharSlice word) const override { return map_->contains_exact(word); }
  bool contains_exact_str(std::string_view word) const override { return map_->contains_exact_str(word); }
  // Stored forms within max_distance edits of the word or of its lower-case
  // form, nearest first, then in code-point order; never the word itself.
  std::vector<FuzzyMatchResult> fuzzy_lookup(CharSlice word, std::uint8_t max_distance,
                                             std::size_t max_results) const override;
  std::vector<FuzzyMatchResult> fuzzy_lookup_str(std::string_view word, std::uint8_t max_distance,
                                                 std::size_t max_results) const override;
  std::optional<CharSlice> get_first(CharSlice word) const override { return map_->get_first(word); }
  WordWalk entries_of(CharSlice word) const override { return map_->entries_of(word); }
  MetadataRef get_metadata(CharSlice word) const override { return map_->get_metadata(word); }
  MetadataRef get_metadata_str(std::string_view word) const override { return map_->get_metadata_str(word); }
  const DictWordMetadata* get_exact_metadata(CharSlice word) const override {
    return map_->get_exact_metadata(word);
  }
  WordWalk words() const override { return map_->words(); }
  std::size_t word_count() const override { return map_->word_count(); }
  std::optional<CharSlice> word_of_id(WordId id) const override { return map_->word_of_id(id); }
  std::vector<CharSlice> words_with_prefix(CharSlice prefix) const override {
    return map_->words_with_prefix(prefix);
  }
  std::vector<CharSlice> prefixes_of(CharSlice word) const override { return map_->prefixes_of(word); }

  const WordTrie& word_fst() const { return fst_; }
  const WordMap& word_map() const { return *map_; }

 private:
  FstDictionary(WordTrie fst, std::shared_ptr<const WordMap> map) : fst_(std::move(fst)), map_(std::move(map)) {}

  WordTrie fst_;  // entry index i is the i-th word of the trie
  std::shared_ptr<const WordMap> map_;
};

// The process-wide dictionary, built from the curated one on first use.
std::shared_ptr<const FstDictionary> shared_fst_dictionary();
std::shared_ptr<const FstDictionary> fst_dictionary_load();

// Every stored form as a trie, for splitting run-together words.
class DictionaryPrefixTree {
 public:
  explicit DictionaryPrefixTree(std::shared_ptr<const FstDictionary> dictionary)
      : dictionary_(std::move(dictionary)) {}
  // The stored forms that are prefixes of `chars` (all of it included),
  // shortest first.
  std::vector<CharSlice> common_prefix_search(CharSlice chars) const;
  const FstDictionary& dictionary() const { return *dictionary_; }

 private:
  // The dictionary's own trie holds exactly its stored forms.
  std::shared_ptr<const FstDictionary> dictionary_;
};

std::shared_ptr<const DictionaryPrefixTree> shared_prefix_tree();
std::shared_ptr<const DictionaryPrefixTree> dictionary_prefix_tree_load();

}  // namespace torvel
