// Moving text in and out of other applications: key chords to the window in
// front and the simulated copy for applications that expose no selection.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "app/sys/desktop.hpp"

namespace lumiro {

inline constexpr int kModifierChecks = 60;
inline constexpr std::chrono::milliseconds kModifierPause{10};
inline constexpr std::chrono::milliseconds kCopyWait{450};
inline constexpr std::chrono::milliseconds kCopyPoll{15};

// Waits for the user to let go of the modifier keys (at most 60 checks 10 ms
// apart: Alt of Alt+Space is usually still down), releases those still held
// but Ctrl, then sends Ctrl+LETTER. With a TARGET, the chord is sent only
// while that window is in front; false when it was not sent.
bool send_ctrl_key(Desktop& desktop, char letter, WindowHandle target = 0);

// What the application in front copies in answer to Ctrl+C, waiting at most
// 450 ms; none when the clipboard did not change. The user's clipboard is
// put back afterwards, in every format it held.
std::optional<std::string> simulated_copy(Desktop& desktop);

}  // namespace lumiro
