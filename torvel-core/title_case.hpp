// Which words of a heading take a capital under title case.
#pragma once

#include <cstdint>
#include <span>

#include "torvel-core/lexing/token.hpp"

namespace torvel {

// False for articles, the short conjunctions, "as", a lone "x" and
// prepositions under five letters (but "all"); true for every other word and
// for tokens without a metadata record.
bool title_case_word_check(const Token& token, CharSlice source);

// The token at `index` is "am" or "pm" after a number, with only spaces and
// colons between: "10 am", "10:30 PM".
bool is_meridiem_after_number(std::uint64_t index, std::span<const Token> tokens, CharSlice source);

}  // namespace torvel
