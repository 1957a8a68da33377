// The in-memory shell: four windows with a state, a pointer and monitors set
// by the test, and a log of every window operation and event, one JSON line
// each, in the order they happen.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "app/shell.hpp"

namespace lumiro {

class FakeShell final : public Shell {
 public:
  struct Window {
    bool shown = false;
    bool minimized = false;
    bool focused = false;
    int x = 0, y = 0;
    PhysicalSize size;
  };

  // SINK receives each log line as it happens (from any thread).
  explicit FakeShell(std::function<void(const std::string&)> sink = {});

  // The windows of CONFIG, hidden; run() does this too.
  void create_windows(const AppConfig& config);

  bool has_window(std::string_view label) override;
  bool show(std::string_view label) override;
  bool hide(std::string_view label) override;
  bool focus(std::string_view label) override;
  bool unminimize(std::string_view label) override;
  bool set_position(std::string_view label, int x, int y) override;
  std::optional<PhysicalSize> outer_size(std::string_view label) override;
  std::optional<PhysicalPoint> pointer_position() override;
  std::optional<MonitorRect> monitor_at(int x, int y) override;
  bool emit(std::string_view name, std::string_view payload, EventTarget to) override;
  void run_on_ui_thread(std::function<void()> task) override;
  bool on_ui_thread() const override;
  std::expected<void, std::string> register_shortcut(const Chord& chord) override;
  std::expected<void, std::string> create_tray(TraySpec spec) override;
  int run(const AppConfig& config, ShellHandlers handlers) override;
  void exit(int code) override;

  // Runs queued UI tasks; for tests that do not enter run().
  void pump();

  // Calls the invoke handler as a page would, on the UI thread; false for an
  // unknown command (the resolver is then never called).
  bool invoke(Invocation invocation);

  // Test knobs and observations; the lock guards them against the threads
  // that call the shell.
  struct Scene {
    std::map<std::string, Window, std::less<>> windows;
    std::optional<PhysicalPoint> pointer;
    std::vector<MonitorRect> monitors;
    std::set<std::string> taken_chords;  // labels that fail to register
    std::vector<Chord> shortcuts;
    std::optional<TraySpec> tray;
    std::vector<std::string> log;
  };
  template <typename Fn>
  decltype(auto) scene(Fn&& fn) {
    std::lock_guard lock(mutex_);
    return std::forward<Fn>(fn)(scene_);
  }
  std::vector<std::string> log() {
    return scene([](Scene& s) { return s.log; });
  }
  ShellHandlers handlers() {
    return scene([this](Scene&) { return handlers_; });
  }

 private:
  void record(std::string line);  // with mutex_ held
  bool window_op(std::string_view label, std::string_view op, const std::function<void(Window&)>& change);

  std::function<void(const std::string&)> sink_;
  std::mutex mutex_;
  Scene scene_;
  ShellHandlers handlers_;
  std::atomic<std::thread::id> ui_thread_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  std::optional<int> exit_code_;
};

}  // namespace lumiro
