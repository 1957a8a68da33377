/*
 * Tests send_ctrl_key and simulated_copy against a FakeDesktop whose front editor window holds a
 * field, using the key log and the fake clock to check both what was sent and how long each call
 * waited.
 */
#include "app/sys/input.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace lumiro {
namespace {

using ::testing::ElementsAre;
using namespace std::chrono_literals;

WindowInfo editor() {
  WindowInfo w;
  w.exe = "gedit";
  w.app = "Gedit";
  w.hwnd = 42;
  w.pid = 7;
  return w;
}

struct Fixture {
  FakeDesktop desktop;
  // Bytes 6 to 11 of "hello brave world" are "brave", the text a copy is expected to return.
  explicit Fixture(FakeField field = {"hello brave world", 6, 11}) {
    desktop.add_window(editor(), std::move(field));
    desktop.set_front(editor());
  }
};

TEST(SendCtrlKey, WaitsForModifiersThenSends) {
  const struct {
    const char* name;
    std::uint32_t held;
    int checks;  // -1: held throughout
    std::vector<std::string> keys;
    std::chrono::milliseconds waited;
  } cases[] = {
      {"nothing held", 0, 0, {"ctrl+c"}, 0ms},
      {"alt held for three checks", kAltKey, 3, {"ctrl+c"}, 30ms},
      // The user still holds Alt of Alt+Space: let go of it for them rather
      // than send Ctrl+Alt+C.
      {"alt held throughout", kAltKey, -1, {"release", "ctrl+c"}, 600ms},
      {"shift and super held", kShiftKey | kSuperKey, -1, {"release", "ctrl+c"}, 600ms},
      {"ctrl held throughout", kControlKey, -1, {"ctrl+c"}, 600ms},
  };
  // A hold of -1 is never cleared by queries, so all 60 checks at 10 ms run, for 600 ms, before
  // any release. Ctrl held throughout waits just as long but is never released.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.desktop.hold_modifiers(c.held, c.checks);
    EXPECT_TRUE(send_ctrl_key(f.desktop, 'c'));
    EXPECT_EQ(f.desktop.key_log(), c.keys);
    EXPECT_EQ(f.desktop.slept(), c.waited);
  }
}

TEST(SendCtrlKey, SendsNothingWhenTheTargetIsNotInFront) {
  Fixture f;
  // With target 99 not in front, nothing is logged, not even a release; the same call with 42
  // sends.
  EXPECT_FALSE(send_ctrl_key(f.desktop, 'v', 99));
  EXPECT_TRUE(f.desktop.key_log().empty());
  EXPECT_TRUE(send_ctrl_key(f.desktop, 'v', 42));
}

TEST(SimulatedCopy, TakesTheSelectionAndGivesTheClipboardBack) {
  Fixture f;
  f.desktop.clip.copy_text("user text", {{"text/html", "<b>user text</b>"}});
  EXPECT_EQ(simulated_copy(f.desktop), "brave");
  EXPECT_EQ(f.desktop.clip.read_clipboard_text(), "user text");
  EXPECT_EQ(f.desktop.clip.clipboard_data("text/html"), "<b>user text</b>") << "every format is restored";
  // The restore is a write of its own, so it carries the exclusion mark and mutes the watcher.
  EXPECT_TRUE(f.desktop.clip.clipboard_data(kExcludeFromHistory)) << "the restore is marked";
  EXPECT_TRUE(f.desktop.clip.clip_watcher_muted());
  EXPECT_THAT(f.desktop.key_log(), ElementsAre("ctrl+c"));
}

TEST(SimulatedCopy, RestoresAPictureTheUserHadCopied) {
  Fixture f;
  f.desktop.clip.copy_other("image/png");
  EXPECT_EQ(simulated_copy(f.desktop), "brave");
  // The restore brings back the bytes the fake stores for any non-text format.
  EXPECT_EQ(f.desktop.clip.clipboard_data("image/png"), "\x89PNG");
  EXPECT_EQ(f.desktop.clip.read_clipboard_text(), std::nullopt);
}

TEST(SimulatedCopy, NothingCopiedAnswersNothingAfterTheWait) {
  const struct {
    const char* name;
    FakeField field;
  } cases[] = {
      {"nothing selected", {"hello", 2, 2, true}},
      {"application ignores Ctrl+C", {"hello", 0, 5, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f(c.field);
    f.desktop.clip.copy_text("user text");
    EXPECT_EQ(simulated_copy(f.desktop), std::nullopt);
    // With no change, the copy waits the full 450 ms and overshoots by less than one 15 ms poll.
    EXPECT_GE(f.desktop.slept(), 450ms);
    EXPECT_LT(f.desktop.slept(), 450ms + 15ms + 1ms);
    EXPECT_EQ(f.desktop.clip.read_clipboard_text(), "user text");
  }
}

TEST(SimulatedCopy, AnEmptyClipboardIsNotRestored) {
  Fixture f;
  EXPECT_EQ(simulated_copy(f.desktop), "brave");
  // An empty clipboard saves nothing, so nothing is put back and the copied text stays.
  EXPECT_EQ(f.desktop.clip.read_clipboard_text(), "brave");
}

}  // namespace
}  // namespace lumiro
