// The application shell: the windows by label, events to their pages, the UI
// thread, global shortcuts, the tray and the event loop. The desktop build
// implements it with GTK and WebKitGTK; FakeShell is the in-memory double.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/identity.hpp"

namespace lumiro {

enum class EventTarget { All, Main };

struct PhysicalPoint {
  double x = 0, y = 0;
};
struct PhysicalSize {
  int width = 0, height = 0;
};
struct MonitorRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// One command call of a page. The shell hands it to the invoke handler, which
// answers through `resolve` exactly once, now or later, from any thread.
struct Invocation {
  using Outcome = std::expected<nlohmann::ordered_json, std::string>;  // reply (keys in written order), or the user's message
  std::string command;
  nlohmann::json args = nlohmann::json::object();
  std::string window;  // label of the calling window
  std::function<void(Outcome)> resolve;
};

enum Modifier : std::uint8_t { kAlt = 1, kShift = 2, kControl = 4, kSuper = 8 };

struct Chord {
  std::uint8_t modifiers = 0;  // Modifier bits
  std::string key;             // "Space", "V"
  std::string label;           // "Alt+Space"
  bool operator==(const Chord&) const = default;
};

enum class ShortcutState { Pressed, Released };

enum class TrayEvent { Click, DoubleClick, Enter, Move, Leave };

struct TrayMenuItem {
  std::string id;  // empty for a separator
  std::string text;
  bool separator() const { return id.empty(); }
};

struct TraySpec {
  std::string id;
  std::string tooltip;
  bool with_image = false;  // the application's default icon
  std::vector<TrayMenuItem> menu;
  std::function<void(std::string_view item_id)> on_menu;
  std::function<void(TrayEvent)> on_event;
};

enum class WindowEvent { CloseRequested, Other };
enum class WindowEventResult { Default, PreventClose };

// The context the shell builds the application from.
struct AppConfig {
  std::string_view product_name = kProductName;
  std::string_view version = kVersion;
  std::string_view identifier = kIdentifier;
  std::vector<WindowDefinition> windows{kWindows.begin(), kWindows.end()};
};

// What start-up hands to the shell, in this order.
struct ShellHandlers {
  std::function<void(const Chord&, ShortcutState)> on_shortcut;
  // True when the command is known; false makes the shell reject the call.
  std::function<bool(Invocation&)> invoke;
  std::function<WindowEventResult(std::string_view label, WindowEvent)> on_window_event;
  // Runs once after the windows exist and before the loop; a failure ends start-up.
  std::function<std::expected<void, std::string>()> setup;
};

// Every operation may be called from any thread: the implementation carries
// window operations and event sends over to the UI thread, and the queries
// (size, pointer, monitor) wait for its answer there.
class Shell {
 public:
  virtual ~Shell() = default;

  // Window operations by label: false when the window is missing or the
  // operation failed. Callers ignore failures and go on.
  virtual bool has_window(std::string_view label) = 0;
  virtual bool show(std::string_view label) = 0;
  virtual bool hide(std::string_view label) = 0;
  virtual bool focus(std::string_view label) = 0;
  virtual bool unminimize(std::string_view label) = 0;
  virtual bool set_position(std::string_view label, int x, int y) = 0;  // physical pixels
  virtual std::optional<PhysicalSize> outer_size(std::string_view label) = 0;
  virtual std::optional<PhysicalPoint> pointer_position() = 0;
  virtual std::optional<MonitorRect> monitor_at(int x, int y) = 0;

  // Hands compact JSON PAYLOAD to the pages under NAME without waiting for them.
  virtual bool emit(std::string_view name, std::string_view payload, EventTarget to) = 0;

  // Runs TASK on the UI thread: at once when called there, else queued.
  virtual void run_on_ui_thread(std::function<void()> task) = 0;
  virtual bool on_ui_thread() const = 0;

  // A system-wide chord reported to on_shortcut; the error says why not.
  virtual std::expected<void, std::string> register_shortcut(const Chord& chord) = 0;
  virtual std::expected<void, std::string> create_tray(TraySpec spec) = 0;

  // Builds the windows of CONFIG (hidden), runs setup and then the event loop
  // until exit(); returns the exit code, or 101 with a message on stderr when
  // the application cannot be built.
  virtual int run(const AppConfig& config, ShellHandlers handlers) = 0;
  virtual void exit(int code) = 0;
};

}  // namespace lumiro
