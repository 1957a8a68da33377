// The watcher on a real X11 clipboard. Runs on a display only: CTest starts
// it under a private Xvfb.
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "app/store/clip_watcher.hpp"
#include "app/sys/accessibility.hpp"
#include "app/sys/x11_clipboard.hpp"

namespace lumiro {
namespace {

class X11Only final : public Desktop {
 public:
  WindowInfo foreground_window() override {
    WindowInfo w;
    w.exe = "xclip";
    w.app = "Xclip";
    return w;
  }
  std::uint32_t own_pid() override { return 0; }
  Clipboard& clipboard() override { return clipboard_; }
  Accessibility& accessibility() override { return a11y_; }
  std::uint32_t held_modifiers() override { return 0; }
  void release_modifiers() override {}
  void send_ctrl_chord(char) override {}
  void focus_window(WindowHandle) override {}
  X11Clipboard clipboard_;
  NoAccessibility a11y_;
};

void shell(const char* command) { ASSERT_EQ(std::system(command), 0) << command; }

TEST(ClipWatcherOnX11, RecordsOtherProgramsCopiesButNotOurs) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display";
  X11Only desktop;
  ASSERT_TRUE(desktop.clipboard_.connected());
  ClipStore store(std::nullopt);
  int events = 0;
  ClipWatcher watcher(store, desktop,
                      {.settings = [] { return WatchSettings{}; },
                       .text_kind = [](std::string_view) { return std::string("text"); },
                       .clips_changed = [&events] { ++events; },
                       .now = [] { return 1.0; }});
  shell("printf 'there before' | xclip -selection clipboard -i >/dev/null 2>&1");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  watcher.start();

  auto cycles_until_recorded = [&] {
    for (int i = 0; i < 50; ++i) {
      if (watcher.cycle()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  };
  shell("printf 'copied in another program' | xclip -selection clipboard -i >/dev/null 2>&1");
  ASSERT_TRUE(cycles_until_recorded());
  ASSERT_TRUE(desktop.clipboard_.write_clipboard_text("written by us"));
  EXPECT_FALSE(cycles_until_recorded());

  auto rows = store.list_clips("", "all");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].preview, "copied in another program");
  EXPECT_EQ(rows[0].app, "Xclip");
  EXPECT_EQ(events, 1);
}

}  // namespace
}  // namespace lumiro
