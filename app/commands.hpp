// The commands the pages invoke, registered with the dispatcher by module.
#pragma once

#include "app/app.hpp"
#include "app/dispatcher.hpp"

namespace lumiro {

// Longest pause accepted; longer ones are cut to it, so "paused_until" stays
// a finite number that settings.json can hold.
inline constexpr double kMaxPauseHours = 24.0 * 366 * 100;

// paused_until after a pause of HOURS from NOW: 0 (resume) unless HOURS > 0.
double pause_deadline(double now, double hours);

// get_settings, save_settings, key_status, set_key, clear_key, providers,
// pause, open_settings, hide_me, ask_consent.
void register_settings_commands(Dispatcher& dispatcher, App& app);

// Every module's commands; each module adds its line here.
void register_all_commands(Dispatcher& dispatcher, App& app);

}  // namespace lumiro
