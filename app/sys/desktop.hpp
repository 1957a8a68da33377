// The desktop the program acts on: the window in front, the clipboard, the
// keyboard and the accessibility tree of other applications. X11Desktop is
// the real one; FakeDesktop the in-memory double for tests and the driver.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/sys/accessibility.hpp"
#include "app/sys/clipboard.hpp"
#include "app/sys/fake_accessibility.hpp"
#include "app/sys/memory_clipboard.hpp"
#include "app/sys/records.hpp"
#include "app/sys/thread_limit.hpp"

namespace lumiro {

// Modifier keys, as bits of held_modifiers().
inline constexpr std::uint32_t kAltKey = 1, kControlKey = 2, kShiftKey = 4, kSuperKey = 8;

// A paste-back that could not be done, with the message for the user.
using PasteResult = std::expected<void, std::string>;

class Desktop {
 public:
  virtual ~Desktop() = default;

  // The window the user is working in; the empty record when none is.
  virtual WindowInfo foreground_window() = 0;
  // The program's own process id, to tell its windows from others.
  virtual std::uint32_t own_pid() = 0;
  virtual Clipboard& clipboard() = 0;
  virtual Accessibility& accessibility() = 0;

  // The modifier keys held down now.
  virtual std::uint32_t held_modifiers() = 0;
  // Whether any key at all is held down now.
  virtual bool any_key_held() { return held_modifiers() != 0; }
  // Lets go of Alt, Shift and Super as if the user had.
  virtual void release_modifiers() = 0;
  // Ctrl down, LETTER down and up, Ctrl up, to the window with the focus.
  virtual void send_ctrl_chord(char letter) = 0;
  // Asks for WINDOW to come to the front; the window manager may refuse.
  virtual void focus_window(WindowHandle window) = 0;

  // The clock of every wait on another application; a double may fake it.
  virtual std::chrono::steady_clock::time_point now() { return std::chrono::steady_clock::now(); }
  virtual void sleep_for(std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); }

  // Brings HWND to the front and pastes TEXT there through the clipboard
  // (after select-all when asked), giving the user's clipboard back.
  // Blocks for most of a second: callers run it on a thread of their own.
  virtual PasteResult paste_into_window(WindowHandle hwnd, std::string text, bool select_all);

  // The threads that read other applications' accessibility trees.
  ThreadLimit& reader_threads() { return readers_; }

 private:
  ThreadLimit readers_{4};
  std::mutex paste_mutex_;  // one paste at a time: their keys must not interleave
};

// A text field of a fake application: it answers the chords the program
// sends as an editor would. Offsets are bytes.
struct FakeField {
  std::string text{};
  std::size_t selection_start = 0;
  std::size_t selection_end = 0;
  bool copies = true;  // false: ignores Ctrl+C
};

// In-memory double. Key chords act on the field of the window in front;
// waits advance a clock of its own instead of sleeping.
class FakeDesktop final : public Desktop {
 public:
  WindowInfo front;
  std::uint32_t pid = 1;
  MemoryClipboard clip;
  FakeA11y a11y;

  // For threads other than the test's own (the driver's reader against the
  // clipboard watcher).
  void set_front(WindowInfo window);
  // A window that focus_window can bring to the front, with its field.
  void add_window(WindowInfo window, FakeField field = {});
  FakeField field(WindowHandle hwnd);
  // Refuses focus requests, like a window manager's focus stealing guard.
  void refuse_focus(bool refuse);
  // Holds MODIFIERS for the next CHECKS queries (-1: until released).
  void hold_modifiers(std::uint32_t modifiers, int checks);
  // What was sent: "ctrl+c", "release", "focus 42", in order.
  std::vector<std::string> key_log();
  std::chrono::milliseconds slept();

  // Pastes are told to ON_PASTE (set before any paste starts), from the
  // paste's own thread, before they are carried out.
  std::function<void(WindowHandle, const std::string&, bool)> on_paste;

  WindowInfo foreground_window() override;
  std::uint32_t own_pid() override { return pid; }
  Clipboard& clipboard() override { return clip; }
  Accessibility& accessibility() override { return a11y; }
  std::uint32_t held_modifiers() override;
  void release_modifiers() override;
  void send_ctrl_chord(char letter) override;
  void focus_window(WindowHandle window) override;
  std::chrono::steady_clock::time_point now() override;
  void sleep_for(std::chrono::milliseconds pause) override;
  PasteResult paste_into_window(WindowHandle hwnd, std::string text, bool select_all) override;

 private:
  std::mutex mutex_;
  std::map<WindowHandle, WindowInfo> windows_;
  std::map<WindowHandle, FakeField> fields_;
  bool refuse_focus_ = false;
  std::uint32_t modifiers_ = 0;
  int modifier_checks_ = 0;
  std::vector<std::string> keys_;
  std::chrono::milliseconds slept_{0};
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace lumiro
