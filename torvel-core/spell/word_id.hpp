#pragma once

#include <compare>
#include <cstdint>
#include <functional>

namespace torvel {

// The hash of a word's normalised, lower-cased form: one id for every
// spelling that differs only in case or in look-alike punctuation.
struct CanonicalWordId {
  std::uint64_t hash = 0;
  friend constexpr auto operator<=>(CanonicalWordId, CanonicalWordId) = default;
};

// The hash of a word exactly as stored.
struct WordId {
  std::uint64_t hash = 0;
  friend constexpr auto operator<=>(WordId, WordId) = default;
};

// The ids are hashes already; tables use them as they are.
struct WordIdHash {
  std::size_t operator()(CanonicalWordId id) const { return static_cast<std::size_t>(id.hash); }
  std::size_t operator()(WordId id) const { return static_cast<std::size_t>(id.hash); }
};

}  // namespace torvel
