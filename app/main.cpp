// Lumiro: start-up, or the self-test.
#include <string>
#include <thread>
#include <vector>

#include <fmt/core.h>

#include "app/capture_flow.hpp"
#include "app/clip_commands.hpp"
#include "app/engine/model_client.hpp"
#include "app/folders.hpp"
#include "app/page/atspi_accessibility.hpp"
#include "app/selftest.hpp"
#include "app/shell/gtk_shell.hpp"
#include "app/sys/x11_desktop.hpp"
#include "app/start.hpp"
#include "app/sys/x11_clipboard.hpp"
#include "app/tray.hpp"
#include "ui/app_context.hpp"

// Runs the self-test when selftest_report_path finds a report path in the arguments, returning 0
// or 1 by its result. Otherwise it requires an X11 display and runs the tray application.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  if (auto report = lumiro::selftest_report_path(args)) {
    auto vault = lumiro::open_user_vault({.key_file = lumiro::vault_key_file(lumiro::app_data_dir())});
    lumiro::X11Clipboard clipboard;
    std::error_code ec;
    std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    // The self-test still gets a folder when the system temporary path cannot be found.
    if (ec) temp = "/tmp";
    return lumiro::run_selftest(*report, {*vault, clipboard, lumiro::clip_db(), temp}) ? 0 : 1;
  }
  if (!lumiro::GtkShell::display_available()) {
    fmt::print(stderr, "Lumiro needs an X11 display: DISPLAY is not set or cannot be opened.\n");
    // 101 sets a missing display apart from the self-test's exit codes.
    return 101;
  }
  const lumiro::ui::AppContext context = lumiro::ui::build_app_context(lumiro::ui::embedded_assets());
  lumiro::GtkShell shell(context);
  lumiro::AtspiAccessibility a11y;
  lumiro::X11Desktop desktop(&a11y);
  auto vault = lumiro::open_user_vault({.key_file = lumiro::vault_key_file(lumiro::app_data_dir())});
  // The capture hooks come first; warm_up is then replaced on the same hooks before they move into
  // the tray.
  lumiro::FlowHooks flow_hooks = lumiro::with_capture({});
  // The flows already run it detached on the run time.
  flow_hooks.warm_up = [](lumiro::App& app, lumiro::Settings settings) { engine::warm_up(app.models, settings); };
  lumiro::TrayApp tray(std::move(flow_hooks));
  // Declared after tray, so it is destroyed first, which stops and joins any running watcher
  // thread before tray goes.
  std::jthread clip_watcher;
  lumiro::StartHooks hooks;
  hooks.setup = [&tray, &clip_watcher](lumiro::App& app) {
    auto ready = tray.setup(app);
    // The clipboard watcher starts only after the tray reports a successful setup.
    if (ready) clip_watcher = lumiro::start_clip_watcher(app);
    return ready;
  };
  // Assigning an empty jthread requests stop on the running watcher and joins it, so the watcher
  // ends with the loop.
  hooks.loop_ended = [&clip_watcher](lumiro::App&) { clip_watcher = {}; };
  hooks.on_shortcut = [&tray](lumiro::App& app, const lumiro::Chord& chord, lumiro::ShortcutState state) {
    tray.on_shortcut(app, chord, state);
  };
  return lumiro::run_tray_app(shell, desktop, *vault, hooks);
}
