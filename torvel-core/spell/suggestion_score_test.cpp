#include "torvel-core/spell/suggestion_score.hpp"

#include <gtest/gtest.h>

#include "torvel-core/lexing/char_string.hpp"

namespace torvel {
namespace {

TEST(SuggestionScore, RewardsTypicalMisspellings) {
  constexpr CandidateFacts plain{}, apostrophe{.apostrophe_orth = true}, common{.common_root = true};
  struct Case {
    std::u32string_view misspelled, candidate;
    std::uint8_t distance;
    CandidateFacts facts;
    std::int32_t score;
  } cases[] = {
      {U"realise", U"realize", 1, plain, -6},     // s for z
      {U"grey", U"gray", 1, plain, -6},           // ey for ay
      {U"gray", U"grey", 1, plain, -6},
      {U"recieve", U"receive", 1, plain, -11},    // ie for ei
      {U"centre", U"center", 1, plain, -15},      // re for er
      {U"colour", U"color", 1, plain, -6},        // extra u after o
      {U"color", U"colour", 1, plain, -6},
      {U"travelled", U"traveled", 1, plain, -6},  // doubled l
      {U"dont", U"don't", 1, apostrophe, -13},    // apostrophe dropped, one apostrophe
      {U"dont", U"don't", 1, plain, -5},          // the longer candidate needs the flag
      {U"don't", U"dont", 1, plain, -8},          // the longer misspelling does not
      {U"dont", U"don\u2019t", 1, apostrophe, -8},  // a curly apostrophe is not counted once
      {U"cats", U"cat", 1, plain, 0},
      {U"cats", U"bats", 1, plain, 5},            // different first letter, both end in s
      {U"DOGS", U"dogs", 1, plain, 0},            // a capital S is not an s
      {U"cat", U"bat", 1, plain, 10},
      {U"cat", U"cot", 1, common, -4},
      {U"brr", U"grr", 1, plain, 20},             // no vowels on either side
      {U"brr", U"bra", 1, plain, 0},
      {U"tat", U"that", 1, plain, -12},           // th for t, twice at distance 1
      {U"tat", U"that", 2, plain, 4},
      {U"ieie", U"eiei", 2, plain, 20},           // two swaps are not one
      {U"kat", U"cat", 1, plain, 10},             // k for c needs the same first letter
      {U"ceramic", U"ceramik", 1, plain, -6},
      {U"centre", U"center", 3, plain, 20},       // no bonus past distance 2
      {U"", U"cat", 1, plain, no_score},
      {U"cat", U"", 1, plain, no_score},
  };
  for (const auto& c : cases)
    EXPECT_EQ(suggestion_score(c.misspelled, c.candidate, c.distance, c.facts), c.score)
        << encode_utf8(c.misspelled) << " -> " << encode_utf8(c.candidate);
}

}  // namespace
}  // namespace torvel
