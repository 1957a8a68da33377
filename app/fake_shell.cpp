/*
 * Implements the shell interface in memory for tests. Window operations change a map of window
 * states, and each operation and emitted event appends one JSON line to a log and passes it to the
 * optional sink. One mutex guards the scene, the task queue, the handlers and the exit code. Tasks
 * sent from other threads wait in the queue until pump() or the loop in run() takes them on the
 * recorded UI thread.
 */
#include "app/fake_shell.hpp"

#include <fmt/core.h>

namespace lumiro {
namespace {

std::string quoted(std::string_view text) {
  // JSON string escaping supplies the quotes, and the replace handler keeps a broken byte from
  // throwing.
  return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

FakeShell::FakeShell(std::function<void(const std::string&)> sink)
    : sink_(std::move(sink)), ui_thread_(std::this_thread::get_id()) {}

void FakeShell::create_windows(const AppConfig& config) {
  std::lock_guard lock(mutex_);
  for (const auto& def : config.windows) {
    Window w;
    w.size = {def.width, def.height};
    // emplace leaves a window that already has this label untouched, so a second call keeps the
    // first state.
    scene_.windows.emplace(std::string(def.label), w);
  }
}

void FakeShell::record(std::string line) {
  scene_.log.push_back(line);
  // The sink runs while mutex_ is held, so it must not call back into the shell.
  if (sink_) sink_(line);
}

bool FakeShell::window_op(std::string_view label, std::string_view op, const std::function<void(Window&)>& change) {
  std::lock_guard lock(mutex_);
  auto it = scene_.windows.find(label);
  // An unknown label changes nothing and logs nothing.
  if (it == scene_.windows.end()) return false;
  change(it->second);
  record(fmt::format(R"({{"window":{},"op":"{}"}})", quoted(label), op));
  return true;
}

bool FakeShell::has_window(std::string_view label) {
  std::lock_guard lock(mutex_);
  return scene_.windows.contains(label);
}

bool FakeShell::show(std::string_view label) {
  return window_op(label, "show", [](Window& w) { w.shown = true; });
}

bool FakeShell::hide(std::string_view label) {
  return window_op(label, "hide", [](Window& w) {
    w.shown = false;
    // A hidden window also loses focus.
    w.focused = false;
  });
}

bool FakeShell::focus(std::string_view label) {
  std::lock_guard lock(mutex_);
  auto it = scene_.windows.find(label);
  if (it == scene_.windows.end()) return false;
  // Every window is cleared first, so at most one window is focused.
  for (auto& [_, w] : scene_.windows) w.focused = false;
  it->second.focused = true;
  record(fmt::format(R"({{"window":{},"op":"focus"}})", quoted(label)));
  return true;
}

bool FakeShell::unminimize(std::string_view label) {
  return window_op(label, "unminimize", [](Window& w) { w.minimized = false; });
}

bool FakeShell::set_position(std::string_view label, int x, int y) {
  std::lock_guard lock(mutex_);
  auto it = scene_.windows.find(label);
  if (it == scene_.windows.end()) return false;
  it->second.x = x;
  it->second.y = y;
  record(fmt::format(R"({{"window":{},"op":"move","x":{},"y":{}}})", quoted(label), x, y));
  return true;
}

std::optional<PhysicalSize> FakeShell::outer_size(std::string_view label) {
  std::lock_guard lock(mutex_);
  auto it = scene_.windows.find(label);
  if (it == scene_.windows.end()) return std::nullopt;
  return it->second.size;
}

std::optional<PhysicalPoint> FakeShell::pointer_position() {
  std::lock_guard lock(mutex_);
  return scene_.pointer;
}

std::optional<MonitorRect> FakeShell::monitor_at(int x, int y) {
  std::lock_guard lock(mutex_);
  for (const auto& m : scene_.monitors)
    if (x >= m.x && y >= m.y && x < m.x + m.width && y < m.y + m.height) return m;
  return std::nullopt;
}

bool FakeShell::emit(std::string_view name, std::string_view payload, EventTarget to) {
  std::lock_guard lock(mutex_);
  // The payload is spliced in unquoted, so callers must pass valid JSON such as "null".
  record(fmt::format(R"({{"event":{},"payload":{},"to":"{}"}})", quoted(name), payload,
                     to == EventTarget::All ? "all" : "main"));
  return true;
}

void FakeShell::run_on_ui_thread(std::function<void()> task) {
  if (on_ui_thread()) {
    // On the UI thread the task runs at once, before this returns.
    task();
    return;
  }
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
  }
  wake_.notify_all();
}

bool FakeShell::on_ui_thread() const { return std::this_thread::get_id() == ui_thread_.load(); }

std::expected<void, std::string> FakeShell::register_shortcut(const Chord& chord) {
  std::lock_guard lock(mutex_);
  if (scene_.taken_chords.contains(chord.label))
    return std::unexpected(fmt::format("{} is already taken by another program.", chord.label));
  scene_.shortcuts.push_back(chord);
  return {};
}

std::expected<void, std::string> FakeShell::create_tray(TraySpec spec) {
  std::lock_guard lock(mutex_);
  scene_.tray = std::move(spec);
  return {};
}

void FakeShell::pump() {
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      if (queue_.empty()) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    // The task runs outside the lock, since tasks call shell methods that take mutex_ themselves.
    task();
  }
}

int FakeShell::run(const AppConfig& config, ShellHandlers handlers) {
  {
    std::lock_guard lock(mutex_);
    ui_thread_ = std::this_thread::get_id();
    handlers_ = std::move(handlers);
  }
  create_windows(config);
  if (handlers_.setup) {
    if (auto ok = handlers_.setup(); !ok) {
      fmt::print(stderr, "error while running Lumiro: {}\n", ok.error());
      // A failing setup prints its message and returns 101 without entering the loop.
      return 101;
    }
  }
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return !queue_.empty() || exit_code_; });
      // Waking with an empty queue means exit() set a code; tasks already queued all run before
      // the loop returns.
      if (queue_.empty()) return *exit_code_;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task();
  }
}

void FakeShell::exit(int code) {
  {
    std::lock_guard lock(mutex_);
    exit_code_ = code;
  }
  wake_.notify_all();
}

bool FakeShell::invoke(Invocation invocation) {
  // The handlers are copied under the lock and called outside it, and a missing handler gives
  // false.
  auto invoke = handlers().invoke;
  return invoke && invoke(invocation);
}

}  // namespace lumiro
