/*
 * Tests capture_focused_text against a FakeDesktop. Each Fixture puts one editor window in front
 * with a FakeField and leaves "user text" on the clipboard. A test then focuses a FakeNode in the
 * fake accessibility tree and checks the outcome along with its side effects: the key log, the
 * clipboard sequence and the simulated sleep time. The expected order is to read the focused
 * element first and to fall back to a simulated Ctrl+C only when the element gives no usable text.
 * Timing checks use FakeDesktop's clock, which moves only through sleep_for; the hang test alone
 * measures steady_clock.
 */
#include "app/sys/capture.hpp"

#include <gtest/gtest.h>

namespace lumiro {
namespace {

using namespace std::chrono_literals;

WindowInfo editor() {
  WindowInfo w;
  w.app = "Gedit";
  w.hwnd = 42;
  w.pid = 7;
  return w;
}

struct Fixture {
  FakeDesktop desktop;
  // The default field selects bytes 0 to 6 of "copied by hand", so a simulated Ctrl+C copies
  // "copied", the text every fallback case expects.
  explicit Fixture(FakeField field = {"copied by hand", 0, 6}) {
    desktop.add_window(editor(), std::move(field));
    desktop.set_front(editor());
    desktop.clip.copy_text("user text");
  }
  // Waits at most 5 s for the reader threads to go idle before the desktop they read is destroyed.
  ~Fixture() { desktop.reader_threads().wait_idle(5s); }
  void focus(FakeNode node) { desktop.a11y.set_focused(std::make_shared<FakeNode>(std::move(node))); }
};

// An edit-role node whose selections, value and document text are set directly; an empty optional
// is a query that fails.
FakeNode field(std::vector<std::string> selections, std::optional<std::string> value,
               std::optional<std::string> text = std::nullopt) {
  FakeNode n;
  n.role = Role::kEdit;
  n.selections = std::move(selections);
  n.value = std::move(value);
  n.text = std::move(text);
  return n;
}

// The bool in FocusText is true only when a selection was taken. It is false when the whole value
// or the document text stands in, and a selection of only white space counts as none.
TEST(Capture, ReadsTheFocusedElement) {
  const struct {
    const char* name;
    FakeNode node;
    FocusOutcome expected;
  } cases[] = {
      {"one selection", field({"brave"}, "hello brave"), FocusText{"brave", true}},
      {"several ranges joined with nothing", field({"one ", "two"}, "x"), FocusText{"one two", true}},
      {"no selection: the whole value", field({}, "  whole value "), FocusText{"  whole value ", false}},
      {"blank selection: the value", field({"  "}, "value"), FocusText{"value", false}},
      {"no value: the document text", field({}, std::nullopt, "document text"), FocusText{"document text", false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.focus(c.node);
    EXPECT_EQ(capture_focused_text(f.desktop), c.expected);
    // An empty key log shows that no chord, not even a modifier release, was sent.
    EXPECT_TRUE(f.desktop.key_log().empty()) << "no copy needed";
  }
}

TEST(Capture, NeverReadsAPasswordField) {
  const struct {
    const char* name;
    std::optional<bool> password;
  } cases[] = {
      {"password field", true},
      {"cannot tell", std::nullopt},  // fails closed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    FakeNode node = field({"secret"}, "secret");
    node.password = c.password;
    f.focus(node);
    // The sequence is taken before the capture, so an unchanged number proves that nothing was
    // saved and restored, or written at all.
    const auto sequence = f.desktop.clip.clipboard_sequence();
    EXPECT_EQ(capture_focused_text(f.desktop), FocusOutcome{PasswordField{}});
    EXPECT_TRUE(f.desktop.key_log().empty()) << "no simulated copy either";
    EXPECT_EQ(f.desktop.clip.clipboard_sequence(), sequence);
  }
}

TEST(Capture, FallsBackToTheSimulatedCopy) {
  const struct {
    const char* name;
    std::optional<FakeNode> focused;
  } cases[] = {
      {"no accessibility", std::nullopt},
      {"white space only value", field({}, "   ")},
      {"element without text", FakeNode{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    // With no node focused, the fake finds no focused element, which stands for an application
    // without accessibility.
    if (c.focused) f.focus(*c.focused);
    EXPECT_EQ(capture_focused_text(f.desktop), FocusOutcome(FocusText{"copied", true}));
    // The fallback's save and restore give the user's clipboard back after "copied" has passed
    // through it.
    EXPECT_EQ(f.desktop.clip.read_clipboard_text(), "user text") << "the clipboard's text is the same after";
  }
}

TEST(Capture, NothingReadableAndNothingCopied) {
  // A field that ignores Ctrl+C together with a value of only blank characters leaves neither
  // route anything to return.
  Fixture f({"text", 0, 4, false});
  f.focus(field({}, " \t"));
  EXPECT_EQ(capture_focused_text(f.desktop), FocusOutcome{NothingReadable{}});
}

TEST(Capture, ReadsOnceTheChordIsLetGo) {
  Fixture f;
  f.focus(field({"brave"}, "x"));
  // The first five modifier queries report Alt, and the first focus read finds nothing.
  f.desktop.hold_modifiers(kAltKey, 5);
  // The application shows its focus only after the keys are up.
  f.desktop.a11y.hide_focus_for(1);
  EXPECT_EQ(capture_focused_text(f.desktop), FocusOutcome(FocusText{"brave", true}));
  EXPECT_TRUE(f.desktop.key_log().empty()) << "found without a simulated copy";
  // The lower bound shows the capture paused while Alt was reported and paused again before
  // reading the focus a second time.
  EXPECT_GE(f.desktop.slept(), 4 * kKeysUpPause + kFocusComeBack);
}

TEST(Capture, KeysHeldForeverDelayTheCaptureOnlySoLong) {
  Fixture f;
  f.focus(field({"brave"}, "x"));
  // A thousand checks outlasts any wait, so only the capture's own limit ends it; the upper bound
  // allows one pause past that limit.
  f.desktop.hold_modifiers(kShiftKey, 1000);
  EXPECT_EQ(capture_focused_text(f.desktop), FocusOutcome(FocusText{"brave", true}));
  EXPECT_LE(f.desktop.slept(), kKeysUpLimit + kKeysUpPause);
}

TEST(Capture, AskedTwiceAtMostBeforeTheCopy) {
  Fixture f;
  f.focus(field({"brave"}, "x"));
  // Two hidden reads push the capture to the copy, which shows the focus is asked for no more than
  // twice.
  f.desktop.a11y.hide_focus_for(2);
  EXPECT_EQ(capture_focused_text(f.desktop), FocusOutcome(FocusText{"copied", true}));
}

TEST(Capture, AHungApplicationDoesNotHangTheCapture) {
  Fixture f;
  f.focus(field({"brave"}, "x"));
  // Every accessibility query now blocks on the gate until release().
  f.desktop.a11y.hang();
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(capture_focused_text(f.desktop), FocusOutcome(FocusText{"copied", true}));
  // The real clock is used here because the blocked reader waits in real time, not on the fake
  // clock.
  EXPECT_LT(std::chrono::steady_clock::now() - started, kFocusReadLimit + 1s);
  // Unblocks the stuck reader thread so the fixture's destructor can find the readers idle.
  f.desktop.a11y.release();
}

}  // namespace
}  // namespace lumiro
