/*
 * Start-up: the self-test argument scan, the vault key path, the application context built on its
 * own 8 MiB-stack thread, and the tray application's wiring. run_tray_app builds the state,
 * services and a dispatcher holding every command, and wraps them in shell handlers. It then
 * builds the context and hands both to the shell's loop, returning the loop's exit code.
 */
#include "app/start.hpp"

#include <cstring>

#include <fmt/core.h>
#include <pthread.h>

#include "app/commands.hpp"
#include "app/dispatcher.hpp"
#include "app/folders.hpp"
#include "app/windows.hpp"

namespace lumiro {
namespace {

constexpr std::size_t kContextStack = 8u * 1024 * 1024;

struct ContextJob {
  std::optional<AppConfig> config;
};

// Thread entry. An exception escaping a thread function would terminate the program, so it is
// caught here and an empty config tells the joining caller that construction failed.
void* build_context_thread(void* arg) {
  auto* job = static_cast<ContextJob*>(arg);
  try {
    job->config = AppConfig{};
  } catch (...) {
    job->config.reset();
  }
  return nullptr;
}

}  // namespace

std::optional<std::string> selftest_report_path(std::span<const std::string> args) {
  // Starts at 1 so the program path is never the switch; only the first exact match is used.
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] != "--selftest") continue;
    if (i + 1 < args.size()) return args[i + 1];
    return std::nullopt;
  }
  return std::nullopt;
}

std::filesystem::path vault_key_file(const std::filesystem::path& data_dir) {
  return data_dir / "vault" / "master.key";
}

std::expected<AppConfig, std::string> build_app_context() {
  pthread_attr_t attr;
  if (int rc = pthread_attr_init(&attr); rc != 0)
    return std::unexpected(fmt::format("unable to create thread with 8MiB stack: {}", std::strerror(rc)));
  ContextJob job;
  pthread_t thread;
  int rc = pthread_attr_setstacksize(&attr, kContextStack);
  // The thread is created only if the stack size was accepted; either failure gives the same
  // message with its error text.
  if (rc == 0) rc = pthread_create(&thread, &attr, build_context_thread, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) return std::unexpected(fmt::format("unable to create thread with 8MiB stack: {}", std::strerror(rc)));
  // Joining before job is read keeps the stack-held job alive and makes the thread's result
  // visible here.
  pthread_join(thread, nullptr);
  if (!job.config) return std::unexpected(std::string("the generated application context failed during creation"));
  return std::move(*job.config);
}

int run_tray_app(Shell& shell, Desktop& desktop, Vault& vault, const StartHooks& hooks) {
  AppState state(read_settings(app_data_dir()));
  Events events(shell);
  KeyStore keys(vault, [] { return app_data_dir(); });
  TaskRunner runtime;
  // A model link given in the hooks replaces the real one.
  App app{shell, desktop, state, events, keys, runtime, hooks.models ? *hooks.models : engine::real_model_link()};
  Dispatcher dispatcher(runtime);
  register_all_commands(dispatcher, app);

  ShellHandlers handlers;
  handlers.on_shortcut = [&app, &hooks](const Chord& chord, ShortcutState s) {
    if (hooks.on_shortcut) hooks.on_shortcut(app, chord, s);
  };
  handlers.invoke = [&dispatcher](Invocation& inv) { return dispatcher.invoke(inv); };
  handlers.on_window_event = [&app](std::string_view label, WindowEvent e) { return on_window_event(app, label, e); };
  handlers.setup = [&app, &hooks]() -> std::expected<void, std::string> {
    if (hooks.setup) return hooks.setup(app);
    return {};
  };

  // The handlers capture locals by reference, so they stay valid until shell.run returns.
  auto config = build_app_context();
  if (!config) {
    fmt::print(stderr, "{}\n", config.error());
    return 101;
  }
  const int code = shell.run(*config, std::move(handlers));
  if (hooks.loop_ended) hooks.loop_ended(app);
  return code;
}

}  // namespace lumiro
