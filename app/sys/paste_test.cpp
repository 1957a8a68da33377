#include "app/sys/paste.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace lumiro {
namespace {

using ::testing::ElementsAre;
using namespace std::chrono_literals;

WindowInfo window(WindowHandle hwnd) {
  WindowInfo w;
  w.app = "Gedit";
  w.hwnd = hwnd;
  w.pid = 7;
  return w;
}

struct Fixture {
  FakeDesktop desktop;
  Fixture() {
    desktop.add_window(window(42), {"hello brave world", 6, 11});
    desktop.add_window(window(5), {});
    desktop.set_front(window(5));  // the panel's window was in front
    desktop.clip.copy_text("user text", {{"text/html", "<i>user</i>"}});
  }
};

TEST(Paste, ReplacesTheSelectionOrTheWholeField) {
  const struct {
    const char* name;
    bool select_all;
    std::vector<std::string> keys;
    std::string field;
    std::chrono::milliseconds slept;
  } cases[] = {
      {"selection", false, {"focus 42", "ctrl+v"}, "hello fine world", 720ms},
      {"whole field", true, {"focus 42", "ctrl+a", "ctrl+v"}, "fine", 760ms},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    EXPECT_TRUE(f.desktop.paste_into_window(42, "fine", c.select_all));
    EXPECT_EQ(f.desktop.key_log(), c.keys);
    EXPECT_EQ(f.desktop.field(42).text, c.field);
    EXPECT_EQ(f.desktop.slept(), c.slept);
    EXPECT_EQ(f.desktop.clip.read_clipboard_text(), "user text");
    EXPECT_EQ(f.desktop.clip.clipboard_data("text/html"), "<i>user</i>");
    EXPECT_TRUE(f.desktop.clip.clipboard_data(kExcludeFromHistory));
  }
}

TEST(Paste, WithNothingOnTheClipboardThePastedTextStays) {
  FakeDesktop desktop;
  desktop.add_window(window(42), {"abc", 0, 3});
  EXPECT_TRUE(desktop.paste_into_window(42, "xyz", false));
  EXPECT_EQ(desktop.field(42).text, "xyz");
  EXPECT_EQ(desktop.clip.read_clipboard_text(), "xyz");
}

TEST(Paste, NoKeysWhenTheTargetDoesNotComeToTheFront) {
  const struct {
    const char* name;
    WindowHandle hwnd;
    bool refuse;
  } cases[] = {
      {"focus refused", 42, true},
      {"window gone", 77, false},
      {"no window", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.desktop.refuse_focus(c.refuse);
    EXPECT_EQ(f.desktop.paste_into_window(c.hwnd, "fine", true), std::unexpected(std::string(kNoPasteWindow)));
    EXPECT_EQ(f.desktop.field(5).text, "") << "the window in front got nothing";
    EXPECT_EQ(f.desktop.clip.read_clipboard_text(), "fine") << "the text waits to be pasted by hand";
    EXPECT_TRUE(f.desktop.clip.clipboard_data(kExcludeFromHistory)) << "and stays out of the history";
    for (const std::string& key : f.desktop.key_log()) EXPECT_FALSE(key.starts_with("ctrl")) << key;
  }
}

TEST(Paste, ABusyClipboardPastesNothing) {
  Fixture f;
  f.desktop.clip.set_writable(false);
  EXPECT_EQ(f.desktop.paste_into_window(42, "fine", false), std::unexpected(std::string(kClipboardBusy)));
  EXPECT_THAT(f.desktop.key_log(), ElementsAre("focus 42"));
  EXPECT_EQ(f.desktop.field(42).text, "hello brave world");
}

}  // namespace
}  // namespace lumiro
