// Showing and hiding Lumiro's own windows.
#pragma once

#include <string_view>

#include "app/app.hpp"

namespace lumiro {

// Brings the main window forward (it keeps its position) and tells its page
// which tab to show: "home" or "settings". Nothing happens without the window.
void show_main_tab(App& app, std::string_view tab);

// Hides the window with LABEL if there is one; failures are ignored.
void hide_window(App& app, std::string_view label);

}  // namespace lumiro

namespace lumiro {

// The shell's window-event handler: a close request only hides the window,
// so closing never ends the program and the page keeps its state.
WindowEventResult on_window_event(App& app, std::string_view label, WindowEvent event);

}  // namespace lumiro
