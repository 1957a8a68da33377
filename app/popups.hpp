// Showing the floating windows next to the pointer.
#pragma once

#include <string_view>

#include "app/app.hpp"

namespace lumiro {

// Places the window next to the pointer (kept on the pointer's monitor),
// shows and focuses it. From another thread the work is done on the UI
// thread and waited for. Failures are ignored; a missing window does nothing.
void show_window(App& app, std::string_view label);

// Clears the rewrite capture and opens the panel with MESSAGE.
void show_panel_message(App& app, std::string_view message);

}  // namespace lumiro
