// Paste-back: the text goes into the window it is meant for through the
// clipboard, and the user's clipboard is given back afterwards.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "app/sys/desktop.hpp"

namespace lumiro {

inline constexpr std::chrono::milliseconds kFocusSettle{120};
inline constexpr std::chrono::milliseconds kSelectAllSettle{40};
inline constexpr std::chrono::milliseconds kPasteSettle{600};

inline constexpr std::string_view kNoPasteWindow = "No window to paste into.";
inline constexpr std::string_view kClipboardBusy = "The clipboard is busy. Try again.";

// Focuses HWND, puts TEXT on the clipboard, sends Ctrl+A (SELECT_ALL) and
// Ctrl+V, waits for the target to take the text and restores what the
// clipboard held. Keys are sent only while HWND is in front; when they
// cannot be, TEXT is left on the clipboard.
PasteResult paste_through_clipboard(Desktop& desktop, WindowHandle hwnd, std::string_view text, bool select_all);

}  // namespace lumiro
