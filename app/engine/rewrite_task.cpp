/*
 * Runs one rewrite of captured text through to its final event. It first settles the page context,
 * then looks the request up in a shared cache keyed by every input. On a miss it streams a model
 * reply through an optional redaction map and a progress gate. The job's generation is checked
 * after the page wait and after the stream, and a task overtaken at either point returns without
 * sending anything more. The final event adds a word diff against the captured text and the pack's
 * flags, and only successful, non-blank answers are cached.
 */
#include <thread>

#include <fmt/core.h>

#include "app/engine/answer_cleanup.hpp"
#include "app/engine/tasks.hpp"
#include "app/folders.hpp"
#include "core/pack_checks.hpp"
#include "core/text.hpp"
#include "core/word_diff.hpp"

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;
using lumiro::PageState;

// Up to 40 polls, 50 ms apart. The 39 sleeps between polls plus one after the last make a wait of
// about 2 s before the rewrite goes on without a page.
constexpr int kPagePolls = 40;
constexpr std::chrono::milliseconds kPagePollGap{50};
// Page titles in events are cut to this many characters, so a 100-character title arrives as its
// first 80.
constexpr std::size_t kPageTitleChars = 80;

std::uint64_t ms_since(Clock::time_point start) {
  const auto elapsed = Clock::now() - start;
  // The guard keeps a negative count from wrapping to a huge unsigned value in the cast below.
  if (elapsed.count() < 0) return 0;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

// The page of the capture: the stored outcome, the read this task awaits,
// or the one another task is awaiting. A read that was never started is
// not waited for.
std::optional<PageRecord> settle_page(App& app, const lumiro::Settings& settings) {
  // An empty outer optional means the read is still pending. An empty inner optional means it is
  // settled that there is no page.
  auto from_state = [](const PageState& state) -> std::optional<std::optional<PageRecord>> {
    if (const auto* page = std::get_if<PageRecord>(&state)) return std::optional<PageRecord>(*page);
    if (std::holds_alternative<lumiro::PageNone>(state)) return std::optional<PageRecord>();
    return std::nullopt;  // still pending
  };
  if (auto known = from_state(app.state.rewrite_page.snapshot())) return *known;

  // A read job still held in page_task is awaited here. Its page is stored, or PageNone when it
  // throws or yields nothing, so later requests find it in the first check without waiting.
  if (auto job = app.state.page_task.take()) {
    std::optional<PageRecord> page;
    try {
      page = job->get();
    } catch (...) {
      page.reset();
    }
    if (page)
      app.state.rewrite_page.set(*page);
    else
      app.state.rewrite_page.set(lumiro::PageNone{});
    return page;
  }

  // Without both settings, a page that is still pending is not awaited, and the rewrite runs
  // without page context.
  if (!(settings.page_context && settings.ask_consent)) return std::nullopt;
  // The first poll runs at once; each later one sleeps first.
  for (int poll = 0; poll < kPagePolls; ++poll) {
    if (poll) std::this_thread::sleep_for(kPagePollGap);
    if (auto known = from_state(app.state.rewrite_page.snapshot())) return *known;
  }
  std::this_thread::sleep_for(kPagePollGap);
  return std::nullopt;
}

std::vector<lumiro::DiffSegment> diff_of(std::string_view old_text, std::string_view new_text) {
  std::vector<lumiro::DiffSegment> out;
  for (auto& seg : core::word_diff(old_text, new_text))
    out.push_back({std::string(core::diff_kind_name(seg.kind)), std::move(seg.text)});
  return out;
}

void emit_rewrite_final(App& app, lumiro::RewriteEvent event, std::string_view captured, std::string_view pack_id,
                        std::string result) {
  event.diff = diff_of(captured, result);
  event.flags = core::pack_flags(result, pack_id);
  event.text = std::move(result);
  event.done = true;
  app.events.rewrite(event);
}

}  // namespace

// Counts each switch from white space, or from the start, to another code point. UTF-8 is decoded
// so that a multi-byte character is one step; for example, "  one   two\n\nthree  " gives 3.
std::size_t word_count(std::string_view text) {
  std::size_t words = 0;
  bool in_word = false;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = core::decode_utf8(text, i);
    const bool space = core::is_white_space(c.cp);
    if (!space && !in_word) ++words;
    in_word = !space;
    i += c.len;
  }
  return words;
}

KeyLookup key_lookup(App& app) {
  // The lambda holds a reference to the key store, so it must not outlive APP.
  return [&keys = app.keys](std::string_view provider) { return keys.api_key_for(provider); };
}

void warm_up_task(App& app, lumiro::Settings settings) {
  // The model link is captured by reference and the settings by value, so the warm-up uses the
  // settings as they were when it was spawned.
  app.runtime.spawn([&link = app.models, settings = std::move(settings)] { warm_up(link, settings); });
}

std::string rewrite_cache_key(std::string_view provider, std::string_view model, std::string_view mode,
                              std::string_view pack, std::string_view extra, std::string_view page_block,
                              std::string_view captured) {
  std::string key;
  // Provider "a|b" with model "c" gives "3:a|b|1:c|..." while "a" with "b|c" gives
  // "1:a|3:b|c|...", so the two keys differ.
  for (std::string_view part : {provider, model, mode, pack, extra, page_block, captured})
    key += fmt::format("{}:{}|", part.size(), part);
  return key;
}

std::uint32_t rewrite_budget(std::string_view captured) {
  const std::uint64_t words = word_count(captured);
  // Three words give 4*3+512 = 524, which is raised to 1024; 129 words give 1028; 896 words or
  // more give 4096.
  return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(4 * words + 512, 1024, 4096));
}

void rewrite_task(App& app, RewriteJob job, const FlagSource& flags) {
  const ModeAndPack effective = resolve_mode_and_pack(job.mode, job.pack, job.extra);
  const std::string_view pack = pack_id(effective.pack);
  // True while no newer request or cancel has moved the rewrite generation past this job's.
  auto current = [&app, gen = job.gen] { return app.state.rewrite_gen.load(std::memory_order_acquire) == gen; };

  const std::optional<PageRecord> page = settle_page(app, job.settings);
  // A newer request arrived during the page wait, so this one ends without any event.
  if (!current()) return;

  lumiro::RewriteEvent event;
  event.gen = job.gen;
  if (page) {
    event.page_words = word_count(page->text);
    event.page_title = std::string(core::cut_chars(page->title, kPageTitleChars));
  }
  const std::string& captured = job.capture.text;
  const std::string block = page_block(page ? &*page : nullptr, captured);
  const std::string model = lumiro::model_for_provider(job.settings);
  const std::string key =
      rewrite_cache_key(job.settings.provider, model, effective.mode, pack, job.extra.value_or(""), block, captured);

  // On a hit, the final event is sent from inside the locked cache callback with zero timings, and
  // no request goes out.
  const bool hit = app.state.rewrite_cache.with([&](std::map<std::string, std::string>& cache) {
    auto it = cache.find(key);
    if (it == cache.end()) return false;
    lumiro::RewriteEvent cached = event;
    cached.first_ms = 0;
    cached.total_ms = 0;
    emit_rewrite_final(app, std::move(cached), captured, pack, it->second);
    return true;
  });
  if (hit) return;

  const lumiro::ProviderKind kind = lumiro::provider_kind(job.settings.provider);
  redact::RedactionMap map;
  // Placeholders replace private data only for providers that are not local; MAP collects them so
  // that answers can be restored.
  const bool redacting = job.settings.redact && !lumiro::provider_info(kind).local;
  const RewritePrompt prompt =
      build_rewrite_prompt(effective, job.extra, captured, job.capture.window.app, block, lumiro::app_data_dir(),
                           redacting ? &map : nullptr, flags);

  ChatRequest request;
  request.system = prompt.system;
  request.messages.push_back({"user", prompt.user});
  request.max_tokens = rewrite_budget(captured);
  request.temperature = effective.mode == "fix" ? 0.1 : 0.3;

  const Clock::time_point start = Clock::now();
  ProgressGate gate(start);
  std::optional<std::uint64_t> first_ms;
  // Every piece is appended to the gate, but a progress event goes out only when the gate says one
  // is due. FIRST_MS comes from the first piece received.
  auto on_text = [&](std::string_view piece) {
    if (!first_ms) first_ms = ms_since(start);
    if (!gate.add(piece)) return;
    lumiro::RewriteEvent progress;
    progress.gen = job.gen;
    progress.text = cut_text_block(redact::restore_placeholders(gate.answer(), map));
    progress.first_ms = first_ms;
    app.events.rewrite(progress);
  };
  auto outcome = chat_stream(app.models, key_lookup(app), job.settings, request, current, on_text);
  // A request overtaken during the stream sends no final event and is not cached.
  if (!current()) return;

  event.first_ms = first_ms;
  event.total_ms = ms_since(start);
  event.done = true;
  if (!outcome) {
    event.error = outcome.error();
    app.events.rewrite(event);
    return;
  }
  // A reply of only white space is reported as an error rather than emitted as empty text.
  if (core::is_blank(gate.answer())) {
    event.error = no_text_error();
    app.events.rewrite(event);
    return;
  }
  std::string result = cut_text_block(redact::restore_placeholders(gate.answer(), map));
  app.state.rewrite_cache.with([&](std::map<std::string, std::string>& cache) {
    // A full cache is emptied whole before the insert, so this insert never grows it past
    // kRewriteCacheLimit entries.
    if (cache.size() >= kRewriteCacheLimit) cache.clear();
    cache[key] = result;
  });
  emit_rewrite_final(app, std::move(event), captured, pack, std::move(result));
}

}  // namespace engine
