/*
 * Settings, key, pause, window and consent commands, and the wiring that registers every module.
 * Each settings change runs inside settings.with, which writes the file and changes the live
 * record while the lock is held, so two saves cannot interleave the file and memory.
 * register_all_commands builds the desktop seams on app.desktop for the assistant modules; the
 * clip commands use the default store.
 */
#include "app/commands.hpp"

#include <algorithm>
#include <cmath>

#include "app/assistant_commands.hpp"
#include "app/clip_commands.hpp"
#include "app/folders.hpp"
#include "app/page/timed_read.hpp"
#include "app/windows.hpp"

namespace lumiro {
namespace {

// Null when there is no hint to show, such as when no key is stored.
nlohmann::ordered_json hint_reply(const std::optional<std::string>& hint) {
  return hint ? nlohmann::ordered_json(*hint) : nlohmann::ordered_json(nullptr);
}

}  // namespace

// For example, one hour from now N gives N + 3600. kMaxPauseHours is 878,400 hours, so 1e308 or
// infinity gives N + 3,162,240,000. Zero, negatives and NaN give 0, because every comparison with
// NaN is false.
double pause_deadline(double now, double hours) {
  if (!(hours > 0)) return 0.0;  // NaN resumes too
  return now + std::min(hours, kMaxPauseHours) * 3600.0;
}

void register_settings_commands(Dispatcher& d, App& app) {
  d.add("get_settings", [&app](const Call&) -> Outcome {
    return settings_to_json(settings_snapshot(app.state));
  });

  d.add("save_settings", [&app](const Call& call) -> Outcome {
    Settings fresh = call.args.settings("settings");
    // page_changed dereferences this optional, so it may only be called inside the check below.
    const auto& changed = call.args.optional_list("changed");
    auto page_changed = [&](std::string_view key) {
      return std::find(changed->begin(), changed->end(), key) != changed->end();
    };
    app.state.settings.with([&](Settings& live) {
      // The page's copy may predate a pause or a consent given elsewhere.
      if (changed) {
        // Only keys the page lists overwrite these two fields. Without a "changed" list the page's
        // whole record is taken as it is.
        if (!page_changed("ask_consent")) fresh.ask_consent = live.ask_consent;
        if (!page_changed("paused_until")) fresh.paused_until = live.paused_until;
      }
      // The file first; a failed write still changes the live record.
      write_settings(app_data_dir(), fresh);
      live = fresh;
    });
    return nullptr;
  });

  d.add("key_status", [&app](const Call& call) -> Outcome {
    return hint_reply(app.keys.key_hint(provider_kind(call.args.text("provider"))));
  });

  d.add("set_key", [&app](const Call& call) -> Outcome {
    // save_key checks the key; its error message is passed to the page unchanged.
    auto hint = app.keys.save_key(provider_kind(call.args.text("provider")), call.args.text("key"));
    if (!hint) return std::unexpected(hint.error());
    return hint_reply(*hint);
  });

  d.add("clear_key", [&app](const Call& call) -> Outcome {
    // Clearing a provider that has no key also replies null.
    app.keys.clear_key(provider_kind(call.args.text("provider")));
    return nullptr;
  });

  d.add("providers", [](const Call&) -> Outcome { return nlohmann::ordered_json(providers_json()); });

  d.add("pause", [&app](const Call& call) -> Outcome {
    const double hours = call.args.number("hours");
    app.state.settings.with([&](Settings& s) {
      // The deadline is computed, stored and written under the same lock. Hours of 0 or less
      // resume at once.
      s.paused_until = pause_deadline(now_secs(), hours);
      write_settings(app_data_dir(), s);
    });
    return nullptr;
  });

  d.add("open_settings", [&app](const Call&) -> Outcome {
    show_main_tab(app, "settings");
    return nullptr;
  });

  d.add("hide_me", [&app](const Call& call) -> Outcome {
    // call.window is the window that sent the call. An unknown name hides nothing and still
    // replies null.
    hide_window(app, call.window);
    return nullptr;
  });

  d.add("ask_consent", [&app](const Call&) -> Outcome {
    app.state.settings.with([](Settings& s) {
      // Setting it again only rewrites the same value.
      s.ask_consent = true;
      write_settings(app_data_dir(), s);
    });
    return nullptr;
  });
}

void register_all_commands(Dispatcher& d, App& app) {
  register_settings_commands(d, app);
  // The assistant commands reach the desktop through the app's own Desktop.
  DesktopSeams seams;
  seams.paste = [&app](WindowHandle window, std::string text, bool select_all) {
    app.desktop.paste_into_window(window, std::move(text), select_all);
  };
  seams.copy = [&app](const std::string& text) { return app.desktop.clipboard().write_clipboard_text(text); };
  // When the handle matches the saved ask target, its full window record is used; otherwise the
  // record holds only the handle and the app name.
  seams.read_page = [&app](WindowHandle window, std::string app_name) -> std::expected<PageRecord, std::string> {
    std::optional<WindowInfo> target = app.state.ask_target.snapshot();
    WindowInfo info;
    if (target && target->hwnd == window) {
      info = *target;
    } else {
      info.hwnd = window;
      info.app = std::move(app_name);
    }
    return read_page_for_ask(app.desktop, info);
  };
  register_rewrite_commands(d, app, seams);
  register_model_commands(d, app, seams);
  // The clip commands get the default store, clip_db.
  register_clip_commands(d, app);
}

}  // namespace lumiro
