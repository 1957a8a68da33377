// The setup step that makes the program reachable (the three chords, the
// tray icon with its menu, the clipboard watcher, the first-start settings
// tab) and the tray's handlers.
#pragma once

#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/flows.hpp"
#include "app/state.hpp"

namespace lumiro {

inline constexpr double kPauseSeconds = 3600;

// The tray menu, top to bottom; separators have no id.
std::vector<TrayMenuItem> tray_menu();

class TrayApp {
 public:
  // WATCH_CLIPBOARD is the clipboard watcher's thread body (none: no watcher
  // yet); it is started once by setup and runs for the life of the process.
  TrayApp(FlowHooks hooks, std::function<void(App&)> watch_clipboard = {})
      : hooks_(std::move(hooks)), watch_clipboard_(std::move(watch_clipboard)) {}

  std::expected<void, std::string> setup(App& app);

  // The chord handler; remembers the window in front for the tray's items.
  void on_shortcut(App& app, const Chord& chord, ShortcutState state);
  void on_menu_event(App& app, std::string_view id);
  void on_tray_icon_event(App& app, TrayEvent event);

 private:
  // The window in front; when that is one of Lumiro's own, the last other
  // window that was, since using the tray may itself bring ours forward.
  WindowInfo tray_target(App& app);
  WindowInfo remember(App& app, WindowInfo front);

  FlowHooks hooks_;
  std::function<void(App&)> watch_clipboard_;
  Guarded<std::optional<WindowInfo>> last_foreign_;
};

}  // namespace lumiro
