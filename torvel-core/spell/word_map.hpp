// The list of every stored word form with its metadata, indexed by exact
// form (WordId) and by canonical form (CanonicalWordId).
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "torvel-core/lexing/char_string.hpp"
#include "torvel-core/spell/word_id.hpp"
#include "torvel-core/spell/word_metadata.hpp"

namespace torvel {

// The hash of a word: its length and characters folded into a 64-bit value.
std::uint64_t word_hash(CharSlice chars);

struct CanonicalId {
  CanonicalWordId id;
  // Normalising and lower-casing changed nothing: the WordId is the same.
  bool unchanged = false;
};
CanonicalId canonical_id_of(CharSlice chars);
inline CanonicalWordId canonical_word_id(CharSlice chars) { return canonical_id_of(chars).id; }
inline WordId word_id(CharSlice chars) { return WordId{word_hash(chars)}; }

struct WordMapEntry {
  CharString word;
  DictWordMetadata metadata;
  WordId id;
  CanonicalWordId canonical_id;
};

// A metadata lookup: absent, borrowed from the dictionary, or (for a word
// stored in several forms) an owned merge.
class MetadataRef {
 public:
  MetadataRef() = default;
  explicit MetadataRef(const DictWordMetadata* borrowed) {
    if (borrowed != nullptr) value_ = borrowed;
  }
  explicit MetadataRef(DictWordMetadata owned) : value_(std::move(owned)) {}

  bool has_value() const { return !std::holds_alternative<std::monostate>(value_); }
  explicit operator bool() const { return has_value(); }
  bool owned() const { return std::holds_alternative<DictWordMetadata>(value_); }
  // Null when absent.
  const DictWordMetadata* get() const {
    if (const auto* p = std::get_if<const DictWordMetadata*>(&value_)) return *p;
    if (const auto* m = std::get_if<DictWordMetadata>(&value_)) return m;
    return nullptr;
  }
  const DictWordMetadata& operator*() const { return *get(); }
  const DictWordMetadata* operator->() const { return get(); }

 private:
  std::variant<std::monostate, const DictWordMetadata*, DictWordMetadata> value_;
};

// A walk over stored forms: all entries in order, or the entries of one
// index list. Sized and indexable, it borrows from its map.
class WordWalk {
 public:
  WordWalk() = default;
  WordWalk(const std::vector<WordMapEntry>* entries, const std::vector<std::uint32_t>* indices)
      : entries_(entries), indices_(indices) {}

  std::size_t size() const {
    if (indices_ != nullptr) return indices_->size();
    return entries_ != nullptr ? entries_->size() : 0;
  }
  bool empty() const { return size() == 0; }
  CharSlice operator[](std::size_t i) const;

  class iterator {
   public:
    using value_type = CharSlice;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    iterator(const WordWalk* walk, std::size_t i) : walk_(walk), i_(i) {}
    CharSlice operator*() const { return (*walk_)[i_]; }
    iterator& operator++() {
      ++i_;
      return *this;
    }
    iterator operator++(int) {
      iterator old = *this;
      ++i_;
      return old;
    }
    friend bool operator==(const iterator& a, const iterator& b) { return a.i_ == b.i_; }

   private:
    const WordWalk* walk_ = nullptr;
    std::size_t i_ = 0;
  };
  iterator begin() const { return iterator(this, 0); }
  iterator end() const { return iterator(this, size()); }

 private:
  const std::vector<WordMapEntry>* entries_ = nullptr;
  const std::vector<std::uint32_t>* indices_ = nullptr;
};

class WordMap {
 public:
  // A new entry for the form, with default metadata and both ids.
  static WordMapEntry entry_new(CharString word);

  // Appends the entry, or merges its metadata into the stored entry with
  // the same WordId (the stored values win).
  void insert(WordMapEntry entry);
  void reserve(std::size_t n);

  bool contains(CharSlice word) const;
  bool contains_str(std::string_view word) const;
  bool contains_exact(CharSlice word) const;
  bool contains_exact_str(std::string_view word) const;
  // The stored form when exactly one entry has the word's canonical id.
  std::optional<CharSlice> get_first(CharSlice word) const;
  WordWalk entries_of(CharSlice word) const;
  MetadataRef get_metadata(CharSlice word) const;
  MetadataRef get_metadata_str(std::string_view word) const;
  const DictWordMetadata* get_exact_metadata(CharSlice word) const;
  WordWalk words() const { return WordWalk(&entries_, nullptr); }
  std::size_t word_count() const { return entries_.size(); }
  std::optional<CharSlice> word_of_id(WordId id) const;
  std::vector<CharSlice> words_with_prefix(CharSlice prefix) const;
  std::vector<CharSlice> prefixes_of(CharSlice word) const;

  const std::vector<WordMapEntry>& entries() const { return entries_; }
  // Gives up the entries (in order) and drops the indexes.
  std::vector<WordMapEntry> take_entries() &&;

 private:
  const std::vector<std::uint32_t>* canonical_list(CharSlice word) const;

  std::vector<WordMapEntry> entries_;
  std::unordered_map<WordId, std::uint32_t, WordIdHash> by_id_;
  std::unordered_map<CanonicalWordId, std::vector<std::uint32_t>, WordIdHash> canonical_index_;
};

}  // namespace torvel
