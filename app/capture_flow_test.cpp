/*
 * Tests capture_selection_worker on the fake shell and desktop. Each test builds a Rig, sets up a
 * focused fake edit node, runs the worker directly on the test thread, and then checks the stored
 * capture, the page state and task, the ask target and the shell's log of window operations and
 * events.
 */
#include "app/capture_flow.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>

#include "app/fake_shell.hpp"
#include "app/sys/capture.hpp"

namespace lumiro {
namespace {

using Log = std::vector<std::string>;
using namespace std::chrono_literals;

// Members are built in declaration order: the vault before the key store, and every service before
// the App that refers to them.
struct Rig {
  std::filesystem::path dir;
  FakeShell shell;
  FakeDesktop desktop;
  std::unique_ptr<SodiumVault> vault = SodiumVault::with_random_key();
  AppState state{Settings{}};
  Events events{shell};
  // The lambda reads dir only when it is called, because dir is set in the constructor body after
  // this member has been built.
  KeyStore keys{*vault, [this] { return dir; }};
  TaskRunner runtime{1};
  App app{shell, desktop, state, events, keys, runtime};
  const WindowInfo editor{"gedit", "Gedit", "notes.txt", 42, 7};

  Rig() {
    // The folder name holds the process id and the test name, so separate runs and tests do not
    // share a folder.
    dir = std::filesystem::temp_directory_path() /
          ("lumiro-capture-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    shell.create_windows(AppConfig{});
    shell.scene([](FakeShell::Scene& s) {
      s.pointer = PhysicalPoint{1900, 900};
      s.monitors = {MonitorRect{0, 0, 1920, 1080}};
    });
    // The window's text runs from 0 to 15, its whole length, so the Ctrl+C fallback copies all of
    // "copy  me please".
    desktop.add_window(editor, {"copy  me please", 0, 15});
    desktop.set_front(editor);
    // The user's clipboard; the password test checks that it is still there afterwards.
    desktop.clip.copy_text("user text");
  }
  ~Rig() {
    // Waits for page reads started on the fake desktop before the folder is removed and the
    // members are destroyed.
    desktop.reader_threads().wait_idle(10s);
    std::filesystem::remove_all(dir);
  }

  void focus(std::vector<std::string> selections, std::optional<std::string> value, std::optional<bool> password = false) {
    auto node = std::make_shared<FakeNode>();
    node->role = Role::kEdit;
    node->pid = editor.pid;
    node->selections = std::move(selections);
    node->value = std::move(value);
    node->password = password;
    desktop.a11y.set_focused(node);
  }

  CaptureRequest request(bool page_context, bool ask_consent) {
    // "fix" and "none" are the mode and pack that appear in every expected panel-open payload.
    return CaptureRequest{editor, page_context, ask_consent, "fix", "none"};
  }

  Log take_log() {
    // Swaps the log out, so the next call sees only newer entries.
    return shell.scene([](FakeShell::Scene& s) { return std::exchange(s.log, {}); });
  }
};

const std::string kPanelShown[] = {R"({"window":"panel","op":"move","x":1428,"y":562})",
                                   R"({"window":"panel","op":"show"})", R"({"window":"panel","op":"focus"})"};

// A selection wins over the field value; without one the whole field is taken with hadSelection
// false; with neither, the copy fallback is used. Word counts skip spaces: " two words " gives 2,
// and "copy  me please" gives 3 despite its double space.
TEST(CaptureFlow, StoresTheCaptureAndOpensThePanel) {
  const struct {
    const char* name;
    std::vector<std::string> selections;
    std::optional<std::string> value;
    Capture capture;
    const char* payload;
  } cases[] = {
      {"selection", {" two words "}, "all", {" two words ", {}, true},
       R"({"app":"Gedit","hadSelection":true,"mode":"fix","pack":"none","words":2})"},
      {"whole field", {}, "one", {"one", {}, false},
       R"({"app":"Gedit","hadSelection":false,"mode":"fix","pack":"none","words":1})"},
      {"copied by Ctrl+C", {}, std::nullopt, {"copy  me please", {}, true},
       R"({"app":"Gedit","hadSelection":true,"mode":"fix","pack":"none","words":3})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.focus(c.selections, c.value);
    // PageNone first, so seeing PagePending afterwards shows that the worker set it.
    rig.state.rewrite_page.set(PageNone{});
    // Page context is on but consent is not given, so no page task may be started.
    capture_selection_worker(rig.app, rig.request(true, false));
    Capture want = c.capture;
    want.window = rig.editor;
    EXPECT_EQ(rig.state.capture.snapshot(), want);
    EXPECT_EQ(rig.state.rewrite_page.snapshot(), PageState{PagePending{}});
    EXPECT_EQ(rig.state.page_task.snapshot(), std::nullopt) << "no consent: no page read";
    Log log = rig.take_log();
    // The panel-open event comes fourth, after the window operations that show the panel.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[3], std::string(R"({"event":"panel-open","payload":)") + c.payload + R"(,"to":"all"})");
  }
}

// A document node of 50 characters under the window registered as 42. With consent, the read runs
// on the task runner and its shared future is stored.
TEST(CaptureFlow, StartsThePageReadWithConsent) {
  Rig rig;
  rig.focus({"brave"}, "x");
  auto window = std::make_shared<FakeNode>();
  window->pid = rig.editor.pid;
  FakeNode& doc = window->add(FakeNode{});
  doc.role = Role::kDocument;
  doc.text = std::string(50, 'p');
  rig.desktop.a11y.set_window(42, window);
  capture_selection_worker(rig.app, rig.request(true, true));
  auto task = rig.state.page_task.snapshot();
  ASSERT_TRUE(task);
  // Waits up to 5 seconds for the spawned read.
  ASSERT_EQ(task->wait_for(5s), std::future_status::ready);
  ASSERT_TRUE(task->get());
  EXPECT_EQ(task->get()->text, std::string(50, 'p'));
}

// A password field must drop the earlier capture, start no page read, show the message in the
// panel, and leave the clipboard as it was, so no copy was made.
TEST(CaptureFlow, APasswordFieldShowsTheMessageAndClearsTheCapture) {
  Rig rig;
  rig.focus({"secret"}, "secret", true);
  rig.state.capture.set(Capture{"old", {}, true});
  capture_selection_worker(rig.app, rig.request(true, true));
  EXPECT_EQ(rig.state.capture.snapshot(), std::nullopt);
  EXPECT_EQ(rig.state.page_task.snapshot(), std::nullopt);
  EXPECT_EQ(rig.take_log().back(),
            R"({"event":"panel-open","payload":{"error":"This is a password field. Lumiro never reads those."},"to":"all"})");
  EXPECT_EQ(rig.desktop.clip.read_clipboard_text(), "user text");
}

TEST(CaptureFlow, NothingToTakeAsksAboutTheWindow) {
  Rig rig;
  // An empty range at 3 and a blank field value leave nothing to take, so the worker opens the ask
  // window for the editor and keeps the old capture.
  rig.desktop.add_window(rig.editor, {"nothing selected", 3, 3});
  rig.focus({}, "   ");
  rig.state.capture.set(Capture{"old", {}, true});
  capture_selection_worker(rig.app, rig.request(true, true));
  EXPECT_EQ(rig.state.capture.snapshot(), (Capture{"old", {}, true})) << "left as it was";
  EXPECT_EQ(rig.state.ask_target.snapshot(), rig.editor);
  EXPECT_TRUE(rig.take_log().back().starts_with(R"({"event":"ask-open")"));
}

}  // namespace
}  // namespace lumiro
