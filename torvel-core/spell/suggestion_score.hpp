// The score that orders spelling suggestions: the edit distance, adjusted
// for the differences that real misspellings and spelling variants show (a
// lost apostrophe, British against American spelling, "ie" against "ei",
// near-homophone consonants). Lower is better.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "torvel-core/spell/dictionary.hpp"

namespace torvel {

inline constexpr std::int32_t no_score = std::numeric_limits<std::int32_t>::max();

// What the score reads of a candidate's metadata.
struct CandidateFacts {
  bool apostrophe_orth = false;  // its orthography flags hold APOSTROPHE
  bool common_root = false;      // common, and derived from no other word
};

// `no_score` when either word is empty.
std::int32_t suggestion_score(std::u32string_view misspelled, std::u32string_view candidate,
                              std::uint8_t edit_distance, CandidateFacts facts);
std::int32_t suggestion_score(CharSlice misspelled, const FuzzyMatchResult& candidate);

// The candidates' words, best score first; equal scores keep their order.
std::vector<CharSlice> order_suggestions(CharSlice misspelled, std::vector<FuzzyMatchResult> candidates);

}  // namespace torvel
