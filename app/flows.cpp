/*
 * Runs the three shortcut flows against the window that was in front when the chord fired. Each
 * flow first checks whether that window belongs to this process, and if so it only hides the
 * chord's own window. Otherwise the rewrite flow reads one settings snapshot, starts the optional
 * warm-up, and refuses with a panel message while paused or for a blocked program. If neither
 * applies, it hands a capture request to a detached thread. The ask and clips flows store their
 * target and show their window.
 */
#include "app/flows.hpp"

#include <fmt/core.h>

#include <thread>

#include "app/folders.hpp"
#include "app/popups.hpp"
#include "app/sys/blocked.hpp"
#include "app/windows.hpp"

namespace lumiro {

namespace {

// A Lumiro window in front: the chord closes its own window and stops.
bool own_window_in_front(App& app, const WindowInfo& target, std::string_view label) {
  // A pid of 0 never counts as this process.
  if (target.pid == 0 || target.pid != app.desktop.own_pid()) return false;
  hide_window(app, label);
  return true;
}

void start_warm_up(App& app, const FlowHooks& hooks, const Settings& snapshot) {
  if (!hooks.warm_up) return;
  // The hook and snapshot are copied into the job, but app is captured by reference and must
  // outlive the runtime.
  app.runtime.spawn([&app, warm_up = hooks.warm_up, snapshot] { warm_up(app, snapshot); });
}

}  // namespace

void on_rewrite_shortcut(App& app, const FlowHooks& hooks, const WindowInfo& target) {
  if (own_window_in_front(app, target, kPanelWindow)) return;
  const Settings snapshot = settings_snapshot(app.state);
  // The warm-up starts before the pause and block checks, so a refused rewrite still warms up.
  start_warm_up(app, hooks, snapshot);
  // A deadline of 0 or one in the past means not paused.
  if (snapshot.paused_until > now_secs()) {
    show_panel_message(app, kPausedMessage);
    return;
  }
  if (is_blocked(snapshot.blocked, target.exe)) {
    show_panel_message(app, fmt::format("Lumiro is turned off in {}. Change this in Settings.", target.app));
    return;
  }
  CaptureRequest request{target, snapshot.page_context, snapshot.ask_consent, snapshot.default_mode,
                         snapshot.default_pack};
  if (!hooks.capture) {
    show_panel_message(app, "Reading the selection is not available in this build yet.");
    return;
  }
  try {
    std::thread([&app, capture = hooks.capture, request = std::move(request)]() mutable {
      capture(app, std::move(request));
    }).detach();
  } catch (const std::system_error&) {
    show_panel_message(app, "Lumiro could not start reading the selection. Try again.");
  }
}

void open_ask_window(App& app, WindowInfo window) {
  const Settings snapshot = settings_snapshot(app.state);
  // Built before window is moved into state. needsConsent is the negation of ask_consent, so the
  // default false sends true.
  const AskOpen payload{window.app, is_blocked(snapshot.blocked, window.exe), !snapshot.ask_consent, window.title};
  app.state.ask_target.set(std::move(window));
  app.state.ask_page.set(std::nullopt);
  next_generation(app.state.ask_gen);
  show_window(app, kAskWindow);
  (void)app.events.ask_open(payload);
}

void on_ask_shortcut(App& app, const FlowHooks& hooks, const WindowInfo& target) {
  if (own_window_in_front(app, target, kAskWindow)) return;
  start_warm_up(app, hooks, settings_snapshot(app.state));
  open_ask_window(app, target);
}

void on_clips_shortcut(App& app, const WindowInfo& target) {
  if (own_window_in_front(app, target, kClipsWindow)) return;
  app.state.clips_target.set(target);
  show_window(app, kClipsWindow);
  (void)app.events.clips_open();
}

}  // namespace lumiro
