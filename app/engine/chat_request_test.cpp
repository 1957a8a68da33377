/*
 * Pins each provider's request body byte for byte, then checks the budget, temperature and
 * empty-system edges. It also checks which Anthropic models get the fallback body key and header,
 * each provider's URL and headers, and the routes' model-list URLs and origin overrides. Bodies
 * are compared as dumped strings, so key order and number formatting are checked too.
 */
#include "app/engine/chat_request.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace engine {
namespace {

Settings on(std::string provider, std::string model = "") {
  Settings s;
  // Stores the model under the provider name before that name is moved into s.provider. Swapping
  // these two lines would key the map with a moved-from string.
  if (!model.empty()) s.models[provider] = model;
  s.provider = std::move(provider);
  return s;
}

ChatRequest sample() {
  ChatRequest r;
  r.system = "Sys";
  r.messages = {{"user", "Hi"}};
  r.temperature = 0.3;
  r.max_tokens = 400;
  return r;
}

// The budget defaults to 400, matching sample's max_tokens. The body builder reads the budget from
// this argument, not from request.max_tokens.
std::string body_of(const Settings& s, const ChatRequest& r, CallOptions o, std::uint32_t budget = 400) {
  return build_request_body(s, r, budget, o).dump();
}

// Options are listed as {stream, fast, routing}. Providers with no model set show the model each
// falls back to. Anthropic's max_tokens reads 1024 because the 400 budget is raised to the floor,
// and its messages lack the system turn.
TEST(RequestBody, EveryProviderByteExact) {
  const std::string msgs = R"([{"content":"Sys","role":"system"},{"content":"Hi","role":"user"}])";
  struct Case {
    Settings settings;
    CallOptions options;
    std::string body;
  } cases[] = {
      {on("openrouter", "m"), {true, true, true},
       R"({"max_tokens":400,"messages":)" + msgs +
           R"(,"model":"m","provider":{"data_collection":"deny","sort":"latency"},"reasoning":{"enabled":false},"stream":true,"temperature":0.3})"},
      {on("openrouter", "m"), {false, false, false},
       R"({"max_tokens":400,"messages":)" + msgs + R"(,"model":"m","stream":false,"temperature":0.3})"},
      {on("openai"), {true, true, false},
       R"({"max_completion_tokens":400,"messages":)" + msgs + R"(,"model":"gpt-5-mini","reasoning_effort":"minimal","stream":true})"},
      {on("anthropic", "claude-opus-5"), {true, true, false},
       R"({"fallbacks":"default","max_tokens":1024,"messages":[{"content":"Hi","role":"user"}],"model":"claude-opus-5","output_config":{"effort":"low"},"stream":true,"system":"Sys"})"},
      {on("anthropic", "claude-haiku-4"), {false, false, false},
       R"({"max_tokens":1024,"messages":[{"content":"Hi","role":"user"}],"model":"claude-haiku-4","stream":false,"system":"Sys"})"},
      {on("gemini"), {true, true, false},
       R"({"max_tokens":400,"messages":)" + msgs + R"(,"model":"gemini-2.5-flash","reasoning_effort":"low","stream":true,"temperature":0.3})"},
      {on("vercel"), {true, true, false},
       R"({"max_tokens":400,"messages":)" + msgs + R"(,"model":"openai/gpt-5-mini","stream":true,"temperature":0.3})"},
      {on("ollama"), {true, true, false},
       R"({"keep_alive":"30m","max_tokens":400,"messages":)" + msgs + R"(,"model":"llama3.2","stream":true,"temperature":0.3})"},
      {on("lmstudio", "qwen"), {false, true, false},
       R"({"max_tokens":400,"messages":)" + msgs + R"(,"model":"qwen","stream":false,"temperature":0.3})"},
  };
  // Streams the provider name into any failure so the failing case can be told apart.
  for (const auto& c : cases) EXPECT_EQ(body_of(c.settings, sample(), c.options), c.body) << c.settings.provider;
}

TEST(RequestBody, BudgetTemperatureAndSystemEdges) {
  // A budget above the 1024 floor passes through unchanged.
  EXPECT_EQ(build_request_body(on("anthropic"), sample(), 5000, {})["max_tokens"], 5000);
  ChatRequest r = sample();
  r.system.clear();
  // An empty system prompt still produces a leading system message with empty content.
  EXPECT_EQ(build_request_body(on("openrouter"), r, 400, {})["messages"][0].dump(),
            R"({"content":"","role":"system"})");
  EXPECT_EQ(build_request_body(on("anthropic"), r, 400, {})["system"], "");
  for (double t : {std::nan(""), std::numeric_limits<double>::infinity()}) {
    r.temperature = t;
    // A non-finite temperature becomes null for providers that send one, while OpenAI never has
    // the key.
    EXPECT_TRUE(build_request_body(on("gemini"), r, 400, {})["temperature"].is_null());
    EXPECT_FALSE(build_request_body(on("openai"), r, 400, {}).contains("temperature"));
  }
  r.temperature = 0.1;
  // The wire text for 0.1 is exactly 0.1, with no extra digits from the double.
  EXPECT_EQ(build_request_body(on("ollama"), r, 400, {})["temperature"].dump(), "0.1");
}

// Prefixes are case-sensitive: a capital C, or an older or shorter model name, gets neither the
// body key nor the header.
TEST(RequestBody, FallbackOnlyForTheNamedClaudeGenerations) {
  struct Case {
    std::string model;
    bool fallback;
  } cases[] = {{"claude-opus-5", true},      {"claude-opus-5-1-latest", true}, {"claude-sonnet-5-5", true},
               {"claude-fable-x", true},     {"Claude-opus-5", false},         {"claude-opus-4-1", false},
               {"claude-sonnet-5", false}};
  for (const auto& c : cases) {
    const Settings s = on("anthropic", c.model);
    EXPECT_EQ(build_request_body(s, sample(), 400, {}).contains("fallbacks"), c.fallback) << c.model;
    // An empty body is enough here, since only the headers are inspected.
    const auto req = build_request(real_model_link(), s, "k", nlohmann::json::object());
    bool beta = false;
    // Flags the beta header wherever it sits in the header list.
    for (const auto& [name, value] : req.headers) beta = beta || name == "anthropic-beta";
    EXPECT_EQ(beta, c.fallback) << c.model;
  }
}

TEST(Request, UrlAndHeadersPerProvider) {
  using Headers = std::vector<std::pair<std::string, std::string>>;
  const std::pair<std::string, std::string> json{"Content-Type", "application/json"};
  struct Case {
    std::string provider;
    std::string url;
    Headers headers;
  } cases[] = {
      {"openrouter", "https://openrouter.ai/api/v1/chat/completions",
       {json, {"Authorization", "Bearer KEY"}, {"X-Title", "Lumiro"}}},
      {"openai", "https://api.openai.com/v1/chat/completions", {json, {"Authorization", "Bearer KEY"}}},
      {"anthropic", "https://api.anthropic.com/v1/messages",
       {json, {"x-api-key", "KEY"}, {"anthropic-version", "2026-10-21"},
        {"anthropic-beta", "server-side-fallback-2026-07-01"}}},
      {"gemini", "https://generativelanguage.googleapis.com/v1beta/openai/chat/completions",
       {json, {"Authorization", "Bearer KEY"}}},
      {"vercel", "https://ai-gateway.vercel.sh/v1/chat/completions", {json, {"Authorization", "Bearer KEY"}}},
      {"ollama", "http://127.0.0.1:11434/v1/chat/completions", {json}},
      {"lmstudio", "http://127.0.0.1:1234/v1/chat/completions", {json}},
  };
  // Keys given as b then a come out as a then b, because the object keeps its keys sorted.
  const nlohmann::json body = {{"b", 1}, {"a", "x"}};
  for (const auto& c : cases) {
    // Local providers get an empty key, matching header lists that hold only Content-Type.
    const bool local = c.provider == "ollama" || c.provider == "lmstudio";
    const auto req = build_request(real_model_link(), on(c.provider), local ? "" : "KEY", body);
    EXPECT_EQ(req.method, "POST");
    EXPECT_EQ(req.url, c.url);
    EXPECT_EQ(req.headers, c.headers) << c.provider;
    EXPECT_EQ(req.body, R"({"a":"x","b":1})");
    // The key must show up only in the headers, never in the body text.
    EXPECT_EQ(req.body.find("KEY"), std::string::npos);
  }
}

TEST(Routes, ModelListsAndOverriddenOrigins) {
  ProviderRoutes routes;
  EXPECT_EQ(routes.models_url(ProviderKind::OpenRouter), "https://openrouter.ai/api/v1/models");
  // Anthropic's messages URL has no chat-completions suffix, so its model-list URL is the same
  // URL.
  EXPECT_EQ(routes.models_url(ProviderKind::Anthropic), "https://api.anthropic.com/v1/messages");
  EXPECT_EQ(routes.models_url(ProviderKind::LMStudio), "http://127.0.0.1:1234/v1/models");
  routes.set_origin(ProviderKind::Gemini, "http://127.0.0.1:9");
  // Only the origin is replaced; Gemini's path follows it unchanged.
  EXPECT_EQ(routes.chat_url(ProviderKind::Gemini), "http://127.0.0.1:9/v1beta/openai/chat/completions");
}

}  // namespace
}  // namespace engine
