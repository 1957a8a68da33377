/*
 * Drives the shortcut flows, tray setup and menu, and the blocked-program check over the in-memory
 * shell and desktop. Each test builds a Rig whose data folder is unique to the process and test
 * and is set as APPDATA, so settings and keys land there and are removed afterwards. Results are
 * read from the shell log: window moves, shows, focuses and hides, then the event sent. Recorder
 * hooks stand in for capture and warm-up and record whether and with what they were called.
 */
#include "app/flows.hpp"

#include <fmt/core.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>

#include "app/fake_shell.hpp"
#include "app/folders.hpp"
#include "app/popups.hpp"
#include "app/sys/blocked.hpp"
#include "app/tray.hpp"

namespace lumiro {
namespace {

// The fake desktop reports this pid as the app's own, so a front window carrying it counts as a
// Lumiro window.
constexpr std::uint32_t kOwnPid = 100;

// The back end over the in-memory shell and desktop, with its own data folder.
struct Rig {
  std::filesystem::path dir;
  FakeShell shell;
  FakeDesktop desktop;
  std::unique_ptr<SodiumVault> vault = SodiumVault::with_random_key();
  AppState state{Settings{}};
  Events events{shell};
  // The folder lambda reads dir only when called, so it sees the value the constructor body
  // assigns later.
  KeyStore keys{*vault, [this] { return dir; }};
  // With one worker, jobs run in the order they were spawned, which drain() relies on.
  TaskRunner runtime{1};
  App app{shell, desktop, state, events, keys, runtime};

  Rig() {
    // The pid and the test name keep parallel runs and separate tests from sharing a folder.
    dir = std::filesystem::temp_directory_path() /
          ("lumiro-flows-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears leftovers from an earlier run before creating the folder empty.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    ::setenv("APPDATA", dir.c_str(), 1);
    shell.create_windows(AppConfig{});
    shell.scene([](FakeShell::Scene& s) {
      // The pointer sits near the lower right corner of the only monitor; the expected move
      // positions below follow from this.
      s.pointer = PhysicalPoint{1900, 900};
      s.monitors = {MonitorRect{0, 0, 1920, 1080}};
    });
    desktop.pid = kOwnPid;
    // Pid 42 differs from kOwnPid, so this front window belongs to another program.
    desktop.front = WindowInfo{"gedit", "Gedit", "notes.txt", 7, 42};
  }
  ~Rig() { std::filesystem::remove_all(dir); }

  // Waits for the jobs started so far (one worker takes them in order).
  void drain() {
    std::promise<void> done;
    // This marker job can only run after every job spawned before it.
    runtime.spawn([&] { done.set_value(); });
    done.get_future().wait();
  }

  std::vector<std::string> take_log() {
    // Takes the log and leaves it empty, so the next check sees only new lines.
    return shell.scene([](FakeShell::Scene& s) { return std::exchange(s.log, {}); });
  }
};

using Log = std::vector<std::string>;

// The hooks record what the flows started.
struct Recorder {
  std::promise<CaptureRequest> captured;
  std::atomic<int> warm_ups = 0;
  // The capture hook fulfils a promise, so it may run once per Recorder. Warm-ups are counted
  // atomically because they run on the runtime thread.
  FlowHooks hooks() {
    return {[this](App&, CaptureRequest r) { captured.set_value(std::move(r)); },
            [this](App&, Settings) { ++warm_ups; }};
  }
};

TEST(Flows, AChordOverLumirosOwnWindowOnlyHidesThatChordsWindow) {
  const struct {
    Chord chord;
    const char* window;
  } cases[] = {{kRewriteChord, "panel"}, {kAskChord, "ask"}, {kClipsChord, "clips"}};
  for (const auto& c : cases) {
    Rig rig;
    Recorder rec;
    TrayApp tray(rec.hooks());
    // Making the front window Lumiro's own turns every chord into a hide of that chord's window.
    rig.desktop.front.pid = kOwnPid;
    tray.on_shortcut(rig.app, c.chord, ShortcutState::Pressed);
    // Draining first means a wrongly started warm-up would already be counted.
    rig.drain();
    EXPECT_EQ(rig.take_log(), (Log{fmt::format(R"({{"window":"{}","op":"hide"}})", c.window)})) << c.chord.label;
    EXPECT_EQ(rec.warm_ups, 0);
  }
}

TEST(Flows, RewriteRefusesWhilePausedOrBlockedAndSaysWhy) {
  struct Case {
    const char* name;
    double paused_for;
    std::vector<std::string> blocked;
    std::string exe;
    std::string message;
  };
  // The first case pauses for 600 seconds from now. In the second, the empty entry never matches
  // and the other matches the exe whatever its case. The message names the app, not the exe.
  const Case cases[] = {
      {"paused", 600, {}, "gedit", std::string(kPausedMessage)},
      {"blocked by suffix, any case", 0, {"", "KeePassXC"}, "keepassxc",
       "Lumiro is turned off in Keepassxc. Change this in Settings."},
  };
  for (const Case& c : cases) {
    Rig rig;
    Recorder rec;
    rig.state.settings.with([&](Settings& s) {
      // A zero duration leaves paused_until at 0, which means not paused.
      s.paused_until = c.paused_for ? now_secs() + c.paused_for : 0;
      s.blocked = c.blocked;
    });
    // A leftover capture lets the test see that a refusal clears it.
    rig.state.capture.set(Capture{"old text", {}, true});
    rig.desktop.front.exe = c.exe;
    rig.desktop.front.app = c.exe == "gedit" ? "Gedit" : "Keepassxc";
    on_rewrite_shortcut(rig.app, rec.hooks(), rig.desktop.front);
    // The refusal places and shows the panel, then sends the message as a "panel-open" error.
    const Log want{
        R"({"window":"panel","op":"move","x":1428,"y":562})",
        R"({"window":"panel","op":"show"})",
        R"({"window":"panel","op":"focus"})",
        R"({"event":"panel-open","payload":{"error":")" + c.message + R"("},"to":"all"})",
    };
    EXPECT_EQ(rig.take_log(), want) << c.name;
    EXPECT_EQ(rig.state.capture.snapshot(), std::nullopt) << c.name;
    // A zero-length wait proves capture was never called.
    EXPECT_EQ(rec.captured.get_future().wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  }
}

TEST(Flows, RewriteHandsTheWindowAndSettingsToTheCaptureThread) {
  Rig rig;
  Recorder rec;
  rig.state.settings.with([](Settings& s) {
    s.paused_until = now_secs() - 1;  // in the past: not paused
    s.default_mode = "fix";
  });
  on_rewrite_shortcut(rig.app, rec.hooks(), rig.desktop.front);
  auto got = rec.captured.get_future();
  ASSERT_EQ(got.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  const CaptureRequest r = got.get();
  // The request copies the front window and takes its mode from settings; the pack and both flags
  // are the Settings defaults.
  EXPECT_EQ(r.window, rig.desktop.front);
  EXPECT_EQ(r.mode, "fix");
  EXPECT_EQ(r.pack, "vantorix");
  EXPECT_TRUE(r.page_context);
  EXPECT_FALSE(r.ask_consent);
  EXPECT_TRUE(rig.take_log().empty());  // the capture thread shows the panel, not the flow
  rig.drain();
  // The single warm-up has run once drain returns.
  EXPECT_EQ(rec.warm_ups, 1);
}

TEST(Flows, AskOpensForABlockedWindowAndAdvancesTheGeneration) {
  Rig rig;
  Recorder rec;
  rig.state.settings.with([](Settings& s) { s.paused_until = now_secs() + 600; });
  // A stale page record that opening the ask window must clear.
  rig.state.ask_page.set(PageRecord{"Old", "t", "text", {}, {}, {}, false});
  // With default settings this exe is reported as blocked, yet the window still opens. The quote
  // in the title checks escaping in the payload.
  rig.desktop.front = WindowInfo{"bitwarden.exe", "Bitwarden", "Vault \"x\"", 9, 43};
  const auto gen = rig.state.ask_gen.load();
  on_ask_shortcut(rig.app, rec.hooks(), rig.desktop.front);
  EXPECT_EQ(rig.take_log(),
            (Log{R"({"window":"ask","op":"move","x":1428,"y":472})", R"({"window":"ask","op":"show"})",
                 R"({"window":"ask","op":"focus"})",
                 R"({"event":"ask-open","payload":{"app":"Bitwarden","blocked":true,"needsConsent":true,"title":"Vault \"x\""},"to":"all"})"}));
  EXPECT_EQ(rig.state.ask_target.snapshot(), rig.desktop.front);
  EXPECT_EQ(rig.state.ask_page.snapshot(), std::nullopt);
  // The generation advances by exactly one.
  EXPECT_EQ(rig.state.ask_gen.load(), gen + 1);
}

TEST(Flows, ClipsOpenWhilePausedAndRememberThePasteTarget) {
  Rig rig;
  rig.state.settings.with([](Settings& s) { s.paused_until = now_secs() + 600; });
  // With the pointer near the top left, the clips window is placed just below and to the right of
  // it.
  rig.shell.scene([](FakeShell::Scene& s) { s.pointer = PhysicalPoint{100, 100}; });
  on_clips_shortcut(rig.app, rig.desktop.front);
  EXPECT_EQ(rig.take_log(), (Log{R"({"window":"clips","op":"move","x":112,"y":116})",
                                 R"({"window":"clips","op":"show"})", R"({"window":"clips","op":"focus"})",
                                 R"({"event":"clips-open","payload":null,"to":"all"})"}));
  // The front window is kept as the paste target.
  EXPECT_EQ(rig.state.clips_target.snapshot(), rig.desktop.front);
}

TEST(Flows, ReleasesAndOtherChordsDoNothing) {
  Rig rig;
  Recorder rec;
  TrayApp tray(rec.hooks());
  // A release does nothing, and so do chords other than the three, even ones that differ by a
  // modifier.
  tray.on_shortcut(rig.app, kClipsChord, ShortcutState::Released);
  tray.on_shortcut(rig.app, Chord{kControl, "V", "Ctrl+V"}, ShortcutState::Pressed);
  tray.on_shortcut(rig.app, Chord{kAlt | kControl | kShift, "V", "Ctrl+Alt+Shift+V"}, ShortcutState::Pressed);
  EXPECT_TRUE(rig.take_log().empty());
}

TEST(Flows, ShowingFromAnotherThreadWaitsForTheUiThread) {
  Rig rig;
  // Called from another thread, show_panel_message queues its work and waits for it.
  auto shown = std::async(std::launch::async, [&] { show_panel_message(rig.app, "Hi"); });
  // The work is queued to the UI thread (this one) until it runs it.
  while (shown.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) rig.shell.pump();
  const Log log = rig.take_log();
  // The four lines are move, show, focus and the event, so focus comes third.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[2], R"({"window":"panel","op":"focus"})");
}

TEST(Setup, ReportsEveryTakenChordOnceInOrder) {
  const struct {
    std::set<std::string> taken;
    const char* conflict;  // nullptr: no event
  } cases[] = {
      {{}, nullptr},
      {{"Ctrl+Alt+V"}, "Ctrl+Alt+V"},
      {{"Ctrl+Alt+V", "Alt+Space"}, "Alt+Space, Ctrl+Alt+V"},
      {{"Alt+Space", "Alt+Shift+Space", "Ctrl+Alt+V"}, "Alt+Space, Alt+Shift+Space, Ctrl+Alt+V"},
  };
  // Setup sends every taken label in one event, comma separated, in the order the chords are
  // registered.
  for (const auto& c : cases) {
    Rig rig;
    // A local provider, so setup does not also open the settings tab.
    rig.state.settings.with([](Settings& s) { s.provider = "ollama"; });
    rig.shell.scene([&](FakeShell::Scene& s) { s.taken_chords = c.taken; });
    TrayApp tray({});
    ASSERT_TRUE(tray.setup(rig.app));
    const Log log = rig.take_log();
    if (c.conflict) {
      EXPECT_EQ(log, (Log{fmt::format(R"({{"event":"shortcut-conflict","payload":"{}","to":"main"}})", c.conflict)}));
    } else {
      EXPECT_TRUE(log.empty());
    }
    auto registered = rig.shell.scene([](FakeShell::Scene& s) { return s.shortcuts.size(); });
    // Each taken chord stays unregistered: three chords minus the taken ones.
    EXPECT_EQ(registered, 3 - c.taken.size());
    // The tray is created even when some chords fail.
    EXPECT_TRUE(rig.shell.scene([](FakeShell::Scene& s) { return s.tray.has_value(); }));
  }
}

TEST(Setup, OpensTheSettingsTabOnlyForACloudProviderWithoutKey) {
  const struct {
    const char* provider;
    bool with_key;
    bool opens;
  } cases[] = {
      {"openrouter", false, true}, {"no-such-provider", false, true}, {"anthropic", true, false},
      {"ollama", false, false},    {"lmstudio", false, false},
  };
  // A cloud provider without a key opens the tab, and so does an unknown name; a stored key or a
  // local provider does not.
  for (const auto& c : cases) {
    Rig rig;
    rig.state.settings.with([&](Settings& s) { s.provider = c.provider; });
    if (c.with_key) {
      ASSERT_TRUE(rig.keys.save_key(provider_kind(c.provider), "sk-test-0123456789abcdef"));
    }
    TrayApp tray({});
    ASSERT_TRUE(tray.setup(rig.app));
    // Opening the main window logs show, unminimize and focus, then a tab event sent only to the
    // main window.
    const Log opened{R"({"window":"main","op":"show"})", R"({"window":"main","op":"unminimize"})",
                     R"({"window":"main","op":"focus"})",
                     R"({"event":"main-tab","payload":"settings","to":"main"})"};
    EXPECT_EQ(rig.take_log(), c.opens ? opened : Log{}) << c.provider;
  }
}

TEST(Tray, MenuHasTheItemsInOrder) {
  Rig rig;
  TrayApp tray({});
  ASSERT_TRUE(tray.setup(rig.app));
  const auto spec = rig.shell.scene([](FakeShell::Scene& s) { return *s.tray; });
  EXPECT_EQ(spec.id, "lumiro");
  EXPECT_EQ(spec.tooltip, "Lumiro");
  std::vector<std::string> ids;
  for (const auto& item : spec.menu) ids.push_back(item.separator() ? "-" : item.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"open", "-", "quick", "ask", "clips", "-", "pause", "resume",
                                           "settings", "-", "quit"}));
  // Index 3 counts the first separator, so this is the ask item, whose text carries its chord
  // label.
  EXPECT_EQ(spec.menu[3].text, "Ask about this window   Alt+Shift+Space");
}

TEST(Tray, PauseAndResumeWriteTheDeadline) {
  Rig rig;
  TrayApp tray({});
  const double before = now_secs();
  tray.on_menu_event(rig.app, "pause");
  const double until = settings_snapshot(rig.state).paused_until;
  // The deadline is kPauseSeconds after some moment between before and this read.
  EXPECT_GE(until, before + kPauseSeconds);
  EXPECT_LE(until, now_secs() + kPauseSeconds);
  // The deadline is also written to the settings file under APPDATA.
  EXPECT_EQ(read_settings(rig.dir / "Lumiro").paused_until, until);
  tray.on_menu_event(rig.app, "resume");
  // Resume writes 0, which means not paused.
  EXPECT_EQ(settings_snapshot(rig.state).paused_until, 0);
  EXPECT_EQ(read_settings(rig.dir / "Lumiro").paused_until, 0);
  EXPECT_TRUE(rig.take_log().empty());  // no event to any window
}

TEST(Tray, ItemsRunTheirFlowsOnTheWindowInFrontBeforeTheTray) {
  Rig rig;
  Recorder rec;
  TrayApp tray(rec.hooks());
  tray.on_menu_event(rig.app, "clips");  // the editor is in front
  EXPECT_EQ(rig.state.clips_target.snapshot(), rig.desktop.front);
  const WindowInfo editor = rig.desktop.front;
  rig.take_log();
  // Now one of Lumiro's own windows is in front when the item is chosen.
  rig.desktop.front = WindowInfo{"lumiro", "Lumiro", "Lumiro", 11, kOwnPid};
  tray.on_menu_event(rig.app, "clips");
  // With Lumiro's own window in front, the item keeps the earlier window as target and still opens
  // clips instead of hiding.
  EXPECT_EQ(rig.state.clips_target.snapshot(), editor);
  const Log log = rig.take_log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), R"({"event":"clips-open","payload":null,"to":"all"})");
}

TEST(Tray, OpenSettingsQuitAndDoubleClick) {
  const struct {
    const char* item;
    std::optional<TrayEvent> event;
    const char* tab;  // nullptr: no main-tab
  } cases[] = {
      {"open", std::nullopt, "home"},        {"settings", std::nullopt, "settings"},
      {"nonsense", std::nullopt, nullptr},   {nullptr, TrayEvent::DoubleClick, "home"},
      {nullptr, TrayEvent::Click, nullptr},  {nullptr, TrayEvent::Enter, nullptr},
  };
  // Unknown items, a single click and hovering do nothing; a double click opens the home tab like
  // the open item.
  for (const auto& c : cases) {
    Rig rig;
    TrayApp tray({});
    if (c.item) tray.on_menu_event(rig.app, c.item);
    if (c.event) tray.on_tray_icon_event(rig.app, *c.event);
    const Log log = rig.take_log();
    if (c.tab) {
      ASSERT_FALSE(log.empty());
      EXPECT_EQ(log.back(), fmt::format(R"({{"event":"main-tab","payload":"{}","to":"main"}})", c.tab));
    } else {
      EXPECT_TRUE(log.empty());
    }
  }
  Rig rig;
  TrayApp tray({});
  AppConfig config;
  ShellHandlers handlers;
  handlers.setup = [&]() -> std::expected<void, std::string> {
    tray.on_menu_event(rig.app, "quit");
    return {};
  };
  // Quitting from inside setup sets code 0, and run returns it once the queue is empty.
  EXPECT_EQ(rig.shell.run(config, std::move(handlers)), 0);
}

TEST(IsBlocked, IsACaseBlindSuffixTest) {
  const struct {
    std::vector<std::string> blocked;
    const char* exe;
    bool want;
  } cases[] = {
      {{"keepass.exe"}, "mykeepass.exe", true},  {{"pass.exe"}, "keepass.exe", true},
      {{"keepass"}, "keepass.exe", false},       {{"KEEPASS.EXE"}, "KeePass.exe", true},
      {{""}, "keepass.exe", false},              {{"keepass.exe"}, "", false},
      {{" "}, "a b", false},                     {{"ÉDIT"}, "édit", true},
  };
  // A blocked entry matches only as a suffix of the exe, so " " does not match "a b". Case is
  // ignored for non-ASCII letters too.
  for (const auto& c : cases) EXPECT_EQ(is_blocked(c.blocked, c.exe), c.want) << c.exe;
}

}  // namespace
}  // namespace lumiro
