/*
 * Tests the settings, key, pause, consent and window commands through the real dispatcher and a
 * fake shell, with APPDATA pointed at a temporary folder so every file lands there. They also
 * cover pause_deadline on its own and AppState's generation counters, its lock after a throw, and
 * a dropped page task. Each test builds a fresh fixture, so there is no state shared between
 * tests.
 */
#include "app/commands.hpp"

#include <cmath>
#include <future>

#include <gtest/gtest.h>

#include "app/fake_shell.hpp"
#include "app/folders.hpp"
#include "app/test_support.hpp"

namespace lumiro {
namespace {

using testing::read_file;
using testing::ScopedEnv;
using testing::TempDir;

// The back end of the program on the in-memory shell, in a sandbox folder.
class CommandsTest : public ::testing::Test {
 protected:
  CommandsTest() { shell.create_windows(AppConfig{}); register_all_commands(dispatcher, app); }

  // The resolve callback fulfils the promise. get() waits for it, which also covers job commands
  // that finish on the runner thread. invoke must return true, which means the command is
  // registered.
  Outcome call(std::string command, std::string_view args = "{}", std::string window = "main") {
    std::promise<Outcome> answer;
    Invocation inv{std::move(command), nlohmann::json::parse(args), std::move(window),
                   [&](Outcome o) { answer.set_value(std::move(o)); }};
    EXPECT_TRUE(dispatcher.invoke(inv));
    return answer.get_future().get();
  }
  // The folder the tests expect app_data_dir to use under the sandboxed APPDATA.
  std::filesystem::path dir() const { return sandbox.path() / "Lumiro"; }

  TempDir sandbox;
  // Members are built in declaration order, so APPDATA points at the sandbox before the key store
  // or any command reads the folder.
  ScopedEnv appdata{"APPDATA", sandbox.path().c_str()};
  FakeShell shell;
  FakeDesktop desktop;
  AppState state{default_settings()};
  Events events{shell};
  std::unique_ptr<SodiumVault> vault = SodiumVault::with_random_key();
  KeyStore keys{*vault, [] { return app_data_dir(); }};
  TaskRunner runtime{1};
  App app{shell, desktop, state, events, keys, runtime};
  Dispatcher dispatcher{runtime};
};

TEST_F(CommandsTest, SaveSettingsWritesThenSwaps) {
  // The unknown key "extra" is ignored, and fields that are not given keep their defaults, so the
  // expected record is a default record with two fields changed.
  ASSERT_EQ(call("save_settings", R"({"settings": {"provider": "openai", "redact": false, "extra": 1}})"), nullptr);
  Settings expected;
  expected.provider = "openai";
  expected.redact = false;
  EXPECT_EQ(settings_snapshot(state), expected);
  EXPECT_EQ(read_file(dir() / "settings.json"), format_settings(expected));
  EXPECT_EQ(call("get_settings"), settings_to_json(expected));

  // An empty object stores and writes the default record.
  ASSERT_EQ(call("save_settings", R"({"settings": {}})"), nullptr);
  EXPECT_EQ(settings_snapshot(state), default_settings());
  EXPECT_EQ(read_file(dir() / "settings.json"), format_settings(default_settings()));
}

TEST_F(CommandsTest, SaveSettingsWithABadValueChangesNothing) {
  ASSERT_EQ(call("save_settings", R"({"settings": {"redact": false}})"), nullptr);
  const std::string before = read_file(dir() / "settings.json");
  // The bad "redact" value fails argument decoding, so the whole call is rejected: fast_mode keeps
  // its default of true and the file does not change.
  EXPECT_FALSE(call("save_settings", R"({"settings": {"redact": "no", "fast_mode": false}})"));
  EXPECT_EQ(read_file(dir() / "settings.json"), before);
  EXPECT_FALSE(settings_snapshot(state).redact);
  EXPECT_TRUE(settings_snapshot(state).fast_mode);
}

TEST_F(CommandsTest, SaveSettingsKeepsTheLiveRecordWhenTheFileCannotBeWritten) {
  // A folder named settings.tmp makes the write fail. The live record still changes, but
  // settings.json is never created.
  std::filesystem::create_directories(dir() / "settings.tmp");
  ASSERT_EQ(call("save_settings", R"({"settings": {"redact": false}})"), nullptr);
  EXPECT_FALSE(settings_snapshot(state).redact);
  EXPECT_FALSE(std::filesystem::exists(dir() / "settings.json"));
}

TEST_F(CommandsTest, KeyCommands) {
  EXPECT_EQ(call("key_status", R"({"provider": "openai"})"), nullptr);
  // A key that fails the store's check is rejected with a message, and nothing is saved.
  EXPECT_EQ(call("set_key", R"({"provider": "openai", "key": "  abcdefghi  "})"),
            std::unexpected(std::string("That does not look like an API key.")));
  // The hint is the first four and last four characters joined by an ellipsis.
  EXPECT_EQ(call("set_key", R"({"provider": "openai", "key": "sk-proj-0123456789abcdefWXYZ"})"), "sk-p\u2026WXYZ");
  EXPECT_EQ(call("key_status", R"({"provider": "openai"})"), "sk-p\u2026WXYZ");
  // The secrets file does not hold the key as plain text.
  EXPECT_EQ(read_file(dir() / "secrets-openai.bin").find("sk-proj"), std::string::npos);
  // Unknown ids are OpenRouter's.
  EXPECT_EQ(call("set_key", R"({"provider": "Mistral", "key": "or-0123456789"})"), "\u2026");
  EXPECT_EQ(call("set_key", R"({"provider": "gemini", "key": "0123456789"})"), nullptr);
  // "nobody" maps to OpenRouter too, so it shows the hint of the key saved under "Mistral" above.
  EXPECT_EQ(call("key_status", R"({"provider": "nobody"})"), "\u2026");
  EXPECT_EQ(call("clear_key", R"({"provider": "openai"})"), nullptr);
  // A second clear of a missing key still replies null.
  EXPECT_EQ(call("clear_key", R"({"provider": "openai"})"), nullptr);
  EXPECT_EQ(call("key_status", R"({"provider": "openai"})"), nullptr);
  EXPECT_FALSE(std::filesystem::exists(dir() / "secrets-openai.bin"));
}

TEST(PauseDeadline, ClampedAndFinite) {
  const double now = 1'765'000'000.0;
  struct {
    double hours;
    double expected;
  } cases[] = {
      {1, now + 3600},
      {0.5, now + 1800},
      {0, 0},
      {-2, 0},
      {std::nan(""), 0},
      {1e308, now + kMaxPauseHours * 3600},
      {INFINITY, now + kMaxPauseHours * 3600},
      {-INFINITY, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(pause_deadline(now, c.hours), c.expected) << c.hours;
}

TEST_F(CommandsTest, PauseSurvivesARestart) {
  // The 2-second margin allows for time passing between the two clock reads.
  double before = now_secs();
  ASSERT_EQ(call("pause", R"({"hours": 1})"), nullptr);
  double until = settings_snapshot(state).paused_until;
  EXPECT_GE(until, before + 3600);
  EXPECT_LT(until, before + 3602);
  EXPECT_EQ(read_settings(dir()).paused_until, until);

  // A huge pause stays a number the next start can read.
  ASSERT_EQ(call("pause", R"({"hours": 1e308})"), nullptr);
  Settings reread = read_settings(dir());
  EXPECT_TRUE(std::isfinite(reread.paused_until));
  EXPECT_EQ(reread, settings_snapshot(state));

  ASSERT_EQ(call("pause", R"({"hours": 0})"), nullptr);
  EXPECT_EQ(settings_snapshot(state).paused_until, 0.0);
  EXPECT_EQ(read_settings(dir()).paused_until, 0.0);
}

TEST_F(CommandsTest, AskConsentIsStoredAndWritten) {
  ASSERT_EQ(call("ask_consent"), nullptr);
  // Calling it twice must leave the same stored result.
  ASSERT_EQ(call("ask_consent"), nullptr);
  EXPECT_TRUE(settings_snapshot(state).ask_consent);
  EXPECT_TRUE(read_settings(dir()).ask_consent);
}

TEST_F(CommandsTest, WindowCommands) {
  ASSERT_EQ(call("open_settings"), nullptr);
  ASSERT_EQ(call("hide_me", "{}", "clips"), nullptr);
  ASSERT_EQ(call("hide_me", "{}", "nonesuch"), nullptr);  // nothing to hide: still fine
  // open_settings shows, unminimizes and focuses the main window, then sends the tab event.
  // hide_me logs a hide for "clips" and nothing for the unknown window.
  EXPECT_EQ(shell.log(), (std::vector<std::string>{
                             R"({"window":"main","op":"show"})",
                             R"({"window":"main","op":"unminimize"})",
                             R"({"window":"main","op":"focus"})",
                             R"({"event":"main-tab","payload":"settings","to":"main"})",
                             R"({"window":"clips","op":"hide"})",
                         }));
}

TEST_F(CommandsTest, ProvidersIgnoreTheSettings) {
  // The providers list does not depend on the models chosen in the settings.
  call("save_settings", R"({"settings": {"provider": "openai", "models": {"openai": "mine"}}})");
  EXPECT_EQ(call("providers"), nlohmann::ordered_json(providers_json()));
}

TEST(AppStateTest, StartsEmptyAndCountsGenerations) {
  AppState state(default_settings());
  EXPECT_EQ(state.capture.snapshot(), std::nullopt);
  EXPECT_TRUE(std::holds_alternative<PagePending>(state.rewrite_page.snapshot()));
  // The counter starts at 0, and each next_generation returns the new value.
  EXPECT_EQ(state.rewrite_gen.load(), 0u);
  EXPECT_EQ(next_generation(state.rewrite_gen), 1u);
  next_generation(state.rewrite_gen);  // a cancel
  EXPECT_EQ(next_generation(state.rewrite_gen), 3u);
}

TEST(AppStateTest, AFailureUnderTheLockLeavesTheValueUsable) {
  AppState state(default_settings());
  // A throw inside with() keeps the change made before it, and it releases the lock, because the
  // snapshot below can still take it.
  EXPECT_THROW(state.settings.with([](Settings& s) {
    s.redact = false;
    throw std::runtime_error("midway");
  }),
               std::runtime_error);
  EXPECT_FALSE(settings_snapshot(state).redact);
}

TEST(AppStateTest, ADroppedPageTaskIsNotAwaited) {
  AppState state(default_settings());
  std::promise<std::optional<PageRecord>> slow;
  state.page_task.set(slow.get_future().share());
  auto old = state.page_task.take();  // the next capture lets it go
  ASSERT_TRUE(old);
  old.reset();
  // Completing the dropped read after its holder is gone raises nothing and leaves the slot empty.
  slow.set_value(timed_out_page("Editor"));
  EXPECT_EQ(state.page_task.snapshot(), std::nullopt);
}

}  // namespace
}  // namespace lumiro
