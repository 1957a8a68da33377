// The desktop the program acts on: the window in front, the clipboard, input
// and accessibility. The Linux implementation (X11, XTest, AT-SPI) and the
// in-memory double grow here as the flows that need them arrive.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "app/sys/clipboard.hpp"
#include "app/sys/memory_clipboard.hpp"
#include "app/sys/records.hpp"

namespace lumiro {

class Desktop {
 public:
  virtual ~Desktop() = default;

  // The window the user is working in; the empty record when none is.
  virtual WindowInfo foreground_window() = 0;
  // The program's own process id, to tell its windows from others.
  virtual std::uint32_t own_pid() = 0;
  virtual Clipboard& clipboard() = 0;
  // Brings HWND to the front and pastes TEXT there through the clipboard
  // (after select-all when asked), giving the user's clipboard text back.
  // Blocks for most of a second: callers run it on a thread of their own.
  virtual void paste_into_window(WindowHandle hwnd, std::string text, bool select_all) = 0;
};

// In-memory double: whatever the test put in front.
class FakeDesktop final : public Desktop {
 public:
  WindowInfo front;
  std::uint32_t pid = 1;

  // For threads other than the test's own (the driver's reader against the
  // clipboard watcher).
  void set_front(WindowInfo window) {
    std::lock_guard lock(front_mutex_);
    front = std::move(window);
  }
  WindowInfo foreground_window() override {
    std::lock_guard lock(front_mutex_);
    return front;
  }
  MemoryClipboard clip;

  std::uint32_t own_pid() override { return pid; }
  Clipboard& clipboard() override { return clip; }

  // Pastes are told to ON_PASTE (set before any paste starts), from the
  // paste's own thread.
  std::function<void(WindowHandle, const std::string&, bool)> on_paste;
  void paste_into_window(WindowHandle hwnd, std::string text, bool select_all) override {
    if (on_paste) on_paste(hwnd, text, select_all);
  }

 private:
  std::mutex front_mutex_;
};

}  // namespace lumiro
