/*
 * Tests the engine's tasks through the command dispatcher, using a fake provider server that
 * answers with queued replies and an in-memory shell that logs every event line. The fixture
 * routes every provider to that server, registers the rewrite and model commands with desktop
 * seams that record pastes, and stores an OpenAI key. Because tasks run on the runtime's threads,
 * tests queue replies, call a command, then poll the shell log for the final event of the returned
 * generation. Separate plain tests cover the pure helpers: the cache key, the token budget, page
 * facts, the ask prompt, the key test reply and the progress gate.
 */
#include "app/engine/tasks.hpp"

#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "app/assistant_commands.hpp"
#include "app/fake_shell.hpp"
#include "app/folders.hpp"
#include "app/test_support.hpp"
#include "core/grammar_front.hpp"
#include "tools/fake-provider/fake_provider.hpp"

namespace engine {
namespace {

using namespace std::chrono_literals;
using fake::Reply;
using lumiro::testing::ScopedEnv;
using lumiro::testing::TempDir;
using Json = nlohmann::json;

// One streamed reply piece carrying TEXT, in the delta format of the fake provider.
std::string chunk(std::string_view text) { return fake::chat_delta(text); }

// The back end of one test: state, events on the in-memory shell, the
// commands, and every provider routed to one local server that answers with
// the queued replies in turn.
class TasksTest : public ::testing::Test {
 protected:
  TasksTest() {
    // Every provider kind points at the one fake server, so local and remote providers draw from
    // the same reply queue.
    for (const auto& p : lumiro::kProviders) link.routes.set_origin(p.kind, server.origin());
    shell.create_windows(lumiro::AppConfig{});
    lumiro::DesktopSeams seams;
    // Pastes arrive on task threads, so they are recorded under MUTEX.
    seams.paste = [this](lumiro::WindowHandle w, std::string text, bool select_all) {
      std::lock_guard lock(mutex);
      pastes.push_back({w, std::move(text), select_all});
    };
    seams.copy = [](const std::string&) { return true; };
    // Each read returns whatever PAGE_TO_READ holds at the time of the call.
    seams.read_page = [this](lumiro::WindowHandle, std::string) -> std::expected<PageRecord, std::string> {
      return page_to_read;
    };
    lumiro::register_rewrite_commands(dispatcher, app, seams);
    lumiro::register_model_commands(dispatcher, app, seams);
    // The stored key and the openai provider make a remote, redacted request the default case.
    keys.save_key(ProviderKind::OpenAI, "sk-proj-TESTKEY0123456789abcdef");
    state.settings.with([](Settings& s) { s.provider = "openai"; });
  }

  void queue(Reply r) { script.queue(std::move(r)); }

  // Blocks until the dispatcher's callback delivers the outcome; invoke itself must accept the
  // command.
  lumiro::Outcome call(std::string command, std::string args = "{}") {
    std::promise<lumiro::Outcome> answer;
    lumiro::Invocation inv{std::move(command), Json::parse(args), "panel",
                           [&](lumiro::Outcome o) { answer.set_value(std::move(o)); }};
    EXPECT_TRUE(dispatcher.invoke(inv));
    return answer.get_future().get();
  }

  // Payloads of the events NAME so far.
  std::vector<Json> events(std::string_view name) {
    std::vector<Json> out;
    for (const auto& line : shell.log()) {
      // Each log line is one JSON object, and only those whose event field equals NAME are kept.
      Json j = Json::parse(line);
      if (j.contains("event") && j["event"] == name) out.push_back(j["payload"]);
    }
    return out;
  }
  // Waits for a final event of NAME with generation GEN.
  Json final_event(std::string_view name, std::uint64_t gen) {
    // Polls the log every 5 ms for up to 10 s. On timeout the test fails and an empty JSON value
    // is returned.
    for (auto deadline = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < deadline;) {
      for (const auto& e : events(name))
        if (e["gen"] == gen && e["done"] == true) return e;
      std::this_thread::sleep_for(5ms);
    }
    ADD_FAILURE() << "no final event for " << gen;
    return Json();
  }
  void capture(std::string text, bool had_selection = true) {
    lumiro::Capture c;
    c.text = std::move(text);
    c.window = {"gedit", "Text Editor", "notes.txt", 42, 7};
    c.had_selection = had_selection;
    state.capture.set(c);
    // Marking the page as none lets each rewrite skip the page wait.
    state.rewrite_page.set(lumiro::PageNone{});
  }
  std::uint64_t rewrite(std::string args = R"({"mode": "professional", "pack": "none"})") {
    auto r = call("rewrite", args);
    EXPECT_TRUE(r) << (r ? "" : r.error());
    // A refused call yields generation 0 after the expectation above has already failed.
    return r ? r->get<std::uint64_t>() : 0;
  }
  Json sent_user_content(std::size_t index) {
    auto got = server.received();
    // The content of the last message in request INDEX, which holds the user prompt.
    return Json::parse(got.at(index).body)["messages"].back()["content"];
  }

  TempDir sandbox;
  // APPDATA points into the temporary sandbox for as long as the fixture lives.
  ScopedEnv appdata{"APPDATA", sandbox.path().c_str()};
  std::mutex mutex;
  struct Paste {
    lumiro::WindowHandle window;
    std::string text;
    bool select_all;
  };
  std::vector<Paste> pastes;
  PageRecord page_to_read;
  fake::Scripted script;
  fake::Server& server = script.server();
  ModelLink link{http_client(), {}};
  lumiro::FakeShell shell;
  lumiro::FakeDesktop desktop;
  lumiro::AppState state{lumiro::default_settings()};
  lumiro::Events events_out{shell};
  std::unique_ptr<lumiro::SodiumVault> vault = lumiro::SodiumVault::with_random_key();
  lumiro::KeyStore keys{*vault, [] { return lumiro::app_data_dir(); }};
  // Declared after everything its tasks use, so it is destroyed before those members.
  lumiro::TaskRunner runtime{2};
  // APP holds references to the members declared above it, so they must be built first.
  App app{shell, desktop, state, events_out, keys, runtime, link};
  lumiro::Dispatcher dispatcher{runtime};
};

TEST(RewriteCacheKey, PartsNeverRunTogether) {
  // With length prefixes, the first pair becomes "3:a|b|1:c|" against "1:a|3:b|c|". The second
  // pair differs in the same way at the extra and captured parts.
  EXPECT_NE(rewrite_cache_key("a|b", "c", "m", "p", "", "", "t"), rewrite_cache_key("a", "b|c", "m", "p", "", "", "t"));
  EXPECT_NE(rewrite_cache_key("o", "m", "fix", "none", "x|", "", "y"),
            rewrite_cache_key("o", "m", "fix", "none", "x", "", "|y"));
  // The same parts always give the same key.
  EXPECT_EQ(rewrite_cache_key("o", "m", "fix", "none", "", "", "t"), rewrite_cache_key("o", "m", "fix", "none", "", "", "t"));
}

TEST(RewriteBudget, FourTokensAWordBetweenTheBounds) {
  auto words = [](int n) {
    std::string s;
    // Each word is followed by mixed white space, so only the word count matters.
    for (int i = 0; i < n; ++i) s += "w \n ";
    return s;
  };
  // 128 words give exactly 1024; 129 give 4*129+512 = 1028; 895 give 4092; 896 reach the 4096
  // ceiling.
  const std::pair<int, std::uint32_t> cases[] = {{0, 1024}, {128, 1024}, {129, 1028}, {895, 4092}, {896, 4096}, {900, 4096}};
  for (auto [n, budget] : cases) EXPECT_EQ(rewrite_budget(words(n)), budget) << n;
}

TEST_F(TasksTest, RewriteStreamsRedactedAndEndsWithDiffAndFlags) {
  // The address is private data, and the remote provider makes the task redact it.
  capture("Mail bob@example.com the teh report.");
  queue(Reply::events({chunk("<text>Mail [EMAIL_0]"), chunk(" the report"), chunk(".</text>"), "[DONE]"}, 5ms));
  const auto gen = rewrite(R"({"mode": "product", "pack": "vantorix", "extra": null})");
  const Json done = final_event("rewrite", gen);
  // The placeholder the model kept comes back as the captured address.
  EXPECT_EQ(done["text"], "Mail bob@example.com the report.");
  EXPECT_TRUE(done["error"].is_null());
  EXPECT_FALSE(done["diff"].empty());
  // The first diff segment is the unchanged lead-in up to the removed word.
  EXPECT_EQ(done["diff"][0], (Json{{"kind", "same"}, {"text", "Mail bob@example.com the "}}));
  EXPECT_TRUE(done["first_ms"].is_number());
  EXPECT_TRUE(done["total_ms"].is_number());
  // capture() marked the page as none, so no page word count is reported.
  EXPECT_TRUE(done["page_words"].is_null());
  EXPECT_TRUE(done["flags"].is_array());

  const std::string sent = server.received().at(0).body;
  // The request body carries only the placeholder, never the address.
  EXPECT_EQ(sent.find("bob@example.com"), std::string::npos);
  EXPECT_NE(sent.find("[EMAIL_0]"), std::string::npos);
  auto all = events("rewrite");
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ(all.front()["done"], false);
  EXPECT_EQ(all.front()["text"], "Mail bob@example.com");  // the first piece goes out at once, restored and cut
  // Every event before the last is a progress event.
  for (std::size_t i = 0; i + 1 < all.size(); ++i) EXPECT_EQ(all[i]["done"], false);
}

TEST_F(TasksTest, RepeatedRequestComesFromTheCache) {
  capture("Their going home.");
  queue(Reply::events({chunk("They're going home."), "[DONE]"}));
  const Json first = final_event("rewrite", rewrite());
  // The same capture, mode and pack give the same key, so this generation is served from the
  // cache.
  const auto gen = rewrite();
  const Json again = final_event("rewrite", gen);
  EXPECT_EQ(again["text"], first["text"]);
  EXPECT_EQ(again["first_ms"], 0);
  EXPECT_EQ(again["total_ms"], 0);
  EXPECT_EQ(again["diff"], first["diff"]);
  // Only the first rewrite reached the server.
  EXPECT_EQ(server.received().size(), 1u);
  std::size_t of_gen = 0;
  for (const auto& e : events("rewrite")) of_gen += e["gen"] == gen;
  // A cache hit sends just the final event, with no progress events.
  EXPECT_EQ(of_gen, 1u);

  // Another mode, or an extra instruction, is another request.
  queue(Reply::events({chunk("They are going home."), "[DONE]"}));
  // An empty extra and an absent one both become an empty key part, so here the new mode alone
  // makes the key differ.
  final_event("rewrite", rewrite(R"({"mode": "fix", "pack": "none", "extra": ""})"));
  EXPECT_EQ(server.received().size(), 2u);
  // Three words give 4*3+512 = 524, which is raised to the 1024 floor.
  EXPECT_EQ(Json::parse(server.received()[1].body)["max_completion_tokens"], 1024);
}

TEST_F(TasksTest, FullCacheIsEmptiedBeforeTheNextInsert) {
  state.rewrite_cache.with([](auto& cache) {
    // 101 entries already fill the cache to kRewriteCacheLimit.
    for (int i = 0; i < 101; ++i) cache["k" + std::to_string(i)] = "v";
  });
  capture("Short text here.");
  queue(Reply::events({chunk("Short text."), "[DONE]"}));
  final_event("rewrite", rewrite());
  // The insert emptied the full cache first, leaving just the new answer.
  EXPECT_EQ(state.rewrite_cache.snapshot().size(), 1u);
}

TEST_F(TasksTest, CancelAndNewerRequestsSilenceTheOlder) {
  capture("One two three.");
  // The stream sends one piece, then stalls for 400 ms before the next.
  queue(Reply::stream().chunk("data: " + chunk("One") + "\n\n").pause(400ms).chunk("data: " + chunk(" more") + "\n\n").end());
  const auto gen = rewrite();
  ASSERT_TRUE(server.wait_for(1));
  // Gives the first piece time to arrive as a progress event before the cancel.
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(call("cancel"), nullptr);
  queue(Reply::events({chunk("Newer."), "[DONE]"}));
  const auto newer = rewrite();
  // Cancel advanced the generation once, and the new rewrite advanced it once more.
  EXPECT_EQ(newer, gen + 2);
  final_event("rewrite", newer);
  // This wait is long enough for the stalled stream to end, so any late event of the old
  // generation would be in the log.
  std::this_thread::sleep_for(500ms);
  for (const auto& e : events("rewrite"))
    if (e["gen"] == gen) {
      EXPECT_EQ(e["done"], false);
    }
  // Only the newer answer was cached, because the overtaken task returned before the cache step.
  EXPECT_EQ(state.rewrite_cache.snapshot().size(), 1u);
}

TEST_F(TasksTest, FailuresEndInOneErrorEvent) {
  capture("Some words.");
  queue(Reply::whole(401, R"({"error":{"message":"Incorrect API key provided"}})"));
  const Json done = final_event("rewrite", rewrite());
  // The service's own message is kept after the status code.
  EXPECT_EQ(done["error"], "The service returned 401. Incorrect API key provided");
  EXPECT_EQ(done["text"], "");
  EXPECT_TRUE(done["diff"].empty());
  // Failed requests are never cached.
  EXPECT_TRUE(state.rewrite_cache.snapshot().empty());

  keys.clear_key(ProviderKind::OpenAI);
  EXPECT_EQ(final_event("rewrite", rewrite())["error"],
            "No OpenAI key yet. Open Lumiro \u203a Settings and paste your key.");
  // Without a capture the command is refused at once, with no task and no new generation.
  state.capture.set(std::nullopt);
  EXPECT_EQ(call("rewrite", R"({"mode": "fix", "pack": "none"})"),
            std::unexpected(std::string("Select some text first, then press Alt+Space.")));
}

TEST_F(TasksTest, PageContextFromTheReadJobOrNotAwaited) {
  capture("Thanks for the note, see you then.");
  // A read that was never started is not waited for.
  state.rewrite_page.set(lumiro::PagePending{});
  queue(Reply::events({chunk("Thanks for the note. See you then."), "[DONE]"}));
  // The checker is built once per process; build it first, so the bound
  // below measures the page wait alone.
  core::grammar_flags("Warm the checker up.");
  const auto gen = rewrite();
  // The 1500 ms bound is shorter than the roughly 2 s poll that a waited-for page would cost.
  ASSERT_TRUE(server.wait_for(1, 1500ms));
  EXPECT_TRUE(final_event("rewrite", gen)["page_words"].is_null());

  // A running read is awaited and its page kept for the next request.
  std::promise<std::optional<PageRecord>> read;
  state.rewrite_page.set(lumiro::PagePending{});
  // The task takes this future and blocks on it until set_value below.
  state.page_task.set(read.get_future().share());
  PageRecord page;
  page.app = "Mail";
  page.title = std::string(100, 'T');
  page.text = "Hi Anna, could we move the meeting to Friday afternoon instead? Best, Tom";
  queue(Reply::events({chunk("Thanks for the note; see you then."), "[DONE]"}));
  const auto second = rewrite(R"({"mode": "fix", "pack": "none"})");
  std::this_thread::sleep_for(50ms);
  read.set_value(page);
  const Json done = final_event("rewrite", second);
  // The page text holds 13 runs of non-space characters.
  EXPECT_EQ(done["page_words"], 13);
  // The 100-character title is cut to 80 characters.
  EXPECT_EQ(done["page_title"], std::string(80, 'T'));
  // The settled page is stored, so the next request need not wait.
  EXPECT_EQ(state.rewrite_page.snapshot(), lumiro::PageState(page));
  // The second request's prompt carries the page text.
  EXPECT_NE(sent_user_content(1).get<std::string>().find("Friday afternoon"), std::string::npos);
}

TEST_F(TasksTest, PendingPageOfAnotherTaskIsPolledWhenReadsAreOn) {
  // Consent turns on polling for a page that another task is reading.
  state.settings.with([](Settings& s) { s.ask_consent = true; });
  capture("Thanks for the note, see you then.");
  state.rewrite_page.set(lumiro::PagePending{});
  queue(Reply::events({chunk("Thanks."), "[DONE]"}));
  const auto gen = rewrite();
  std::this_thread::sleep_for(120ms);
  PageRecord page;
  page.title = "Thread";
  page.text = "Dear team, the launch moves to Monday morning; please confirm.";
  // Set 120 ms in, well inside the roughly 2 s poll.
  state.rewrite_page.set(page);
  EXPECT_EQ(final_event("rewrite", gen)["page_title"], "Thread");
}

TEST_F(TasksTest, ReplaceAndAskInsertPasteThroughTheSeam) {
  EXPECT_EQ(call("replace", R"({"text": "x"})"), std::unexpected(std::string("Nothing to replace.")));
  // Both commands are refused before any paste while there is no capture or ask target.
  EXPECT_EQ(call("ask_insert", R"({"text": "x"})"), std::unexpected(std::string("No window to paste into.")));
  // A capture without a selection makes the replace select all before pasting.
  capture("whole field", false);
  EXPECT_EQ(call("replace", R"({"text": "Edited by hand"})"), nullptr);
  state.ask_target.set(lumiro::WindowInfo{"x.exe", "X", "t", 9, 1});
  EXPECT_EQ(call("ask_insert", R"({"text": "Answer"})"), nullptr);
  // Pastes run on task threads, so this waits up to 5 s for both.
  for (auto deadline = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < deadline;) {
    std::lock_guard lock(mutex);
    if (pastes.size() == 2) break;
  }
  std::this_thread::sleep_for(50ms);
  std::lock_guard lock(mutex);
  ASSERT_EQ(pastes.size(), 2u);
  // The two pastes may land in either order; sorting by window handle, largest first, puts 42
  // first.
  std::sort(pastes.begin(), pastes.end(), [](const Paste& a, const Paste& b) { return a.window > b.window; });
  EXPECT_EQ(pastes[0].window, 42u);
  EXPECT_EQ(pastes[0].text, "Edited by hand");
  EXPECT_TRUE(pastes[0].select_all);
  EXPECT_EQ(pastes[1].window, 9u);
  // An ask insert pastes without selecting all.
  EXPECT_FALSE(pastes[1].select_all);
  auto log = shell.log();
  EXPECT_NE(std::find(log.begin(), log.end(), R"({"window":"panel","op":"hide"})"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), R"({"window":"ask","op":"hide"})"), log.end());
}

TEST_F(TasksTest, AskReadChecksConsentTargetAndBlockedApps) {
  const std::string consent = "Allow Lumiro to read this window first.";
  // The checks run in this order: consent, then a target window, then the blocked list.
  EXPECT_EQ(call("ask_read"), std::unexpected(consent));
  state.settings.with([](Settings& s) { s.ask_consent = true; });
  EXPECT_EQ(call("ask_read"),
            std::unexpected(std::string("Switch to the window you want to ask about, then press Alt+Shift+Space.")));
  state.ask_target.set(lumiro::WindowInfo{"keepassxc", "KeePassXC", "vault", 5, 2});
  state.settings.with([](Settings& s) { s.blocked = {"KeePassXC"}; });
  // A blocked app is refused, and no page is kept.
  EXPECT_EQ(call("ask_read"), std::unexpected(std::string("Lumiro is turned off in KeePassXC. Change this in Settings.")));
  EXPECT_FALSE(state.ask_page.snapshot());

  state.settings.with([](Settings& s) { s.blocked = {}; });
  page_to_read.app = "KeePassXC";
  page_to_read.title = "vault";
  page_to_read.text = "  one   two\n\nthree  ";
  page_to_read.selection = "";
  auto facts = call("ask_read");
  ASSERT_TRUE(facts);
  // The 20-character text has three words and falls under the 40-character readable limit.
  EXPECT_EQ(facts->dump(), R"({"app":"KeePassXC","title":"vault","url":null,"words":3,"readable":false,"truncated":false,"has_selection":true})");
  // The page read is kept for the questions that follow.
  EXPECT_EQ(state.ask_page.snapshot(), page_to_read);
}

TEST(PageFacts, ReadableFromFortyCharacters) {
  PageRecord page;
  // Trimmed of its outer spaces, the text holds 39 characters, one short of readable.
  page.text = " " + std::string(39, 'x') + " ";
  EXPECT_EQ(page_facts(page)["readable"], false);
  // After the leading newline, 19 + 1 + 20 = 40 characters count, the inner space included.
  page.text = "\n" + std::string(19, 'x') + " " + std::string(20, 'y');
  EXPECT_EQ(page_facts(page)["readable"], true);
  page.url = "https://example.com";
  EXPECT_EQ(page_facts(page)["url"], "https://example.com");
}

TEST_F(TasksTest, AskNeedsAUsablePage) {
  const auto question = [](std::string brand) {
    return R"({"question": "What is due?", "history": [], "brand": ")" + brand + R"("})";
  };
  EXPECT_EQ(call("ask", question("none")), std::unexpected(std::string("Lumiro has not read this window yet.")));
  PageRecord page;
  page.text = std::string(39, 'x');
  state.ask_page.set(page);
  const auto before = state.ask_gen.load();
  // A 39-character page with no selection is refused, and the ask generation does not move.
  EXPECT_EQ(call("ask", question("none")),
            std::unexpected(std::string("Lumiro could not read text from this window. Some apps hide it. Select "
                                        "some text first, or try another window.")));
  EXPECT_EQ(state.ask_gen.load(), before);
  page.text = "short";
  // A selection makes even a short page usable.
  page.selection = "the selected part";
  state.ask_page.set(page);
  queue(Reply::events({chunk("Friday."), "[DONE]"}));
  auto gen = call("ask", question("none"));
  ASSERT_TRUE(gen);
  EXPECT_EQ(gen->get<std::uint64_t>(), before + 1);
  const Json done = final_event("ask", *gen);
  EXPECT_EQ(done["text"], "Friday.");
  // Ask answers carry an empty flags array.
  EXPECT_EQ(done["flags"], Json::array());
}

TEST_F(TasksTest, AskRedactsEveryWindowTextAndRestoresTheAnswer) {
  PageRecord page;
  page.app = "Mail";
  page.title = "Re: anna@example.org";
  page.url = "https://mail.example/u/anna@example.org";
  page.text = "From anna@example.org: the contract is due on Friday, please sign.";
  state.ask_page.set(page);
  queue(Reply::events({chunk("Write to [EMAIL_0]"), chunk(" today."), "[DONE]"}));
  // A history flag of true gives a user turn and false an assistant turn, so the request holds
  // system, user, assistant and user messages.
  auto gen = call("ask", R"({"question": "Who wrote? Reply to tom@example.net", "history": [[true, "hi"], [false, "hello"]], "brand": "none"})");
  ASSERT_TRUE(gen);
  const Json done = final_event("ask", gen->get<std::uint64_t>());
  // [EMAIL_0] is the page's address, restored in the answer.
  EXPECT_EQ(done["text"], "Write to anna@example.org today.");
  const std::string sent = server.received().at(0).body;
  // No address from the title, URL, page text or question reaches the server.
  EXPECT_EQ(sent.find("@example"), std::string::npos) << sent;
  const Json body = Json::parse(sent);
  const std::string system = body["messages"][0]["content"];
  EXPECT_NE(system.find("Placeholders like [EMAIL_0] stand for private data. Keep them exactly as written.\n\nApp: "),
            std::string::npos);
  EXPECT_NE(system.find("\nWindow title: Re: [EMAIL_"), std::string::npos);
  ASSERT_EQ(body["messages"].size(), 4u);
  EXPECT_EQ(body["messages"][1]["role"], "user");
  EXPECT_EQ(body["messages"][2]["role"], "assistant");
  EXPECT_EQ(body["messages"][3]["role"], "user");
}

TEST(AskPrompt, BlocksAndTheirOrder) {
  AskJob job;
  job.page.app = "Sheet";
  job.page.title = "Budget";
  job.page.text = "A1 B1";
  job.page.selection = "B1";
  job.page.focused = "B1";
  job.question = "q";
  // Without a redaction map, the system prompt ends with the app, title, page and selection
  // blocks.
  const std::string plain = build_ask_prompt(job, {}, nullptr).system;
  EXPECT_TRUE(plain.ends_with("\n\nApp: Sheet\nWindow title: Budget\n\n\n<page>\nA1 B1\n</page>\n<selection>\nB1\n"
                              "</selection>\nThe user has this text selected."));
  job.page.selection = "";
  // An empty selection switches to the focused block, and truncation adds a note before the page.
  job.page.truncated = true;
  const std::string focused = build_ask_prompt(job, {}, nullptr).system;
  EXPECT_NE(focused.find("\nNote: the page was long and only the first part was read.\n<page>"), std::string::npos);
  EXPECT_TRUE(focused.ends_with("</page>\n<focused>\nB1\n</focused>\nThis is the cell or field that has the cursor."));
  redact::RedactionMap map;
  // A map with nothing redacted adds no placeholder note.
  EXPECT_EQ(build_ask_prompt(job, {}, &map).system.find("Placeholders"), std::string::npos);
  job.pack = Pack::Vantorix;
  // A pack adds its company block to the system prompt.
  EXPECT_NE(build_ask_prompt(job, {}, nullptr).system.find("\n\nCOMPANY KNOWLEDGE AND VOICE for Vantorix. Use it"),
            std::string::npos);
}

TEST(KeyTestReply, TrimmedAnswerAndOneDecimal) {
  EXPECT_EQ(key_test_reply("gpt-5-mini", " OK.", 1.26), "gpt-5-mini replied \"OK.\" in 1.3 s");
  // 0.25 gives 0.2, so a tie does not round up.
  EXPECT_EQ(key_test_reply("m", "OK", 0.25), "m replied \"OK\" in 0.2 s");
}

TEST_F(TasksTest, KeyTestExplainAndModelLists) {
  queue(Reply::whole(200, R"({"choices":[{"message":{"content":" OK."}}]})"));
  auto tested = call("test_key");
  ASSERT_TRUE(tested);
  EXPECT_TRUE(tested->get<std::string>().starts_with("gpt-5-mini replied \"OK.\" in ")) << *tested;
  Json body = Json::parse(server.received().at(0).body);
  // The key test asks for at most 16 tokens.
  EXPECT_EQ(body["max_completion_tokens"], 16);
  EXPECT_EQ(body["messages"][1]["content"], "Say OK");

  queue(Reply::whole(200, R"({"choices":[{"message":{"content":"\u2022 Kept [EMAIL_1]"}}]})"));
  auto explained = call("explain", R"({"original": "to a@b.io", "improved": "To a@b.io."})");
  EXPECT_EQ(explained, Json("\u2022 Kept a@b.io"));
  body = Json::parse(server.received().at(1).body);
  const std::string content = body["messages"][1]["content"];
  // Either address may get either placeholder number, so both orders pass.
  EXPECT_TRUE(content == "ORIGINAL:\nto [EMAIL_0]\n\nIMPROVED:\nTo [EMAIL_1]." ||
              content == "ORIGINAL:\nto [EMAIL_1]\n\nIMPROVED:\nTo [EMAIL_0].")
      << content;
  // Explain allows up to 400 tokens.
  EXPECT_EQ(body["max_completion_tokens"], 400);

  state.settings.with([](Settings& s) { s.provider = "ollama"; });
  queue(Reply::whole(200, R"({"choices":[{"message":{"content":"fine"}}]})"));
  // On a local provider, explain sends both texts unredacted.
  EXPECT_EQ(call("explain", R"({"original": "", "improved": "a@b.io"})"), Json("fine"));
  body = Json::parse(server.received().at(2).body);
  EXPECT_EQ(body["messages"][1]["content"], "ORIGINAL:\n\n\nIMPROVED:\na@b.io");

  queue(Reply::whole(200, R"({"data":[{"id":"llama3.2"},{"id":"nomic-embed-text"}]})"));
  // Only "llama3.2" is listed; the second id is left out.
  EXPECT_EQ(call("local_models", R"({"provider": "ollama"})"), Json::parse(R"(["llama3.2"])"));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST_F(TasksTest, WarmUpRunsDetachedWithoutTheKey) {
  // Every request is answered with 404, since the warm-up needs no useful reply.
  server.set_handler([](const fake::Received&) { return Reply::whole(404, ""); });
  warm_up_task(app, lumiro::settings_snapshot(state));
  ASSERT_TRUE(server.wait_for(1));
  const auto got = server.received()[0];
  // The warm-up is a HEAD request and carries no key.
  EXPECT_EQ(got.method, "HEAD");
  EXPECT_EQ(got.header("Authorization"), std::nullopt);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST_F(TasksTest, LocalProvidersGetTheTextUnredacted) {
  state.settings.with([](Settings& s) { s.provider = "ollama"; });
  // With a local provider, the address and the IBAN are sent as written.
  capture("Write to bob@example.com about IBAN DE89370400440532013000.");
  queue(Reply::events({chunk("Write to bob@example.com."), "[DONE]"}));
  EXPECT_EQ(final_event("rewrite", rewrite())["text"], "Write to bob@example.com.");
  const std::string sent = server.received().at(0).body;
  EXPECT_NE(sent.find("bob@example.com"), std::string::npos);
  EXPECT_EQ(sent_user_content(0).get<std::string>().find("[EMAIL_"), std::string::npos);
  // No key header goes to the local provider.
  EXPECT_EQ(server.received().at(0).header("Authorization"), std::nullopt);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Leading white space never reaches the task, so a blank answer is an empty
// reply: three streamed attempts and the whole-answer fall-back.
TEST_F(TasksTest, WhiteSpaceAnswerIsAnEmptyReply) {
  capture("Fine as it is.");
  // One reply of only white space for each of the three streamed attempts.
  for (int i = 0; i < 3; ++i) queue(Reply::events({chunk("  "), chunk("\n"), "[DONE]"}));
  queue(Reply::whole(200, R"({"choices":[{"message":{"content":" \n "}}]})"));
  const Json done = final_event("rewrite", rewrite());
  EXPECT_EQ(done["error"],
            "The model returned no text. It sent an empty reply. Pick a different model in Settings, or turn off "
            "Fast mode.");
  // Three streamed attempts plus one whole-answer request.
  EXPECT_EQ(server.received().size(), 4u);
  // The empty-reply error is not cached.
  EXPECT_TRUE(state.rewrite_cache.snapshot().empty());
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(ProgressGate, FirstPieceAtOnceThenOneEventPer33Ms) {
  // An hour past the clock's epoch, so the gate's start minus one second is still a valid time
  // point.
  const auto t0 = ProgressGate::Clock::time_point{} + std::chrono::hours(1);
  ProgressGate gate(t0);
  // 0 is due because the gate starts a second back. 33 is due at exactly 33 ms after 0, and 66 at
  // 33 ms after 33, while 65 is only 32 ms after 33.
  const std::pair<int, bool> pieces[] = {{0, true}, {10, false}, {20, false}, {32, false}, {33, true}, {50, false},
                                         {65, false}, {66, true}, {1000, true}};
  for (auto [ms, due] : pieces) EXPECT_EQ(gate.add("x", t0 + std::chrono::milliseconds(ms)), due) << ms;
  // Every piece is kept, whether an event was due or not.
  EXPECT_EQ(gate.answer(), std::string(9, 'x'));
}

}  // namespace
}  // namespace engine
