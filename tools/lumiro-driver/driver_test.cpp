#include "tools/lumiro-driver/driver.hpp"

#include <sstream>

#include <gtest/gtest.h>

#include "app/settings.hpp"
#include "app/test_support.hpp"

namespace lumiro {
namespace {

using testing::read_file;
using testing::ScopedEnv;
using testing::TempDir;
using testing::write_file;

class DriverTest : public ::testing::Test {
 protected:
  std::vector<std::string> drive(std::string_view input) {
    std::istringstream in{std::string(input)};
    std::ostringstream out;
    EXPECT_EQ(run_driver({.appdata = sandbox.path()}, in, out), 0);
    std::vector<std::string> lines;
    std::istringstream split(out.str());
    for (std::string line; std::getline(split, line);) lines.push_back(line);
    return lines;
  }
  std::filesystem::path dir() const { return sandbox.path() / "Lumiro"; }

  TempDir sandbox;
  ScopedEnv restore{"APPDATA", nullptr};
};

TEST_F(DriverTest, SettingsKeyAndWindowCommands) {
  auto lines = drive(R"({"invoke": "save_settings", "args": {"settings": {"provider": "openai", "blocked": []}}}
{"invoke": "set_key", "args": {"provider": "openai", "key": " sk-proj-0123456789abcdefghijWXYZ "}}
{"invoke": "key_status", "args": {"provider": "openai"}}
{"invoke": "open_settings"}
{"invoke": "hide_me", "window": "ask"}
{"invoke": "clear_key", "args": {"provider": "openai"}}
{"invoke": "key_status", "args": {"provider": "openai"}}
)");
  EXPECT_EQ(lines, (std::vector<std::string>{
                       R"({"reply":null})",
                       "{\"reply\":\"sk-p\u2026WXYZ\"}",
                       "{\"reply\":\"sk-p\u2026WXYZ\"}",
                       R"({"window":"main","op":"show"})",
                       R"({"window":"main","op":"unminimize"})",
                       R"({"window":"main","op":"focus"})",
                       R"({"event":"main-tab","payload":"settings","to":"main"})",
                       R"({"reply":null})",
                       R"({"window":"ask","op":"hide"})",
                       R"({"reply":null})",
                       R"({"reply":null})",
                       R"({"reply":null})",
                   }));
  Settings saved;
  saved.provider = "openai";
  saved.blocked = {};
  EXPECT_EQ(read_file(dir() / "settings.json"), format_settings(saved));
  EXPECT_FALSE(std::filesystem::exists(dir() / "secrets-openai.bin"));
}

TEST_F(DriverTest, KeyTextNeverOnDiskAndKeptAcrossStarts) {
  const std::string key = "sk-ant-api03-SECRETSECRETSECRET-0000";
  drive(R"({"invoke": "set_key", "args": {"provider": "anthropic", "key": ")" + key + R"("}})" "\n");
  std::string bytes = read_file(dir() / "secrets-anthropic.bin");
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.find(key), std::string::npos);
  EXPECT_EQ(bytes.find("SECRET"), std::string::npos);
  EXPECT_EQ(drive(R"({"invoke": "key_status", "args": {"provider": "anthropic"}})"),
            std::vector<std::string>{"{\"reply\":\"sk-a\u20260000\"}"});
}

TEST_F(DriverTest, StartUpReadsTheFileAndNeverWritesIt) {
  std::filesystem::create_directories(dir());
  write_file(dir() / "settings.json", R"({"redact": false, "default_pack": "none"})");
  auto lines = drive(R"({"invoke": "get_settings"})");
  ASSERT_EQ(lines.size(), 1u);
  auto reply = nlohmann::json::parse(lines[0])["reply"];
  EXPECT_EQ(reply["redact"], false);
  EXPECT_EQ(reply["default_pack"], "none");
  EXPECT_TRUE(lines[0].starts_with(R"({"reply":{"provider":"openrouter","models":{},)"));

  write_file(dir() / "settings.json", R"({"redact": false, "clip_retention_days": -1})");
  auto defaults = drive(R"({"invoke": "get_settings"})");
  EXPECT_EQ(nlohmann::json::parse(defaults[0])["reply"]["redact"], true);
  EXPECT_EQ(read_file(dir() / "settings.json"), R"({"redact": false, "clip_retention_days": -1})");
}

TEST_F(DriverTest, PauseAndProviders) {
  auto lines = drive(R"({"invoke": "pause", "args": {"hours": 1.0}}
{"invoke": "providers"}
{"invoke": "pause", "args": {"hours": -2}}
{"invoke": "get_settings"}
)");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], R"({"reply":null})");
  EXPECT_TRUE(lines[1].starts_with(R"({"reply":[{"id":"openrouter","local":false,)"));
  EXPECT_NE(lines[3].find(R"("paused_until":0.0})"), std::string::npos);
  EXPECT_TRUE(read_file(dir() / "settings.json").ends_with("\"paused_until\": 0.0\n}"));
}

TEST_F(DriverTest, ErrorsAreLines) {
  auto lines = drive(R"({"invoke": "Get_settings"}
{"invoke": "clips_list", "args": {"q": "", "group": "all"}}
{"invoke": "set_key", "args": {"provider": "openai"}}
{"invoke": "set_key", "args": {"provider": "openai", "key": "short"}}
{"invoke": "pause", "args": {"hours": "1"}}
not json

[1, 2]
{"shortcut": "Alt+Space"}
)");
  EXPECT_EQ(lines, (std::vector<std::string>{
                       R"({"error":"unknown command `Get_settings`"})",
                       R"({"reply":[]})",
                       R"({"error":"invalid args `key` for command `set_key`: missing required key"})",
                       R"({"error":"That does not look like an API key."})",
                       R"({"error":"invalid args `hours` for command `pause`: expected a number, got a string"})",
                       R"({"error":"not a JSON object"})",
                       R"({"error":"not a JSON object"})",
                       R"({"error":"unknown line"})",
                   }));
}

TEST(DriverArgs, AppdataAndUsage) {
  const char* good[] = {"lumiro-driver", "--appdata", "/tmp/x"};
  auto options = parse_driver_args(3, const_cast<char**>(good));
  ASSERT_TRUE(options);
  EXPECT_EQ(options->appdata, std::filesystem::path("/tmp/x"));
  const char* bad[] = {"lumiro-driver", "--appdata"};
  EXPECT_FALSE(parse_driver_args(2, const_cast<char**>(bad)));
}

}  // namespace
}  // namespace lumiro

namespace lumiro {
namespace {

// Window moves are the shell's business: left out here.
class DriverDesktopTest : public DriverTest {
 protected:
  std::vector<std::string> drive(std::string_view input) {
    std::vector<std::string> lines = DriverTest::drive(input);
    std::erase_if(lines, [](const std::string& line) { return line.find("\"op\":") != std::string::npos; });
    return lines;
  }
};

constexpr std::string_view kEditor =
    R"({"window": {"exe": "gedit", "app": "Gedit", "hwnd": 42, "pid": 7}, "text": "hello brave world", "selection": [6, 11]}
{"front": {"exe": "gedit", "app": "Gedit", "hwnd": 42, "pid": 7}}
)";

TEST_F(DriverDesktopTest, CaptureThroughAccessibilityOrTheCopy) {
  const struct {
    const char* name;
    std::string lines;
    std::string event;
  } cases[] = {
      {"selection", R"({"focused": {"pid": 7, "selections": ["brave"]}})",
       R"({"event":"panel-open","payload":{"app":"Gedit","hadSelection":true,"mode":"professional","pack":"vantorix","words":1},"to":"all"})"},
      {"whole field", R"({"focused": {"pid": 7, "value": "hello brave world"}})",
       R"({"event":"panel-open","payload":{"app":"Gedit","hadSelection":false,"mode":"professional","pack":"vantorix","words":3},"to":"all"})"},
      {"copy", R"({"clipboard": true})",
       R"({"event":"panel-open","payload":{"app":"Gedit","hadSelection":true,"mode":"professional","pack":"vantorix","words":1},"to":"all"})"},
      {"password", R"({"focused": {"pid": 7, "password": null, "value": "hunter2"}})",
       R"({"event":"panel-open","payload":{"error":"This is a password field. Lumiro never reads those."},"to":"all"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto lines = drive(std::string(kEditor) + c.lines + "\n{\"capture_selection\": true}\n");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], c.event);
    EXPECT_EQ(lines.back(), R"({"ok":"capture_selection"})");
  }
}

TEST_F(DriverDesktopTest, FieldsAndPagesOfOtherApplications) {
  const auto lines = drive(std::string(kEditor) + R"({"field": 42}
{"page": 42, "title": "notes.txt", "pid": 7, "text": "page text"}
{"hang": true}
{"hang": false}
)");
  EXPECT_EQ(lines, (std::vector<std::string>{R"({"ok":"window"})", R"({"ok":"front"})",
                                             R"({"field":"hello brave world"})", R"({"ok":"page"})",
                                             R"({"ok":"hang"})", R"({"ok":"hang"})"}));
}

}  // namespace
}  // namespace lumiro
