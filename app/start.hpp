// Start-up: the self-test switch, then the tray application's assembly.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/shell.hpp"
#include "app/vault.hpp"

namespace lumiro {

// The report path when ARGS (the program's path first) ask for the self-test:
// the argument after the first exact "--selftest". A trailing "--selftest"
// means a normal start.
std::optional<std::string> selftest_report_path(std::span<const std::string> args);

// The master-key file of the vault's file fall-back, inside DATA_DIR.
std::filesystem::path vault_key_file(const std::filesystem::path& data_dir);

// The application context, built on a thread with an 8 MiB stack; the error
// is the message start-up ends with (exit code 101).
std::expected<AppConfig, std::string> build_app_context();

// What later modules plug into start-up: the setup step and the shortcut
// handler, both given the application handle.
struct StartHooks {
  std::function<std::expected<void, std::string>(App&)> setup;
  std::function<void(App&, const Chord&, ShortcutState)> on_shortcut;
  // Where model requests go, when not to the providers themselves.
  const engine::ModelLink* models = nullptr;
  // Runs once the loop has ended, while the services still exist: threads
  // that use them stop here.
  std::function<void(App&)> loop_ended;
};

// Reads the settings from the application-data folder, builds the state and
// the services, hands state, shortcut handler, invoke handler, window-event
// handler and setup to the shell and runs its loop. Returns the exit code.
int run_tray_app(Shell& shell, Desktop& desktop, Vault& vault, const StartHooks& hooks = {});

}  // namespace lumiro
