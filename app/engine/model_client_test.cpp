/*
 * Drives the model client against a scripted local server that replays queued replies and records
 * each request it receives. The fixture points every provider's origin at that one server and
 * streams through chat_stream, collecting both the pieces and their joined text. Tests check the
 * exact request lines, headers and bodies on the wire, how the stream is parsed, every user-facing
 * error message, the retries and the fall-back with their token budgets, model listing, the
 * warm-up's connection reuse and the dropping of stale calls. Requests are matched to replies in
 * queue order, so each test queues exactly as many replies as it expects to send requests.
 */
#include "app/engine/model_client.hpp"


#include <gtest/gtest.h>

#include "tools/fake-provider/fake_provider.hpp"

namespace engine {
namespace {

using namespace std::chrono_literals;
using fake::Reply;

// A key the tests search for, to prove it appears only in its own auth header and never in a body
// or in any other header.
constexpr std::string_view kKey = "sk-test-SECRET0123456789";

// The scripted server with the request bodies parsed.
class Provider : public fake::Scripted {
 public:
  // Each body is parsed without throwing, so a non-JSON body becomes a discarded value and the
  // indexes stay aligned with received().
  std::vector<nlohmann::json> bodies() {
    std::vector<nlohmann::json> out;
    for (const auto& r : server().received()) out.push_back(nlohmann::json::parse(r.body, nullptr, false));
    return out;
  }
};

class ModelClientTest : public ::testing::Test {
 protected:
  // Short limits, 1 s to connect and 1.5 s for the whole request, make the 5 s pauses below run
  // into the time-out. provider and http are declared before link, so both already exist when link
  // and the constructor body use them.
  ModelClientTest() : http({.connect = 1000ms, .whole = 1500ms}), link{http, {}} {
    for (const auto& p : lumiro::kProviders) link.routes.set_origin(p.kind, provider.server().origin());
  }
  // Settings with no model chosen, so the provider's defaults apply.
  Settings on(std::string id, bool fast = false) {
    Settings s;
    s.provider = std::move(id);
    s.fast_mode = fast;
    return s;
  }
  // Always current; each piece is recorded in pieces and the joined text is returned.
  std::expected<std::string, std::string> stream(const Settings& s, ChatRequest r = request()) {
    std::string out;
    pieces.clear();
    auto result = chat_stream(link, keys, s, r, [] { return true; }, [&](std::string_view p) {
      pieces.emplace_back(p);
      out += p;
    });
    if (!result) return std::unexpected(result.error());
    return out;
  }
  // The last field is the token budget, which the wire tests expect to see as 400 in the request
  // body.
  static ChatRequest request() { return ChatRequest{"Sys", {{"user", "Hi"}}, 0.3, 400}; }
  static std::string chunk(std::string_view text) { return fake::chat_delta(text); }

  Provider provider;
  HttpClient http;
  ModelLink link;
  // Local providers get an empty key and every other provider gets the test key.
  KeyLookup keys = [](std::string_view id) -> std::expected<std::string, std::string> {
    if (lumiro::provider_info(lumiro::provider_kind(id)).local) return std::string();
    return std::string(kKey);
  };
  std::vector<std::string> pieces;
};

// The chunks split events across network pieces: the "Hel" event only ends in the next chunk. The
// keep-alive comment and the event line are skipped, and data after "data:[DONE]" is ignored. The
// body is expected to match a build with stream on, fast off and routing on.
TEST_F(ModelClientTest, ChatCompletionsStreamOnTheWire) {
  provider.queue(Reply::stream()
                     .chunk(": keep-alive\n\nevent: message\n")
                     .chunk("data: " + chunk("Hel"))
                     .chunk("\n\ndata: " + chunk("lo") + "\n\n")
                     .chunk("data:[DONE]\n\ndata: " + chunk(" ignored") + "\n\n")
                     .end());
  EXPECT_EQ(stream(on("openrouter")), "Hello");
  EXPECT_EQ(pieces, (std::vector<std::string>{"Hel", "lo"}));
  auto got = provider.server().received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].request_line, "POST /api/v1/chat/completions HTTP/1.1");
  EXPECT_EQ(got[0].header("User-Agent"), "Lumiro");
  EXPECT_EQ(got[0].header("Content-Type"), "application/json");
  EXPECT_EQ(got[0].header("Authorization"), "Bearer " + std::string(kKey));
  EXPECT_EQ(got[0].header("X-Title"), "Lumiro");
  EXPECT_EQ(got[0].header("Expect"), std::nullopt);
  EXPECT_EQ(got[0].body, build_request_body(on("openrouter"), request(), 400, {true, false, true}).dump());
  for (const auto& [name, value] : got[0].headers)
    if (name != "Authorization") {
      EXPECT_EQ(value.find(kKey), std::string::npos) << name;
    }
  EXPECT_EQ(got[0].body.find(kKey), std::string::npos);
}

// The body ends without "[DONE]", the thinking delta adds nothing and the key travels in
// x-api-key, not Authorization.
TEST_F(ModelClientTest, AnthropicStreamEndsWithTheBody) {
  auto ev = [](std::string_view name, std::string data) { return "event: " + std::string(name) + "\ndata: " + data + "\n\n"; };
  provider.queue(Reply::stream()
                     .chunk(ev("message_start", R"({"type":"message_start"})"))
                     .chunk(ev("content_block_delta", R"({"type":"content_block_delta","delta":{"type":"thinking_delta","thinking":"hmm"}})"))
                     .chunk(ev("content_block_delta", R"({"type":"content_block_delta","delta":{"type":"text_delta","text":"Bonjour"}})"))
                     .chunk(ev("message_stop", R"({"type":"message_stop"})"))
                     .end());
  EXPECT_EQ(stream(on("anthropic")), "Bonjour");
  auto got = provider.server().received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].request_line, "POST /v1/messages HTTP/1.1");
  EXPECT_EQ(got[0].header("x-api-key"), std::string(kKey));
  EXPECT_EQ(got[0].header("Authorization"), std::nullopt);
}

// The final event has no line feed and is read only by finish().
TEST_F(ModelClientTest, LastEventWithoutLineFeedStillCounts) {
  provider.queue(Reply::stream().chunk("data: " + chunk("One") + "\n\ndata: " + chunk(" two")).end());
  EXPECT_EQ(stream(on("openai")), "One two");
}

// "<thi" is held back until the tag closes; the closed tag and its content "plan" never reach the
// callback.
TEST(StreamReader, ReasoningTagsAreHeldBackAndRemoved) {
  std::vector<std::string> got;
  StreamReader reader(ProviderKind::OpenAI, [&](std::string_view p) { got.emplace_back(p); });
  auto data = [](std::string_view t) {
    return "data: " + fake::chat_delta(t) + "\n";
  };
  reader.feed(data("<thi"));
  EXPECT_TRUE(got.empty());
  reader.feed(data("nk>plan</think>Hel"));
  reader.feed(data("lo"));
  reader.finish();
  std::string joined;
  for (const auto& p : got) joined += p;
  EXPECT_EQ(joined, "Hello");
  EXPECT_TRUE(reader.got_text());
}

// A JSON error body gives its message, an HTML body its first 300 characters, and an empty body a
// trailing space. An error event inside a 200 stream gives its message alone, and a refused local
// server gives the hint.
TEST_F(ModelClientTest, RefusalsAndBrokenConnections) {
  const std::string html = "<html><body>" + std::string(400, 'x') + "</body></html>";
  struct Case {
    std::string provider;
    Reply reply;
    std::string message;
  } cases[] = {
      {"openai", Reply::whole(401, R"({"error":{"message":"Invalid API key"}})"), "The service returned 401. Invalid API key"},
      {"openai", Reply::whole(429, R"({"error":{"message":"Slow down"}})"), "The service returned 429. Slow down"},
      {"gemini", Reply::whole(500, html, "text/html"), "The service returned 500. " + html.substr(0, 300)},
      {"vercel", Reply::whole(500, ""), "The service returned 500. "},
      {"openai", Reply::events({R"({"error":{"message":"Overloaded, try later"}})"}), "Overloaded, try later"},
      {"ollama", Reply::refuse(), connection_hint(ProviderKind::Ollama)},
  };
  for (auto& c : cases) {
    provider.queue(std::move(c.reply));
    EXPECT_EQ(stream(on(c.provider)), std::unexpected(c.message)) << c.message;
  }
  // For a cloud provider the test expects the "Network error: " prefix, so the client reports this
  // refusal as something other than a connect failure.
  provider.queue(Reply::refuse());
  auto reset = stream(on("openai"));
  ASSERT_FALSE(reset);
  EXPECT_TRUE(reset.error().starts_with("Network error: ")) << reset.error();
}

// The pause outlasts the 1.5 s limit after a 200, so the error is the client's own text without
// the network prefix, and "Hi" has already been delivered.
TEST_F(ModelClientTest, StallAndCutStreamEndWithTheClientsDescription) {
  provider.queue(Reply::stream().chunk("data: " + chunk("Hi") + "\n\n").pause(5s).end());
  auto stalled = stream(on("openai"));
  ASSERT_FALSE(stalled);
  EXPECT_FALSE(stalled.error().empty());
  EXPECT_FALSE(stalled.error().starts_with("Network error"));
  EXPECT_EQ(pieces, std::vector<std::string>{"Hi"});

  // A connection cut in the middle of the body also fails, even though a data event arrived first.
  provider.queue(Reply::stream().chunk("data: " + chunk("Half") + "\n\n").cut());
  auto cut = stream(on("openai"));
  ASSERT_FALSE(cut);
  EXPECT_FALSE(cut.error().empty());
}

// Port 1 refuses the connection, which gives the hint naming the provider. The LM Studio model is
// set so that no model list is fetched and chat goes straight to the unreachable port.
TEST_F(ModelClientTest, UnreachableProvidersGetTheirHints) {
  link.routes.set_origin(ProviderKind::Gemini, "http://127.0.0.1:1");
  EXPECT_EQ(stream(on("gemini")), std::unexpected(std::string(
                                      "Could not reach Google Gemini. Check your internet connection.")));
  link.routes.set_origin(ProviderKind::LMStudio, "http://127.0.0.1:1");
  Settings lm = on("lmstudio");
  lm.models["lmstudio"] = "qwen";
  EXPECT_EQ(chat(link, keys, lm, request(), 16), std::unexpected(connection_hint(ProviderKind::LMStudio)));
}

// Only two requests are made: the first carries routing, and the resend without it gets the same
// 404 and is not retried again.
TEST_F(ModelClientTest, RoutingRefusalIsRetriedUncountedOnce) {
  provider.queue(Reply::whole(404, R"({"error":{"message":"No endpoints found"}})"));
  provider.queue(Reply::whole(404, R"({"error":{"message":"No endpoints found"}})"));
  EXPECT_EQ(stream(on("openrouter")), std::unexpected(std::string("The service returned 404. No endpoints found")));
  auto bodies = provider.bodies();
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_TRUE(bodies[0].contains("provider"));
  EXPECT_FALSE(bodies[1].contains("provider"));
}

// Fast mode sends reasoning_effort; after the 400, the repeat leaves it out and succeeds.
TEST_F(ModelClientTest, BadRequestInFastModeIsRepeatedWithoutIt) {
  provider.queue(Reply::whole(400, R"({"error":{"message":"reasoning_effort unsupported"}})"));
  provider.queue(Reply::events({chunk("Fine"), "[DONE]"}));
  EXPECT_EQ(stream(on("openai", true)), "Fine");
  auto bodies = provider.bodies();
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_EQ(bodies[0]["reasoning_effort"], "minimal");
  EXPECT_FALSE(bodies[1].contains("reasoning_effort"));
}

// Each case makes three empty streamed attempts and then a blank whole reply. The budgets run
// 1500, 4500, 13500 and then the fixed 4096 without streaming. Fast mode is gone from the second
// attempt on, and the closing message names why.
TEST_F(ModelClientTest, EmptyRepliesAreRetriedThenFallBackThenNamed) {
  const std::string length_stop = R"({"choices":[{"delta":{},"finish_reason":"length"}]})";
  const std::string thinking = R"({"choices":[{"delta":{"reasoning":"let me think"}}]})";
  const std::string empty_whole = R"({"choices":[{"message":{"content":"  "}}]})";
  struct Case {
    std::vector<std::string> events;
    std::string reason;
  } cases[] = {{{length_stop, "[DONE]"}, "It hit its length limit."},
               {{thinking, length_stop, "[DONE]"}, "It spent its whole limit thinking before it wrote anything."},
               {{R"({"choices":[{"delta":{"content":""}}]})", "[DONE]"}, "It sent an empty reply."}};
  for (const auto& c : cases) {
    // A fresh server for each case, so its bodies count from zero.
    Provider fresh;
    link.routes.set_origin(ProviderKind::OpenAI, fresh.server().origin());
    for (int i = 0; i < 3; ++i) fresh.queue(Reply::events(c.events));
    fresh.queue(Reply::whole(200, empty_whole));
    ChatRequest r = request();
    r.max_tokens = 1500;
    EXPECT_EQ(stream(on("openai", true), r),
              std::unexpected("The model returned no text. " + c.reason +
                              " Pick a different model in Settings, or turn off Fast mode."));
    auto bodies = fresh.bodies();
    ASSERT_EQ(bodies.size(), 4u);
    EXPECT_EQ(bodies[0]["max_completion_tokens"], 1500);
    EXPECT_EQ(bodies[0]["reasoning_effort"], "minimal");
    EXPECT_EQ(bodies[1]["max_completion_tokens"], 4500);
    EXPECT_FALSE(bodies[1].contains("reasoning_effort"));
    EXPECT_EQ(bodies[2]["max_completion_tokens"], 13500);
    EXPECT_EQ(bodies[3]["max_completion_tokens"], 4096);
    EXPECT_EQ(bodies[3]["stream"], false);
  }
}

// Three replies of "[DONE]" alone carry no text. The fall-back's reasoning and outer spaces are
// removed, and the answer arrives as one piece.
TEST_F(ModelClientTest, FallbackAnswerArrivesAsOnePiece) {
  for (int i = 0; i < 3; ++i) provider.queue(Reply::events({"[DONE]"}));
  provider.queue(Reply::whole(200, R"({"choices":[{"message":{"content":" <think>x</think>At last "}}]})"));
  EXPECT_EQ(stream(on("vercel")), "At last");
}

// The image part lacking text is skipped, spaces are trimmed, a reply that is only reasoning gives
// the no-text error, and a 401 gives the service error.
TEST_F(ModelClientTest, WholeAnswers) {
  struct Case {
    std::string provider;
    Reply reply;
    std::expected<std::string, std::string> answer;
  } cases[] = {
      {"anthropic", Reply::whole(200, R"({"content":[{"type":"text","text":"O"},{"type":"image"},{"text":"K"}]})"), "OK"},
      {"openai", Reply::whole(200, R"({"choices":[{"message":{"content":" OK. "}}]})"), "OK."},
      {"openai", Reply::whole(200, R"({"choices":[{"message":{"content":"<think>only</think>"}}]})"),
       std::unexpected(no_text_error())},
      {"openai", Reply::whole(401, R"({"error":{"message":"bad key"}})"),
       std::unexpected(std::string("The service returned 401. bad key"))},
  };
  for (auto& c : cases) {
    provider.queue(std::move(c.reply));
    EXPECT_EQ(chat(link, keys, on(c.provider), request(), 16), c.answer) << c.provider;
  }
  // A 200 body that is not JSON reports the parser's message, and the whole-reply request says
  // stream false.
  provider.queue(Reply::whole(200, "<html>not json</html>"));
  auto broken = chat(link, keys, on("openai"), request(), 16);
  ASSERT_FALSE(broken);
  EXPECT_NE(broken.error().find("parse"), std::string::npos);
  EXPECT_EQ(provider.bodies().back()["stream"], false);
}

// A key lookup that fails ends the call before anything reaches the server.
TEST_F(ModelClientTest, MissingKeySendsNothing) {
  KeyLookup none = [](std::string_view) -> std::expected<std::string, std::string> {
    return std::unexpected(std::string("No OpenAI key yet. Open Lumiro \u203a Settings and paste your key."));
  };
  EXPECT_FALSE(chat(link, none, on("openai"), request(), 16));
  EXPECT_TRUE(provider.server().received().empty());
}

// The embedding model and the entry without an id are dropped, the duplicate stays, and the list
// request carries no Authorization.
TEST_F(ModelClientTest, ModelListsAndTheLocalModel) {
  provider.queue(Reply::whole(200, R"({"data":[{"id":"text-embed-small"},{"id":"qwen3"},{"x":1},{"id":"qwen3"}]})"));
  EXPECT_EQ(list_models(link, ProviderKind::LMStudio), (std::vector<std::string>{"qwen3", "qwen3"}));
  auto got = provider.server().received();
  EXPECT_EQ(got.back().request_line, "GET /v1/models HTTP/1.1");
  EXPECT_EQ(got.back().header("Authorization"), std::nullopt);

  // A 500 with a JSON error body lists nothing without an error, while a plain-text body gives the
  // hint.
  provider.queue(Reply::whole(500, R"({"error":{"message":"down"}})"));
  EXPECT_EQ(list_models(link, ProviderKind::Ollama), std::vector<std::string>{});
  provider.queue(Reply::whole(200, "nope", "text/plain"));
  EXPECT_EQ(list_models(link, ProviderKind::Ollama), std::unexpected(connection_hint(ProviderKind::Ollama)));

  // A list with only embedding models leaves LM Studio without a model; in the next exchange the
  // first other model, "gemma", is used for the chat.
  provider.queue(Reply::whole(200, R"({"data":[{"id":"nomic-embed"}]})"));
  EXPECT_EQ(resolve_local_model(link, on("lmstudio")),
            std::unexpected(std::string("LM Studio has no model yet. Download one in LM Studio first.")));
  provider.queue(Reply::whole(200, R"({"data":[{"id":"nomic-embed"},{"id":"gemma"}]})"));
  provider.queue(Reply::events({chunk("ok"), "[DONE]"}));
  EXPECT_EQ(stream(on("lmstudio")), "ok");
  EXPECT_EQ(provider.bodies().back()["model"], "gemma");
}

// Every request gets a 405. The local provider sends nothing, and the two cloud warm-ups are HEAD
// requests without a key on a single pooled connection.
TEST_F(ModelClientTest, WarmUpIsOneKeylessHeadAndReusesItsConnection) {
  provider.server().set_handler([](const fake::Received&) { return Reply::whole(405, ""); });
  warm_up(link, on("ollama"));
  EXPECT_TRUE(provider.server().received().empty());
  warm_up(link, on("openai"));
  warm_up(link, on("openai"));
  auto got = provider.server().received();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].request_line, "HEAD /v1/chat/completions HTTP/1.1");
  EXPECT_EQ(got[0].header("Authorization"), std::nullopt);
  EXPECT_EQ(provider.server().connections(), 1);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// What each provider's streamed request looks like as it arrives.
TEST_F(ModelClientTest, EveryProviderOnTheWire) {
  using Headers = std::vector<std::pair<std::string, std::string>>;
  // Each case expects the exact header list in sending order, so extra, missing or reordered
  // headers fail.
  const std::string bearer = "Bearer " + std::string(kKey);
  struct Case {
    std::string provider;
    std::string request_line;
    Headers own;  // besides Host, User-Agent, Accept and Content-Length
  } cases[] = {
      {"openrouter", "POST /api/v1/chat/completions HTTP/1.1",
       {{"Content-Type", "application/json"}, {"Authorization", bearer}, {"X-Title", "Lumiro"}}},
      {"openai", "POST /v1/chat/completions HTTP/1.1", {{"Content-Type", "application/json"}, {"Authorization", bearer}}},
      {"anthropic", "POST /v1/messages HTTP/1.1",
       {{"Content-Type", "application/json"}, {"x-api-key", std::string(kKey)}, {"anthropic-version", "2026-10-21"},
        {"anthropic-beta", "server-side-fallback-2026-07-01"}}},
      {"gemini", "POST /v1beta/openai/chat/completions HTTP/1.1",
       {{"Content-Type", "application/json"}, {"Authorization", bearer}}},
      {"vercel", "POST /v1/chat/completions HTTP/1.1", {{"Content-Type", "application/json"}, {"Authorization", bearer}}},
      {"ollama", "POST /v1/chat/completions HTTP/1.1", {{"Content-Type", "application/json"}}},
      {"lmstudio", "POST /v1/chat/completions HTTP/1.1", {{"Content-Type", "application/json"}}},
  };
  // One request per case, so index follows received(). LM Studio is given a model so that no list
  // request shifts the count.
  std::size_t index = 0;
  for (const auto& c : cases) {
    Settings s = on(c.provider, true);
    if (c.provider == "lmstudio") s.models["lmstudio"] = "qwen3-8b";
    // The event carries both delta.text and choices[0].delta.content, so one reply serves the
    // Anthropic parser and the chat-completions parser alike.
    provider.queue(Reply::events({R"({"delta":{"text":"ok"},"choices":[{"delta":{"content":"ok"}}]})", "[DONE]"}));
    ASSERT_EQ(stream(s), "ok") << c.provider;
    const auto got = provider.server().received().at(index++);
    const std::string body =
        build_request_body(s, request(), 400, {true, true, c.provider == "openrouter"}).dump();
    Headers expected{{"Host", provider.server().origin().substr(7)}, {"User-Agent", "Lumiro"}, {"Accept", "*/*"}};
    expected.insert(expected.end(), c.own.begin(), c.own.end());
    expected.emplace_back("Content-Length", std::to_string(body.size()));
    EXPECT_EQ(got.request_line, c.request_line);
    EXPECT_EQ(got.headers, expected) << c.provider;
    EXPECT_EQ(got.body, body);
    EXPECT_EQ(got.body.find(kKey), std::string::npos);
  }
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A stalled reply that nobody wants any more is dropped while it stalls,
// not held until the client's time-out turns it into an error.
TEST_F(ModelClientTest, StaleCallLeavesAStalledReply) {
  // The text callback marks the call unwanted after the first piece, so keep_waiting gives up
  // during the pause. The call ends as a success before the 1.5 s limit could turn it into an
  // error.
  provider.queue(Reply::stream().chunk("data: " + chunk("Hi") + "\n\n").pause(5s).end());
  bool wanted = true;
  std::string got;
  auto result = chat_stream(link, keys, on("openai"), request(), [&] { return wanted; }, [&](std::string_view p) {
    got += p;
    wanted = false;
  });
  EXPECT_TRUE(result);
  EXPECT_EQ(got, "Hi");
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A key with a line break fails while the request is prepared. The streamed call adds the network
// prefix, the whole-reply call passes the bare message, and no bytes reach the server.
TEST_F(ModelClientTest, KeyThatWouldForgeHeadersIsNeverSent) {
  KeyLookup forged = [](std::string_view) -> std::expected<std::string, std::string> {
    return std::string("sk-abc\r\nX-Injected: 1");
  };
  auto streamed = chat_stream(link, forged, on("openai"), request(), [] { return true; }, [](std::string_view) {});
  EXPECT_EQ(streamed, std::unexpected(std::string("Network error: invalid value for header Authorization")));
  EXPECT_EQ(chat(link, forged, on("openai"), request(), 16),
            std::unexpected(std::string("invalid value for header Authorization")));
  EXPECT_TRUE(provider.server().received().empty());
}

}  // namespace
}  // namespace engine
