// Whether the user turned Lumiro off for an application.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumiro {

// True when EXE, lower-cased, ends with a non-empty lower-cased entry of
// BLOCKED. A suffix test: "keepass.exe" also blocks "mykeepass.exe". An
// entry ending in ".exe" also blocks the name without it ("keepass").
bool is_blocked(const std::vector<std::string>& blocked, std::string_view exe);

// Full Unicode lower-casing of UTF-8 text.
std::string to_lower_utf8(std::string_view text);

}  // namespace lumiro
