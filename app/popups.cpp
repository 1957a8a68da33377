/*
 * Shows a floating window beside the pointer. show_window calls show_window_here directly on the
 * UI thread; from any other thread it posts it there and blocks until it has run.
 * show_panel_message clears the capture, shows the panel that way, then sends the message event.
 */
#include "app/popups.hpp"

#include <future>
#include <string>

#include "app/placement.hpp"

namespace lumiro {

namespace {

void show_window_here(App& app, std::string_view label) {
  Shell& shell = app.shell;
  if (!shell.has_window(label)) return;
  const auto pointer = shell.pointer_position();
  const auto size = shell.outer_size(label);
  // If either the pointer or the window's size is unknown, the window is shown and focused where
  // it already is.
  if (pointer && size) {
    // The monitor is looked up at the pointer cut to whole pixels, the same cut place_popup
    // applies to its result.
    const auto monitor = shell.monitor_at(to_pixel(pointer->x), to_pixel(pointer->y));
    const WindowPos pos = place_popup(*pointer, *size, monitor);
    (void)shell.set_position(label, pos.x, pos.y);
  }
  (void)shell.show(label);
  (void)shell.focus(label);
}

}  // namespace

void show_window(App& app, std::string_view label) {
  if (app.shell.on_ui_thread()) {
    show_window_here(app, label);
    return;
  }
  // The shared_ptr keeps the promise alive inside the posted task. The label is copied into a
  // std::string for the task, and capturing app by reference relies on the wait below.
  auto done = std::make_shared<std::promise<void>>();
  auto finished = done->get_future();
  app.shell.run_on_ui_thread([&app, name = std::string(label), done] {
    show_window_here(app, name);
    done->set_value();
  });
  finished.wait();
}

void show_panel_message(App& app, std::string_view message) {
  app.state.capture.set(std::nullopt);
  show_window(app, kPanelWindow);
  (void)app.events.panel_message(message);
}

}  // namespace lumiro
