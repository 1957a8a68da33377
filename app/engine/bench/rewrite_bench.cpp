// From the `rewrite` command to the first byte of its model request on the
// wire: capture copy, settings snapshot, task start, prompt with redaction
// and grammar hints, request body, and the send over a warm connection.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <future>

#include <fmt/core.h>

#include "app/assistant_commands.hpp"
#include "app/fake_shell.hpp"
#include "app/folders.hpp"
#include "app/test_support.hpp"
#include "tools/fake-provider/fake_provider.hpp"

namespace {

using namespace lumiro;

// Thirty sentences, each with a misspelling and an email address. The nonce shifts the case
// numbers, so no two iterations send the same selection.
std::string selection_of_300_words(int nonce) {
  std::string text;
  for (int i = 0; i < 30; ++i)
    text += fmt::format("Please tell {} that teh report for case {} is ready, mail anna.{}@example.com soon. ",
                        i % 2 ? "Tom" : "Anna", nonce * 100 + i, i);
  return text;
}

void BM_RewriteToFirstByte(benchmark::State& bench) {
  testing::TempDir sandbox;
  testing::ScopedEnv appdata{"APPDATA", sandbox.path().c_str()};
  // Every request gets a single content delta followed by [DONE], so each rewrite finishes quickly
  // after its first byte.
  fake::Server server([](const fake::Received&) {
    return fake::Reply::events({R"({"choices":[{"delta":{"content":"Done."}}]})", "[DONE]"});
  });
  engine::ModelLink link{engine::http_client(), {}};
  // Sends OpenRouter traffic to the local fake server, which records when each request's first
  // byte arrives.
  link.routes.set_origin(ProviderKind::OpenRouter, server.origin());

  std::mutex mutex;
  std::condition_variable finished;
  std::size_t finals = 0;
  // Each line the app emits reaches this callback, and a line containing "done":true counts as one
  // finished rewrite.
  FakeShell shell([&](const std::string& line) {
    if (line.find(R"("done":true)") == std::string::npos) return;
    std::lock_guard lock(mutex);
    ++finals;
    finished.notify_all();
  });
  FakeDesktop desktop;
  AppState state{default_settings()};
  Events events{shell};
  auto vault = SodiumVault::with_random_key();
  KeyStore keys{*vault, [] { return app_data_dir(); }};
  (void)keys.save_key(ProviderKind::OpenRouter, "sk-or-v1-BENCHKEY0123456789abcdef");
  TaskRunner runtime{2};
  App app{shell, desktop, state, events, keys, runtime, link};
  Dispatcher dispatcher{runtime};
  register_rewrite_commands(dispatcher, app);

  int nonce = 0;
  for (auto _ : bench) {
    // Each iteration installs a fresh capture and resets rewrite_page, so every rewrite starts
    // from the same state with new text.
    Capture capture{selection_of_300_words(++nonce), WindowInfo{"thunderbird", "Thunderbird", "Draft", 3, 4}, true};
    state.capture.set(std::move(capture));
    state.rewrite_page.set(PageNone{});
    const std::size_t before = server.received().size();

    // Timed from just before invoke to the server's first byte. Waiting for the reply to finish is
    // not counted.
    const auto start = std::chrono::steady_clock::now();
    Invocation inv{"rewrite", nlohmann::json::parse(R"({"mode":"professional","pack":"none"})"), "panel",
                   [](Invocation::Outcome) {}};
    dispatcher.invoke(inv);
    server.wait_for(before + 1);
    const auto first_byte = server.received().back().first_byte;
    bench.SetIterationTime(std::chrono::duration<double>(first_byte - start).count());

    // Each iteration produces exactly one final event, so finals must reach nonce before the next
    // rewrite starts and runs never overlap.
    std::unique_lock lock(mutex);
    finished.wait(lock, [&] { return finals == static_cast<std::size_t>(nonce); });
  }
}
// UseManualTime reports only the times set by SetIterationTime, over a fixed 200 iterations.
BENCHMARK(BM_RewriteToFirstByte)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
