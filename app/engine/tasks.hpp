// The model work behind the commands: the rewrite and ask tasks with their
// events, and the one-reply explain, key test and window read.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app.hpp"
#include "app/dispatcher.hpp"
#include "app/engine/company_packs.hpp"
#include "app/engine/model_client.hpp"
#include "app/engine/rewrite_prompt.hpp"

namespace engine {

using lumiro::App;
using lumiro::Capture;
using lumiro::PageRecord;

inline constexpr std::size_t kRewriteCacheLimit = 101;
inline constexpr std::chrono::milliseconds kEventGap{33};
inline constexpr std::size_t kReadableChars = 40;

KeyLookup key_lookup(App& app);

// The answer so far of a streamed task and when it last went out: at most
// one event per 33 ms, the first piece at once.
class ProgressGate {
 public:
  using Clock = std::chrono::steady_clock;
  explicit ProgressGate(Clock::time_point start = Clock::now()) : last_(start - std::chrono::seconds(1)) {}
  // Appends PIECE; true when an event is due at NOW.
  bool add(std::string_view piece, Clock::time_point now = Clock::now()) {
    answer_.append(piece);
    if (now - last_ < kEventGap) return false;
    last_ = now;
    return true;
  }
  const std::string& answer() const { return answer_; }

 private:
  std::string answer_;
  Clock::time_point last_;
};

// Maximal runs of characters that are not white space.
std::size_t word_count(std::string_view text);

// Each part is written with its length first, so no two different requests
// share a key whatever their texts hold.
std::string rewrite_cache_key(std::string_view provider, std::string_view model, std::string_view mode,
                              std::string_view pack, std::string_view extra, std::string_view page_block,
                              std::string_view captured);

// 4 tokens a word plus 512, between 1024 and 4096.
std::uint32_t rewrite_budget(std::string_view captured);

struct RewriteJob {
  lumiro::Settings settings;
  Capture capture;
  std::uint64_t gen = 0;
  std::string mode;
  std::string pack;
  std::optional<std::string> extra;
};

// Starts a warm-up of the snapshot's provider on the run time; nobody waits
// for it. The shortcut flows call it before their pause and blocked tests.
void warm_up_task(App& app, lumiro::Settings settings);

// One rewrite from the page context to its final event. FLAGS gives the
// grammar findings of the checker block.
void rewrite_task(App& app, RewriteJob job, const FlagSource& flags = core::grammar_flags);

// The checks of `ask`, a new ask generation and the task started on the run
// time; the generation or the user's message.
std::expected<std::uint64_t, std::string> ask_command(App& app, std::string question,
                                                      std::vector<lumiro::HistoryTurn> history,
                                                      std::string_view brand);

struct AskJob {
  std::uint64_t gen = 0;
  lumiro::Settings settings;
  PageRecord page;
  std::string question;
  std::vector<lumiro::HistoryTurn> history;
  Pack pack = Pack::None;
};

struct AskPrompt {
  std::string system;
  std::vector<ChatMessage> messages;
};
// The ask prompt; every text from the window or the user goes through
// REDACTION when given.
AskPrompt build_ask_prompt(const AskJob& job, const std::filesystem::path& app_data_dir,
                           redact::RedactionMap* redaction);

void ask_task(App& app, AskJob job);

// "{label} replied \"{answer}\" in {seconds} s", or the user's message.
std::expected<std::string, std::string> test_key(App& app);
std::string key_test_reply(std::string_view label, std::string_view answer, double seconds);

std::expected<std::string, std::string> explain(App& app, std::string_view original, std::string_view improved);

// Reads a window for the ask flow: the page, or a description of why the
// read job died. The desktop integration supplies it.
using PageReader = std::function<std::expected<PageRecord, std::string>(lumiro::WindowHandle, std::string app)>;

nlohmann::ordered_json page_facts(const PageRecord& page);

// The consent, target and blocked checks, then the read; keeps the page for
// the questions that follow and replies its facts.
std::expected<nlohmann::ordered_json, std::string> ask_read(App& app, const PageReader& read);

}  // namespace engine
