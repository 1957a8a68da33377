// House-style checks of a model's answer against a company pack: banned
// terms, em dashes, exclamation marks and the product's first mention.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// The product's three-word tagline, as the first-mention message shows it
// and as the check looks for it (after "the ").
inline constexpr std::string_view kProductTagline = "Private Model Gateway";
inline constexpr std::string_view kProductTaglineLower = "private model gateway";

// Banned terms of a pack in message order (lower case); empty for an id
// without rules.
std::span<const std::string_view> pack_banned_terms(std::string_view pack_id);

// Messages for the user, in the order: banned terms, em dash, exclamation
// mark, first mention. Ids other than "vantorix" and "brisken_ai" have no rules.
std::vector<std::string> pack_flags(std::string_view text, std::string_view pack_id);

}  // namespace core
