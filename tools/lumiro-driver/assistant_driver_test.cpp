// Whole rewrites and model commands through the driver, against the
// scripted provider on 127.0.0.1.
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/test_support.hpp"
#include "tools/fake-provider/fake_provider.hpp"
#include "tools/lumiro-driver/driver.hpp"

namespace lumiro {
namespace {

using fake::Reply;
using Json = nlohmann::json;
using namespace std::chrono_literals;

std::string chunk(std::string_view text) { return fake::chat_delta(text); }

class AssistantDriverTest : public ::testing::Test {
 protected:
  std::vector<Json> drive(const std::string& input, std::vector<std::pair<std::string, std::string>> endpoints = {}) {
    if (endpoints.empty())
      for (const char* id : {"openrouter", "openai", "anthropic", "ollama", "lmstudio"})
        endpoints.emplace_back(id, script.server().origin());
    std::istringstream in(input);
    std::ostringstream out;
    EXPECT_EQ(run_driver({.appdata = sandbox.path(), .endpoints = endpoints}, in, out), 0);
    std::vector<Json> lines;
    std::istringstream split(out.str());
    for (std::string line; std::getline(split, line);) lines.push_back(Json::parse(line));
    return lines;
  }
  static std::vector<Json> finals(const std::vector<Json>& lines, std::string_view name = "rewrite") {
    std::vector<Json> out;
    for (const auto& l : lines)
      if (l.contains("event") && l["event"] == name && l["payload"]["done"] == true) out.push_back(l["payload"]);
    return out;
  }
  static std::vector<Json> replies(const std::vector<Json>& lines) {
    std::vector<Json> out;
    for (const auto& l : lines)
      if (l.contains("reply") || l.contains("error")) out.push_back(l);
    return out;
  }

  const std::string setup =
      R"({"invoke": "save_settings", "args": {"settings": {"provider": "openai", "models": {"openai": "gpt-5-mini"}}}})" "\n"
      R"({"invoke": "set_key", "args": {"provider": "openai", "key": "sk-proj-DRIVERKEY0123456789"}})" "\n"
      R"({"capture": {"text": "Please send the the report to jo@example.com today.", "app": "Mail", "exe": "thunderbird"}})" "\n";
  const std::string rewrite = R"({"invoke": "rewrite", "args": {"mode": "professional", "pack": "none"}})" "\n"
                              R"({"wait": "rewrite"})" "\n";
  testing::TempDir sandbox;
  testing::ScopedEnv restore{"APPDATA", nullptr};
  fake::Scripted script;
};

TEST_F(AssistantDriverTest, RewriteStreamsEndsAndIsCached) {
  script.queue(Reply::events({chunk("<text>Please send the report"), chunk(" to [EMAIL_0]"), chunk(" today.</text>"),
                              "[DONE]"},
                             10ms));
  auto lines = drive(setup + rewrite + rewrite);
  auto done = finals(lines);
  ASSERT_EQ(done.size(), 2u);
  EXPECT_EQ(done[0]["gen"], 1);
  EXPECT_EQ(done[0]["text"], "Please send the report to jo@example.com today.");
  EXPECT_EQ(done[0]["diff"][1], (Json{{"kind", "removed"}, {"text", "the "}}));
  EXPECT_TRUE(done[0]["first_ms"].is_number());
  EXPECT_EQ(done[1]["gen"], 2);
  EXPECT_EQ(done[1]["text"], done[0]["text"]);
  EXPECT_EQ(done[1]["first_ms"], 0);
  EXPECT_EQ(done[1]["total_ms"], 0);
  std::size_t progress = 0;
  for (const auto& l : lines)
    if (l.contains("event") && l["payload"]["done"] == false) ++progress;
  EXPECT_GE(progress, 1u);
  EXPECT_LE(progress, 3u);
  ASSERT_EQ(script.server().received().size(), 1u);
  const auto wire = script.server().received()[0];
  EXPECT_EQ(wire.header("Authorization"), "Bearer sk-proj-DRIVERKEY0123456789");
  EXPECT_EQ(wire.body.find("jo@example.com"), std::string::npos);
  EXPECT_EQ(wire.body.find("DRIVERKEY"), std::string::npos);
}

TEST_F(AssistantDriverTest, EveryFailureEndsInItsMessage) {
  const std::string html = "<!DOCTYPE html><html><body><h1>502 Bad Gateway</h1></body></html>";
  struct Case {
    Reply reply;
    std::string error;  // exact, or the start of the client's own description
    bool exact = true;
  } cases[] = {
      {Reply::whole(401, R"({"error":{"message":"Incorrect API key provided."}})"),
       "The service returned 401. Incorrect API key provided."},
      {Reply::whole(429, R"({"error":{"message":"Rate limit reached."}})"), "The service returned 429. Rate limit reached."},
      {Reply::whole(500, html, "text/html"), "The service returned 500. " + html},
      {Reply::refuse(), "Network error: ", false},
      {Reply::stream().chunk("data: " + chunk("Half a") + "\n\n").cut(), "", false},
  };
  for (auto& c : cases) {
    fake::Scripted failing;
    failing.queue(std::move(c.reply));
    auto lines = drive(setup + rewrite, {{"openai", failing.server().origin()}});
    auto done = finals(lines);
    ASSERT_EQ(done.size(), 1u) << c.error;
    ASSERT_TRUE(done[0]["error"].is_string()) << c.error;
    const std::string error = done[0]["error"];
    if (c.exact)
      EXPECT_EQ(error, c.error);
    else
      EXPECT_TRUE(error.starts_with(c.error) && !error.empty()) << error;
  }

  // Three empty streams with a length stop, then an empty whole answer.
  fake::Scripted empty;
  for (int i = 0; i < 3; ++i) empty.queue(Reply::events({R"({"choices":[{"delta":{},"finish_reason":"length"}]})", "[DONE]"}));
  empty.queue(Reply::whole(200, R"({"choices":[{"message":{"content":""}}]})"));
  auto done = finals(drive(setup + rewrite, {{"openai", empty.server().origin()}}));
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0]["error"],
            "The model returned no text. It hit its length limit. Pick a different model in Settings, or turn off "
            "Fast mode.");
}

TEST_F(AssistantDriverTest, CancelSilencesTheRunningRewrite) {
  script.queue(Reply::stream().chunk("data: " + chunk("Slow") + "\n\n").pause(600ms).chunk("data: " + chunk(" answer") + "\n\n").end());
  script.queue(Reply::events({chunk("Second."), "[DONE]"}));
  auto lines = drive(setup + R"({"invoke": "rewrite", "args": {"mode": "professional", "pack": "none"}})" "\n"
                             R"({"wait": "rewrite", "any": true})" "\n"
                             R"({"invoke": "cancel"})" "\n"
                             R"({"invoke": "rewrite", "args": {"mode": "fix", "pack": "none"}})" "\n"
                             R"({"wait": "rewrite"})" "\n"
                             R"({"wait": "rewrite", "timeout_ms": 800})" "\n");
  auto done = finals(lines);
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0]["gen"], 3);
  EXPECT_EQ(done[0]["text"], "Second.");
  EXPECT_EQ(lines.back(), (Json{{"error", "timed out waiting for rewrite"}}));
}

TEST_F(AssistantDriverTest, ModelCommandsAndHints) {
  script.queue(Reply::whole(200, R"({"choices":[{"message":{"content":"OK"}}]})"));
  script.queue(Reply::whole(200, R"({"choices":[{"message":{"content":"\u2022 Fixed the doubled word"}}]})"));
  script.queue(Reply::whole(200, R"({"data":[{"id":"llama3.2:latest"},{"id":"nomic-embed-text"}]})"));
  script.queue(Reply::whole(200, R"({"object":"list","data":[{"id":"qwen2.5-7b-instruct"}]})"));
  auto lines = drive(setup + R"({"invoke": "test_key"})" "\n"
                             R"({"invoke": "explain", "args": {"original": "the the", "improved": "the"}})" "\n"
                             R"({"invoke": "local_models", "args": {"provider": "ollama"}})" "\n"
                             R"({"invoke": "local_models", "args": {"provider": "lmstudio"}})" "\n");
  auto got = replies(lines);
  ASSERT_EQ(got.size(), 6u);
  EXPECT_TRUE(got[2]["reply"].get<std::string>().starts_with("gpt-5-mini replied \"OK\" in ")) << got[2];
  EXPECT_EQ(got[3]["reply"], "\u2022 Fixed the doubled word");
  EXPECT_EQ(got[4]["reply"], Json::parse(R"(["llama3.2:latest"])"));
  EXPECT_EQ(got[5]["reply"], Json::parse(R"(["qwen2.5-7b-instruct"])"));
  auto received = script.server().received();
  EXPECT_EQ(received[2].request_line, "GET /v1/models HTTP/1.1");

  auto down = replies(drive(setup + R"({"invoke": "test_key"})" "\n"
                                    R"({"invoke": "local_models", "args": {"provider": "lmstudio"}})" "\n",
                            {{"openai", "http://127.0.0.1:1"}, {"lmstudio", "http://127.0.0.1:1"}}));
  ASSERT_EQ(down.size(), 4u);
  EXPECT_EQ(down[2]["error"], "Could not reach OpenAI. Check your internet connection.");
  EXPECT_EQ(down[3]["error"],
            "Could not reach LM Studio on this PC. Open it, go to the Developer tab and switch on Start Server (port 1234).");
}

TEST(DriverArgs, Endpoints) {
  auto parse = [](std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return parse_driver_args(static_cast<int>(argv.size()), argv.data());
  };
  auto ok = parse({"d", "--endpoint", "ollama=http://127.0.0.1:9/", "--endpoint", "openai=https://proxy.test"});
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->endpoints, (std::vector<std::pair<std::string, std::string>>{{"ollama", "http://127.0.0.1:9"},
                                                                             {"openai", "https://proxy.test"}}));
  for (auto bad : {"Ollama=http://x", "ollama", "ollama=ftp://x", "ollama=x"}) EXPECT_FALSE(parse({"d", "--endpoint", bad})) << bad;
}

}  // namespace
}  // namespace lumiro

namespace lumiro {
namespace {

// Without --endpoint the local providers are asked on their own ports.
TEST_F(AssistantDriverTest, LocalModelListsOnTheirRealPorts) {
  auto list = [](std::string body) { return [body](const fake::Received&) { return Reply::whole(200, body); }; };
  fake::Server ollama(list(R"({"data":[{"id":"llama3.2"}]})"), 11434);
  fake::Server lmstudio(list(R"({"data":[{"id":"text-embedding-nomic"},{"id":"gemma-3-4b"}]})"), 1234);
  if (!ollama.listening() || !lmstudio.listening()) GTEST_SKIP() << "port 11434 or 1234 is taken on this machine";
  auto got = replies(drive(R"({"invoke": "local_models", "args": {"provider": "ollama"}})" "\n"
                           R"({"invoke": "local_models", "args": {"provider": "lmstudio"}})" "\n",
                           {{"openai", "http://127.0.0.1:1"}}));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0]["reply"], Json::parse(R"(["llama3.2"])"));
  EXPECT_EQ(got[1]["reply"], Json::parse(R"(["gemma-3-4b"])"));
}

TEST_F(AssistantDriverTest, ReplaceAndAskReachTheDesktop) {
  auto lines = drive(
      R"({"capture": {"text": "teh text", "app": "Mail", "exe": "thunderbird", "hwnd": 7, "had_selection": false}})" "\n"
      R"({"invoke": "replace", "args": {"text": "the text"}})" "\n"
      R"({"wait": "never", "timeout_ms": 1500})" "\n"
      R"({"page": 9, "title": "Notes", "pid": 30, "text": "Minutes of the meeting."})" "\n"
      R"({"ask_target": {"app": "Notes", "exe": "notes", "title": "Notes", "hwnd": 9, "pid": 30}})" "\n"
      R"({"invoke": "ask_consent"})" "\n"
      R"({"invoke": "ask_read"})" "\n");
  bool pasted = false;
  for (const Json& line : lines)
    if (line.contains("paste")) {
      pasted = true;
      EXPECT_EQ(line["paste"], "the text");
      EXPECT_EQ(line["hwnd"], 7);
      EXPECT_EQ(line["selectAll"], true);  // a whole-field capture is replaced whole
    }
  EXPECT_TRUE(pasted);
  const Json read = replies(lines).back();
  ASSERT_TRUE(read.contains("reply")) << read.dump();
  EXPECT_EQ(read["reply"]["title"], "Notes");
  EXPECT_EQ(read["reply"]["words"], 4) << "the four words of the window's document";
}

}  // namespace
}  // namespace lumiro
