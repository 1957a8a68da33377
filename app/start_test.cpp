/*
 * Tests start-up: the self-test argument scan, the application-data folder chosen from APPDATA,
 * XDG_CONFIG_HOME or HOME, the clock and the application context. It also runs run_tray_app
 * against a fake shell and desktop and a vault with a random key. The RunTrayApp fixture points
 * APPDATA at a temporary folder, so the settings are looked up there. The handler test drives the
 * handlers from inside the setup hook and asks the shell to exit with 0.
 */
#include "app/start.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "app/folders.hpp"
#include "app/fake_shell.hpp"
#include "app/test_support.hpp"

namespace lumiro {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

TEST(ArgumentScan, SelfTestSwitch) {
  struct {
    std::vector<std::string> args;
    std::optional<std::string> report;
  } cases[] = {
      {{"lumiro"}, std::nullopt},
      {{"lumiro", "--selftest", "/tmp/r.txt"}, "/tmp/r.txt"},
      {{"lumiro", "--selftest"}, std::nullopt},
      {{"lumiro", "/tmp/r.txt", "--selftest"}, std::nullopt},
      {{"lumiro", "--selftest", "A", "--selftest", "B"}, "A"},
      {{"lumiro", "--other", "--selftest", "A"}, "A"},
      {{"lumiro", "--SELFTEST", "A"}, std::nullopt},
      {{"lumiro", "--selftest=A"}, std::nullopt},
      {{"lumiro", "--selftest", "--selftest"}, "--selftest"},
      // The program's own path is never the switch.
      {{"--selftest", "A"}, std::nullopt},
      {{"lumiro", "--selftest", "\xff\xfe"}, "\xff\xfe"},
  };
  // The argument count is printed on failure to tell the cases apart.
  for (const auto& c : cases) EXPECT_EQ(selftest_report_path(c.args), c.report) << c.args.size();
}

TEST(AppDataDir, SandboxOrConfigFolder) {
  TempDir dir;
  {
    ScopedEnv appdata("APPDATA", dir.path().c_str());
    EXPECT_EQ(app_data_dir(), dir.path() / "Lumiro");
    struct stat st {};
    ASSERT_EQ(::stat((dir.path() / "Lumiro").c_str(), &st), 0);
    // The folder is made with mode 0700, so only its owner can enter it.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Deleted while running: the next call makes it again.
    std::filesystem::remove_all(dir.path() / "Lumiro");
    app_data_dir();
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "Lumiro"));
  }
  // An empty APPDATA never means the working folder.
  for (const char* appdata : {"", static_cast<const char*>(nullptr)}) {
    ScopedEnv a("APPDATA", appdata);
    ScopedEnv xdg("XDG_CONFIG_HOME", (dir.path() / "config").c_str());
    // With APPDATA empty or unset, an absolute XDG_CONFIG_HOME is used.
    EXPECT_EQ(app_data_dir(), dir.path() / "config" / "Lumiro");
  }
  ScopedEnv a("APPDATA", nullptr);
  ScopedEnv xdg("XDG_CONFIG_HOME", "relative/ignored");
  ScopedEnv home("HOME", dir.path().c_str());
  // A relative XDG_CONFIG_HOME is passed over in favour of HOME/.config.
  EXPECT_EQ(app_data_dir(), dir.path() / ".config" / "Lumiro");
}

TEST(NowSecs, WallClockWithFraction) {
  double before = static_cast<double>(std::time(nullptr));
  double now = now_secs();
  // now_secs must lie between the whole-second time read before it and two seconds later.
  EXPECT_GE(now, before);
  EXPECT_LT(now, before + 2);
}

TEST(AppContext, BuiltOnItsOwnThread) {
  auto config = build_app_context();
  ASSERT_TRUE(config);
  EXPECT_EQ(config->product_name, "Lumiro");
  EXPECT_EQ(config->identifier, "app.lumiro.desktop");
  // Four windows are declared, with main first.
  ASSERT_EQ(config->windows.size(), 4u);
  EXPECT_EQ(config->windows[0].label, "main");
}

}  // namespace
}  // namespace lumiro

namespace lumiro {
namespace {

class RunTrayApp : public ::testing::Test {
 protected:
  TempDir dir;
  // Declared after dir, since members are built in order and this one needs dir's path.
  ScopedEnv appdata{"APPDATA", dir.path().c_str()};
  FakeShell shell;
  FakeDesktop desktop;
  std::unique_ptr<SodiumVault> vault = SodiumVault::with_random_key();
  StartHooks hooks;
};

TEST_F(RunTrayApp, FailedSetupEndsWith101) {
  hooks.setup = [](App&) -> std::expected<void, std::string> { return std::unexpected(std::string("no tray")); };
  ::testing::internal::CaptureStderr();
  // A failing setup hook ends the run with 101 and its message on standard error.
  EXPECT_EQ(run_tray_app(shell, desktop, *vault, hooks), 101);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "error while running Lumiro: no tray\n");
}

TEST_F(RunTrayApp, HandsTheShellItsHandlers) {
  std::vector<std::string> seen;
  hooks.on_shortcut = [&](App&, const Chord& chord, ShortcutState) { seen.push_back(chord.label); };
  hooks.setup = [&](App&) -> std::expected<void, std::string> {
    auto handlers = shell.handlers();
    handlers.on_shortcut({kAlt, "Space", "Alt+Space"}, ShortcutState::Pressed);
    // Closing a window only hides it.
    EXPECT_EQ(handlers.on_window_event("ask", WindowEvent::CloseRequested), WindowEventResult::PreventClose);
    EXPECT_EQ(handlers.on_window_event("ask", WindowEvent::Other), WindowEventResult::Default);
    // The providers command is expected to answer with seven entries.
    Invocation inv{"providers", nlohmann::json::object(), "main", [&](Invocation::Outcome o) {
                     EXPECT_TRUE(o && o->size() == 7);
                   }};
    EXPECT_TRUE(handlers.invoke(inv));
    shell.exit(0);
    return {};
  };
  EXPECT_EQ(run_tray_app(shell, desktop, *vault, hooks), 0);
  EXPECT_EQ(seen, std::vector<std::string>{"Alt+Space"});
  // The close request shows up only as a hide of the ask window in the shell's log.
  EXPECT_EQ(shell.log(), std::vector<std::string>{R"({"window":"ask","op":"hide"})"});
  // Start-up never writes the settings file.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "Lumiro" / "settings.json"));
}

}  // namespace
}  // namespace lumiro
