// Small UTF-8 helpers for texts that come from pages and files.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lumiro {

// Drops leading and trailing Unicode White_Space.
std::string_view trim_white_space(std::string_view text);

// Number of Unicode scalar values; none when TEXT is not valid UTF-8.
std::optional<std::size_t> utf8_length(std::string_view text);

// The first COUNT characters, and the last COUNT (TEXT must be valid UTF-8).
std::string_view utf8_prefix(std::string_view text, std::size_t count);
std::string_view utf8_suffix(std::string_view text, std::size_t count);

// True when TEXT holds a C0 or C1 control character or DEL.
bool has_control_character(std::string_view text);

}  // namespace lumiro
