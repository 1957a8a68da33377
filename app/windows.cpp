#include "app/windows.hpp"

namespace lumiro {

void show_main_tab(App& app, std::string_view tab) {
  if (!app.shell.has_window(kMainWindow)) return;
  (void)app.shell.show(kMainWindow);
  (void)app.shell.unminimize(kMainWindow);
  (void)app.shell.focus(kMainWindow);
  (void)app.events.main_tab(tab);
}

void hide_window(App& app, std::string_view label) {
  if (app.shell.has_window(label)) (void)app.shell.hide(label);
}

}  // namespace lumiro

namespace lumiro {

WindowEventResult on_window_event(App& app, std::string_view label, WindowEvent event) {
  if (event != WindowEvent::CloseRequested) return WindowEventResult::Default;
  (void)app.shell.hide(label);
  return WindowEventResult::PreventClose;
}

}  // namespace lumiro
