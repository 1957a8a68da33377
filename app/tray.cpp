/*
 * Starts the tray side of the program and routes its input. setup registers the three chords,
 * creates the tray icon and its menu, may start the clipboard watcher, and may open the settings
 * tab. After that, chord presses, menu picks and icon clicks arrive through the handlers. Each
 * action aimed at a window records the front window in last_foreign_ when it belongs to another
 * process. This lets tray items still target that window after using the tray has brought one of
 * ours forward.
 */
#include "app/tray.hpp"

#include <thread>

#include "app/folders.hpp"
#include "app/providers.hpp"
#include "app/windows.hpp"

namespace lumiro {

std::vector<TrayMenuItem> tray_menu() {
  return {
      {"open", "Open Lumiro"},
      {"", ""},
      {"quick", "Rewrite selection   Alt+Space"},
      {"ask", "Ask about this window   Alt+Shift+Space"},
      {"clips", "Clipboard history   Ctrl+Alt+V"},
      {"", ""},
      {"pause", "Pause for 1 hour"},
      {"resume", "Resume"},
      {"settings", "Settings\xE2\x80\xA6"},
      {"", ""},
      {"quit", "Quit Lumiro"},
  };
}

std::expected<void, std::string> TrayApp::setup(App& app) {
  std::vector<std::string> failed;
  for (const Chord* chord : {&kRewriteChord, &kAskChord, &kClipsChord}) {
    // Each chord that cannot be registered is collected by its label; setup goes on and reports
    // them all in one conflict event.
    if (!app.shell.register_shortcut(*chord)) failed.push_back(chord->label);
  }
  // The main page may not be listening yet; the shell holds the event
  // until it does.
  if (!failed.empty()) (void)app.events.shortcut_conflict(failed);

  TraySpec tray;
  tray.id = "lumiro";
  tray.tooltip = "Lumiro";
  tray.with_image = true;
  tray.menu = tray_menu();
  // Both callbacks capture this and APP by reference, so the TrayApp and the App must outlive the
  // tray.
  tray.on_menu = [this, &app](std::string_view id) { on_menu_event(app, id); };
  tray.on_event = [this, &app](TrayEvent e) { on_tray_icon_event(app, e); };
  if (auto made = app.shell.create_tray(std::move(tray)); !made) return made;

  if (watch_clipboard_) std::thread([&app, watch = watch_clipboard_] { watch(app); }).detach();

  const ProviderKind kind = provider_kind(settings_snapshot(app.state).provider);
  if (!provider_info(kind).local && !app.keys.load_key(kind)) show_main_tab(app, "settings");
  return {};
}

WindowInfo TrayApp::remember(App& app, WindowInfo front) {
  // Only windows with a known PID other than ours are recorded; the window is returned either way.
  if (front.pid != 0 && front.pid != app.desktop.own_pid()) last_foreign_.set(front);
  return front;
}

WindowInfo TrayApp::tray_target(App& app) {
  WindowInfo front = app.desktop.foreground_window();
  if (front.pid != 0 && front.pid == app.desktop.own_pid()) {
    // With no foreign window recorded yet, our own front window is returned as it is, and remember
    // does not store it.
    if (auto before = last_foreign_.snapshot()) return *before;
  }
  return remember(app, std::move(front));
}

void TrayApp::on_shortcut(App& app, const Chord& chord, ShortcutState state) {
  if (state != ShortcutState::Pressed) return;
  // Chords are matched on modifiers and key alone, and any state other than Pressed is ignored.
  auto same = [&](const Chord& c) { return c.modifiers == chord.modifiers && c.key == chord.key; };
  if (same(kRewriteChord)) {
    on_rewrite_shortcut(app, hooks_, remember(app, app.desktop.foreground_window()));
  } else if (same(kAskChord)) {
    on_ask_shortcut(app, hooks_, remember(app, app.desktop.foreground_window()));
  } else if (same(kClipsChord)) {
    on_clips_shortcut(app, remember(app, app.desktop.foreground_window()));
  }
}

void TrayApp::on_menu_event(App& app, std::string_view id) {
  auto set_pause = [&app](double until) {
    // The new pause time and the write to disk happen in the same with() call; resume stores 0.
    app.state.settings.with([&](Settings& s) {
      s.paused_until = until;
      write_settings(app_data_dir(), s);
    });
  };
  if (id == "open") {
    show_main_tab(app, "home");
  } else if (id == "quick") {
    on_rewrite_shortcut(app, hooks_, tray_target(app));
  } else if (id == "ask") {
    on_ask_shortcut(app, hooks_, tray_target(app));
  } else if (id == "clips") {
    on_clips_shortcut(app, tray_target(app));
  } else if (id == "pause") {
    set_pause(now_secs() + kPauseSeconds);
  } else if (id == "resume") {
    set_pause(0);
  } else if (id == "settings") {
    show_main_tab(app, "settings");
  } else if (id == "quit") {
    app.shell.exit(0);
  }
}

void TrayApp::on_tray_icon_event(App& app, TrayEvent event) {
  if (event == TrayEvent::DoubleClick) show_main_tab(app, "home");
}

}  // namespace lumiro
