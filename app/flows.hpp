// The three shortcut flows: Alt+Space rewrites the selection of the window
// in front, Alt+Shift+Space asks about that window, Ctrl+Alt+V opens the
// clipboard history. The tray's items run the same flows.
#pragma once

#include <functional>
#include <string>

#include "app/app.hpp"
#include "app/settings.hpp"

namespace lumiro {

// What the capture thread of Alt+Space is given.
struct CaptureRequest {
  WindowInfo window;
  bool page_context = false;
  bool ask_consent = false;
  std::string mode;
  std::string pack;
};

// The slow work the flows start but do not wait for. Selection capture and
// the provider warm-up belong to the desktop integration and the assistant
// pipeline; until they are plugged in, capture says so in the panel and
// warm-up does nothing.
struct FlowHooks {
  std::function<void(App&, CaptureRequest)> capture;  // runs on its own thread
  std::function<void(App&, Settings)> warm_up;        // runs detached on the run time
};

inline const Chord kRewriteChord{kAlt, "Space", "Alt+Space"};
inline const Chord kAskChord{kAlt | kShift, "Space", "Alt+Shift+Space"};
inline const Chord kClipsChord{kControl | kAlt, "V", "Ctrl+Alt+V"};

// Each flow acts on TARGET, the window the user means (the one in front).
void on_rewrite_shortcut(App& app, const FlowHooks& hooks, const WindowInfo& target);
void on_ask_shortcut(App& app, const FlowHooks& hooks, const WindowInfo& target);
void on_clips_shortcut(App& app, const WindowInfo& target);

// Records WINDOW as the ask target, resets the ask side and shows the ask
// window with "ask-open". Also called by the capture thread.
void open_ask_window(App& app, WindowInfo window);

inline constexpr std::string_view kPausedMessage = "Lumiro is paused. Use the tray icon \xE2\x80\xBA Resume.";

}  // namespace lumiro
