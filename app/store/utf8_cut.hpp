// Character-wise cuts of UTF-8 text: limits on clipboard texts count Unicode
// scalar values, not bytes. Stray continuation bytes stay with the character
// before them, so malformed input is cut without being split further.
#pragma once

#include <cstddef>
#include <string_view>

namespace lumiro {

// The first `count` characters of `text`.
std::string_view utf8_prefix(std::string_view text, std::size_t count);

// The last `count` characters of `text`.
std::string_view utf8_suffix(std::string_view text, std::size_t count);

// `text` without Unicode White_Space at either end.
std::string_view trim_white_space(std::string_view text);

}  // namespace lumiro
