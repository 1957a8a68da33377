// Lumiro: start-up. The self-test plugs in here.
#include <string>
#include <vector>

#include <fmt/core.h>

#include "app/capture_flow.hpp"
#include "app/folders.hpp"
#include "app/page/atspi_accessibility.hpp"
#include "app/shell/gtk_shell.hpp"
#include "app/sys/x11_desktop.hpp"
#include "app/start.hpp"
#include "app/tray.hpp"
#include "ui/app_context.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  if (lumiro::selftest_report_path(args)) {
    fmt::print(stderr, "This build of Lumiro has no self-test yet.\n");
    return 1;
  }
  if (!lumiro::GtkShell::display_available()) {
    fmt::print(stderr, "Lumiro needs an X11 display: DISPLAY is not set or cannot be opened.\n");
    return 101;
  }
  const lumiro::ui::AppContext context = lumiro::ui::build_app_context(lumiro::ui::embedded_assets());
  lumiro::GtkShell shell(context);
  lumiro::AtspiAccessibility a11y;
  lumiro::X11Desktop desktop(&a11y);
  auto vault = lumiro::open_user_vault({.key_file = lumiro::vault_key_file(lumiro::app_data_dir())});
  // Warm-up and the clipboard watcher plug in here as the assistant
  // pipeline and the clipboard history land.
  lumiro::TrayApp tray(lumiro::with_capture(lumiro::FlowHooks{}));
  lumiro::StartHooks hooks;
  hooks.setup = [&tray](lumiro::App& app) { return tray.setup(app); };
  hooks.on_shortcut = [&tray](lumiro::App& app, const lumiro::Chord& chord, lumiro::ShortcutState state) {
    tray.on_shortcut(app, chord, state);
  };
  return lumiro::run_tray_app(shell, desktop, *vault, hooks);
}
