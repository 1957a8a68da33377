// Reading the text of a whole window through its accessibility tree: the
// title, a browser's address, the main document, the focused field and,
// when the document gives little, the text-bearing elements of the tree.
#pragma once

#include <chrono>
#include <cstddef>

#include "app/sys/accessibility.hpp"
#include "app/sys/records.hpp"

namespace lumiro {

inline constexpr std::size_t kPageSelectionChars = 4000;
inline constexpr std::size_t kPageFocusedChars = 6000;
inline constexpr std::size_t kWalkBelowChars = 200;  // the document gave fewer: walk the tree
inline constexpr std::size_t kWalkMaxElements = 8000;
inline constexpr std::size_t kWalkMaxDepth = 45;
inline constexpr std::size_t kWalkMaxChildren = 2001;

// Reads WINDOW; the tree walk stops at BUDGET from its start. Never fails:
// what cannot be read is left out. Blocks as long as the application takes
// to answer: run it through read_window_text.
PageRecord read_window_page(Accessibility& a11y, const WindowInfo& window, std::chrono::milliseconds budget,
                            std::size_t max_chars);

}  // namespace lumiro
