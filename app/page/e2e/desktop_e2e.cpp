// The desktop layer against a real X server, window manager and
// accessibility bus, with the fixture application as the other program.
// Run by desktop-e2e.sh, which provides the display and the session bus.
#include <gtest/gtest.h>
// After GoogleTest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/page/atspi_accessibility.hpp"
#include "app/page/timed_read.hpp"
#include "app/sys/capture.hpp"
#include "app/sys/x11_clipboard.hpp"
#include "app/sys/x11_desktop.hpp"

extern char** environ;

namespace lumiro {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// One accessibility connection and desktop for the whole run: libatspi is
// set up once per process.
struct Shared {
  AtspiAccessibility a11y;
  X11Desktop desktop{&a11y};
  X11Clipboard other_owner;  // stands in for the application the user copied from
};

Shared& shared() {
  static Shared s;
  return s;
}

template <typename Fn>
bool eventually(Fn fn, std::chrono::milliseconds limit = 8000ms) {
  const auto end = Clock::now() + limit;
  while (Clock::now() < end) {
    if (fn()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return fn();
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Fixture {
 public:
  explicit Fixture(std::vector<std::string> args, bool accessible = true) {
    report_ = std::filesystem::temp_directory_path() / ("lumiro-fixture-" + std::to_string(::getpid()) + "-" +
                                                       std::to_string(++count_) + ".json");
    std::filesystem::remove(report_);
    std::vector<std::string> all{std::getenv("LUMIRO_FIXTURE"), "--report", report_.string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_strings;
    for (char** e = environ; *e; ++e) {
      if (!std::string_view(*e).starts_with("NO_AT_BRIDGE=")) env_strings.emplace_back(*e);
    }
    if (!accessible) env_strings.emplace_back("NO_AT_BRIDGE=1");
    std::vector<char*> envp;
    for (auto& e : env_strings) envp.push_back(e.data());
    envp.push_back(nullptr);
    if (::posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) pid_ = 0;
  }
  ~Fixture() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    std::filesystem::remove(report_);
  }

  // Waits until the fixture is in front and has set up its focus.
  WindowInfo ready() {
    WindowInfo front;
    const bool up = eventually([&] {
      front = shared().desktop.foreground_window();
      return front.pid == static_cast<std::uint32_t>(pid_) && std::filesystem::exists(report_);
    });
    EXPECT_TRUE(up) << "the fixture did not come to the front";
    return front;
  }

  std::string report() const { return read_file(report_); }
  pid_t pid() const { return pid_; }

 private:
  static inline int count_ = 0;
  pid_t pid_ = 0;
  std::filesystem::path report_;
};

// Waits until AT-SPI knows the fixture's window.
void accessible(const WindowInfo& window) {
  EXPECT_TRUE(eventually([&] { return shared().a11y.window_element(window) != nullptr; }))
      << "the fixture never appeared on the accessibility bus";
}

void user_copies(const std::string& text) {
  ASSERT_TRUE(shared().other_owner.write_clipboard_text(text));
  ASSERT_TRUE(eventually([&] { return shared().desktop.clipboard().read_clipboard_text() == text; }));
}

class DesktopEndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(shared().a11y.available()) << "no accessibility bus"; }
};

TEST_F(DesktopEndToEnd, TheWindowInFrontIsTheFixture) {
  Fixture fixture({"--title", "Notes about things"});
  const WindowInfo front = fixture.ready();
  EXPECT_EQ(front.title, "Notes about things");
  EXPECT_EQ(front.exe, "lumiro-desktop-fixture");
  EXPECT_EQ(front.app, "Lumiro-desktop-fixture");
  EXPECT_NE(front.hwnd, 0u);
}

TEST_F(DesktopEndToEnd, ASelectionIsCapturedAndReplaced) {
  Fixture fixture({"--focus", "entry", "--select", "6", "11"});
  const WindowInfo front = fixture.ready();
  accessible(front);
  user_copies("what the user copied");
  EXPECT_EQ(capture_focused_text(shared().desktop, front.pid), FocusOutcome(FocusText{"brave", true}));
  EXPECT_EQ(shared().desktop.clipboard().read_clipboard_text(), "what the user copied");

  EXPECT_TRUE(shared().desktop.paste_into_window(front.hwnd, "gentle", false));
  EXPECT_TRUE(eventually([&] { return fixture.report().find("\"entry\":\"hello gentle world\"") != std::string::npos; }))
      << fixture.report();
  EXPECT_EQ(shared().desktop.clipboard().read_clipboard_text(), "what the user copied");
}

TEST_F(DesktopEndToEnd, AWholeFieldIsCapturedAndReplacedWhole) {
  Fixture fixture({"--focus", "view"});
  const WindowInfo front = fixture.ready();
  accessible(front);
  EXPECT_EQ(capture_focused_text(shared().desktop, front.pid),
            FocusOutcome(FocusText{"The text view holds a longer note.", false}));
  EXPECT_TRUE(shared().desktop.paste_into_window(front.hwnd, "A new note.", true));
  EXPECT_TRUE(eventually([&] { return fixture.report().find("\"view\":\"A new note.\"") != std::string::npos; }))
      << fixture.report();
}

TEST_F(DesktopEndToEnd, WithoutAccessibilityTheSelectionIsCopiedWhileAltIsHeld) {
  Fixture fixture({"--focus", "entry", "--select", "0", "5"}, false);
  const WindowInfo front = fixture.ready();
  user_copies("kept clipboard");
  // The user still holds Alt of Alt+Space.
  Display* d = XOpenDisplay(nullptr);
  ASSERT_TRUE(d);
  XTestFakeKeyEvent(d, XKeysymToKeycode(d, XK_Alt_L), True, 0);
  XSync(d, False);
  ASSERT_NE(shared().desktop.held_modifiers() & kAltKey, 0u);
  EXPECT_EQ(capture_focused_text(shared().desktop, front.pid), FocusOutcome(FocusText{"hello", true}));
  EXPECT_EQ(shared().desktop.held_modifiers() & kAltKey, 0u) << "Alt was let go before the chord";
  XCloseDisplay(d);
  EXPECT_EQ(shared().desktop.clipboard().read_clipboard_text(), "kept clipboard");
}

TEST_F(DesktopEndToEnd, APasswordEntryIsNeverRead) {
  Fixture fixture({"--focus", "password", "--select", "0", "7"});
  const WindowInfo front = fixture.ready();
  accessible(front);
  EXPECT_EQ(capture_focused_text(shared().desktop, front.pid), FocusOutcome(PasswordField{}));
  const PageRecord page = read_page_for_ask(shared().desktop, front);
  EXPECT_EQ(page.focused, std::nullopt);
  EXPECT_EQ(page.text.find("hunter2"), std::string::npos);
}

TEST_F(DesktopEndToEnd, AskReadGivesTitleAndTextWithinTheBudget) {
  Fixture fixture({"--title", "Fixture notes", "--focus", "view", "--select", "4", "8"});
  const WindowInfo front = fixture.ready();
  accessible(front);
  const auto started = Clock::now();
  const PageRecord page = read_page_for_ask(shared().desktop, front);
  EXPECT_LT(Clock::now() - started, kAskRead.budget + kAskRead.grace);
  EXPECT_EQ(page.title, "Fixture notes");
  EXPECT_NE(page.text.find("hello brave world"), std::string::npos) << page.text;
  EXPECT_NE(page.text.find("The text view holds a longer note."), std::string::npos) << page.text;
  EXPECT_EQ(page.selection, "text");
  EXPECT_FALSE(page.truncated);
}

// Last: a hung application keeps the accessibility connection busy until
// its calls time out.
TEST_F(DesktopEndToEnd, ZzAFixtureThatDoesNotAnswerGivesTheTimeOutRecord) {
  Fixture fixture({"--focus", "entry", "--hang-after", "800"});
  const WindowInfo front = fixture.ready();
  accessible(front);
  std::this_thread::sleep_for(1500ms);  // now it hangs
  const auto started = Clock::now();
  EXPECT_EQ(read_window_text(shared().desktop, front, kRewriteRead), timed_out_page(front.app));
  const auto waited = Clock::now() - started;
  EXPECT_LT(waited, kRewriteRead.budget + kRewriteRead.grace + 500ms);
  EXPECT_EQ(read_page_for_rewrite(shared().desktop, front), std::nullopt);
  ::kill(fixture.pid(), SIGKILL);
  EXPECT_TRUE(shared().desktop.reader_threads().wait_idle(15s));
}

}  // namespace
}  // namespace lumiro
