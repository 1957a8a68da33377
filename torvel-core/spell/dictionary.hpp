// The read-only questions that rules, matchers and the grammar front end
// ask about words, whatever dictionary answers them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "torvel-core/spell/word_map.hpp"

namespace torvel {

// One hit of a fuzzy lookup; borrows from the dictionary.
struct FuzzyMatchResult {
  const DictWordMetadata* metadata = nullptr;
  CharSlice word;
  std::uint8_t edit_distance = 0;
};

class Dictionary {
 public:
  virtual ~Dictionary() = default;

  // Some entry has the word's canonical id.
  virtual bool contains(CharSlice word) const = 0;
  virtual bool contains_str(std::string_view word) const = 0;
  // The exact form is stored.
  virtual bool contains_exact(CharSlice word) const = 0;
  virtual bool contains_exact_str(std::string_view word) const = 0;
  virtual std::vector<FuzzyMatchResult> fuzzy_lookup(CharSlice word, std::uint8_t max_distance,
                                                     std::size_t max_results) const = 0;
  virtual std::vector<FuzzyMatchResult> fuzzy_lookup_str(std::string_view word,
                                                         std::uint8_t max_distance,
                                                         std::size_t max_results) const = 0;
  // The stored form when exactly one entry has the word's canonical id.
  virtual std::optional<CharSlice> get_first(CharSlice word) const = 0;
  virtual WordWalk entries_of(CharSlice word) const = 0;
  virtual MetadataRef get_metadata(CharSlice word) const = 0;
  virtual MetadataRef get_metadata_str(std::string_view word) const = 0;
  virtual const DictWordMetadata* get_exact_metadata(CharSlice word) const = 0;
  virtual WordWalk words() const = 0;
  virtual std::size_t word_count() const = 0;
  virtual std::optional<CharSlice> word_of_id(WordId id) const = 0;
  virtual std::vector<CharSlice> words_with_prefix(CharSlice prefix) const = 0;
  virtual std::vector<CharSlice> prefixes_of(CharSlice word) const = 0;
};

}  // namespace torvel
