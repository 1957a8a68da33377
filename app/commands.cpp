#include "app/commands.hpp"

#include <cmath>

#include "app/clip_commands.hpp"
#include "app/folders.hpp"
#include "app/windows.hpp"

namespace lumiro {
namespace {

nlohmann::ordered_json hint_reply(const std::optional<std::string>& hint) {
  return hint ? nlohmann::ordered_json(*hint) : nlohmann::ordered_json(nullptr);
}

}  // namespace

double pause_deadline(double now, double hours) {
  if (!(hours > 0)) return 0.0;  // NaN resumes too
  return now + std::min(hours, kMaxPauseHours) * 3600.0;
}

void register_settings_commands(Dispatcher& d, App& app) {
  d.add("get_settings", [&app](const Call&) -> Outcome {
    return settings_to_json(settings_snapshot(app.state));
  });

  d.add("save_settings", [&app](const Call& call) -> Outcome {
    const Settings& fresh = call.args.settings("settings");
    // The file first; a failed write still changes the live record.
    write_settings(app_data_dir(), fresh);
    app.state.settings.set(fresh);
    return nullptr;
  });

  d.add("key_status", [&app](const Call& call) -> Outcome {
    return hint_reply(app.keys.key_hint(provider_kind(call.args.text("provider"))));
  });

  d.add("set_key", [&app](const Call& call) -> Outcome {
    auto hint = app.keys.save_key(provider_kind(call.args.text("provider")), call.args.text("key"));
    if (!hint) return std::unexpected(hint.error());
    return hint_reply(*hint);
  });

  d.add("clear_key", [&app](const Call& call) -> Outcome {
    app.keys.clear_key(provider_kind(call.args.text("provider")));
    return nullptr;
  });

  d.add("providers", [](const Call&) -> Outcome { return nlohmann::ordered_json(providers_json()); });

  d.add("pause", [&app](const Call& call) -> Outcome {
    const double hours = call.args.number("hours");
    app.state.settings.with([&](Settings& s) {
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
    hide_window(app, call.window);
    return nullptr;
  });

  d.add("ask_consent", [&app](const Call&) -> Outcome {
    app.state.settings.with([](Settings& s) {
      s.ask_consent = true;
      write_settings(app_data_dir(), s);
    });
    return nullptr;
  });
}

void register_all_commands(Dispatcher& d, App& app) {
  register_settings_commands(d, app);
  register_clip_commands(d, app);
}

}  // namespace lumiro
