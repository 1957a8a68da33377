/*
 * Stores word forms with their metadata in one vector and finds them by two ids. by_id_ maps an
 * exact WordId to its entry's position, and canonical_index_ maps a canonical id to the positions
 * of every form sharing it, in insertion order. word_hash packs the length and the 32-bit chars
 * into 128 bits and mixes them into 64. canonical_id_of hashes the normalised, lower-cased form.
 * insert keeps all three structures in step. Lookups by canonical form go through canonical_list.
 * WordWalk and MetadataRef borrow from the map, so they must not outlive it or a later insert.
 */
#include "torvel-core/spell/word_map.hpp"

#include <algorithm>

#include "torvel-core/lexing/chars.hpp"
#include "torvel-core/lexing/fatal.hpp"

namespace torvel {

namespace {

// Mixes by multiplying to 128 bits and XORing the high half into the low half.
std::uint64_t fold(std::uint64_t a, std::uint64_t b) {
  const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
  return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

const std::vector<std::uint32_t>& empty_list() {
  static const std::vector<std::uint32_t> empty;
  return empty;
}

}  // namespace

// The buffer starts with the length in its low 64 bits. Each char fills the next 32-bit lane. When
// a char arrives with all 128 bits used, the buffer is folded into the accumulator and restarts
// with that char. Length plus two chars fill it, so the third char triggers the first fold. The
// last fold always runs, so an empty word is hashed too.
std::uint64_t word_hash(CharSlice chars) {
  constexpr std::uint64_t K = 0xc0ac29b7c97c50ddULL;
  std::uint64_t accumulator = 0x082efa98ec4e6c89ULL;
  unsigned __int128 buffer = chars.size();
  unsigned used = 64;
  for (char32_t c : chars) {
    if (used > 96) {
      accumulator = fold(static_cast<std::uint64_t>(buffer) ^ accumulator,
                         static_cast<std::uint64_t>(buffer >> 64) ^ K);
      buffer = c;
      used = 32;
    } else {
      buffer |= static_cast<unsigned __int128>(c) << used;
      used += 32;
    }
  }
  return fold(static_cast<std::uint64_t>(buffer) ^ accumulator,
              static_cast<std::uint64_t>(buffer >> 64) ^ K);
}

CanonicalId canonical_id_of(CharSlice chars) {
  const auto normal = normalize_word_chars(chars);
  const auto lower = lowercase_chars(normal.view());
  // When neither step reports a copy, the chars hashed are taken to be the word's own, and
  // entry_new reuses this hash as the WordId.
  return CanonicalId{CanonicalWordId{word_hash(lower.view())}, !normal.copied() && !lower.copied()};
}

CharSlice WordWalk::operator[](std::size_t i) const {
  std::size_t at = i;
  // With an index list, the walk position picks the entry through it; without one, it is the entry
  // position itself.
  if (indices_ != nullptr) at = (*indices_)[i];
  if (at >= entries_->size()) fatal("word map index out of bounds");
  return (*entries_)[at].word.view();
}

WordMapEntry WordMap::entry_new(CharString word) {
  const CanonicalId canonical = canonical_id_of(word.view());
  const WordId id{canonical.unchanged ? canonical.id.hash : word_hash(word.view())};
  return WordMapEntry{std::move(word), DictWordMetadata{}, id, canonical.id};
}

void WordMap::insert(WordMapEntry entry) {
  // A duplicate WordId adds no entry. Only its metadata is merged, and the new word is dropped.
  if (auto it = by_id_.find(entry.id); it != by_id_.end()) {
    metadata_merge(entries_[it->second].metadata, entry.metadata);
    return;
  }
  // The position is taken before the push, so it equals the new entry's place in entries_.
  const auto index = static_cast<std::uint32_t>(entries_.size());
  by_id_.emplace(entry.id, index);
  canonical_index_[entry.canonical_id].push_back(index);
  entries_.push_back(std::move(entry));
}

void WordMap::reserve(std::size_t n) {
  // Builders may reserve once per entry: growing by doubling keeps that linear.
  const std::size_t want = entries_.size() + n;
  if (want <= entries_.capacity()) return;
  // With capacity 100 and 100 entries, reserve(1) grows to 200, not 101. Both maps get the same
  // target.
  const std::size_t target = std::max(want, entries_.capacity() * 2);
  entries_.reserve(target);
  by_id_.reserve(target);
  canonical_index_.reserve(target);
}

const std::vector<std::uint32_t>* WordMap::canonical_list(CharSlice word) const {
  auto it = canonical_index_.find(canonical_word_id(word));
  // An empty list counts as absent, like a missing key.
  if (it == canonical_index_.end() || it->second.empty()) return nullptr;
  return &it->second;
}

bool WordMap::contains(CharSlice word) const { return canonical_list(word) != nullptr; }

bool WordMap::contains_str(std::string_view word) const { return contains(decode_utf8(word)); }

bool WordMap::contains_exact(CharSlice word) const { return by_id_.contains(word_id(word)); }

bool WordMap::contains_exact_str(std::string_view word) const {
  return contains_exact(decode_utf8(word));
}

std::optional<CharSlice> WordMap::get_first(CharSlice word) const {
  const auto* list = canonical_list(word);
  // Several forms sharing the canonical id give nullopt, not one chosen form.
  if (list == nullptr || list->size() != 1) return std::nullopt;
  return entries_[list->front()].word.view();
}

WordWalk WordMap::entries_of(CharSlice word) const {
  const auto* list = canonical_list(word);
  // Points at a static empty list, because a null index list would make the walk cover every
  // entry.
  if (list == nullptr) return WordWalk(&entries_, &empty_list());
  return WordWalk(&entries_, list);
}

MetadataRef WordMap::get_metadata(CharSlice word) const {
  const auto* list = canonical_list(word);
  if (list == nullptr) return MetadataRef();
  // One form is borrowed. Several are merged into an owned copy, starting from the first inserted
  // and merging the rest in order.
  if (list->size() == 1) return MetadataRef(&entries_[list->front()].metadata);
  DictWordMetadata merged = entries_[(*list)[0]].metadata;
  for (std::size_t i = 1; i < list->size(); ++i) metadata_merge(merged, entries_[(*list)[i]].metadata);
  return MetadataRef(std::move(merged));
}

MetadataRef WordMap::get_metadata_str(std::string_view word) const {
  return get_metadata(decode_utf8(word));
}

const DictWordMetadata* WordMap::get_exact_metadata(CharSlice word) const {
  auto it = by_id_.find(word_id(word));
  return it == by_id_.end() ? nullptr : &entries_[it->second].metadata;
}

std::optional<CharSlice> WordMap::word_of_id(WordId id) const {
  auto it = by_id_.find(id);
  if (it == by_id_.end()) return std::nullopt;
  return entries_[it->second].word.view();
}

// Scans every entry and compares chars exactly, without case folding; the order is insertion
// order.
std::vector<CharSlice> WordMap::words_with_prefix(CharSlice prefix) const {
  std::vector<CharSlice> out;
  for (const WordMapEntry& e : entries_) {
    if (e.word.view().starts_with(prefix)) out.push_back(e.word.view());
  }
  return out;
}

std::vector<CharSlice> WordMap::prefixes_of(CharSlice word) const {
  std::vector<CharSlice> out;
  for (const WordMapEntry& e : entries_) {
    if (word.starts_with(e.word.view())) out.push_back(e.word.view());
  }
  return out;
}

// Callable only on an rvalue map, which is left with empty indexes and moved-from entries.
std::vector<WordMapEntry> WordMap::take_entries() && {
  by_id_.clear();
  canonical_index_.clear();
  return std::move(entries_);
}

}  // namespace torvel
