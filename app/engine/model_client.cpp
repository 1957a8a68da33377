/*
 * Builds and sends chat calls through the shared HTTP client and turns the replies into answer
 * text or into messages for the user. chat fetches a whole reply, while chat_stream gives each
 * attempt's body to a fresh StreamReader. The reader splits the body into lines, parses each data
 * event, strips reasoning and hands on only the text beyond what it has already emitted. When no
 * streamed attempt yields text, chat_stream falls back to one whole-reply chat call. Both calls
 * first look up the key and, for LM Studio with no model chosen, its first listed model, so a
 * missing key or model sends no chat request.
 */
#include "app/engine/model_client.hpp"

#include <fmt/core.h>

#include "app/engine/answer_cleanup.hpp"
#include "core/text.hpp"

namespace engine {
namespace {

using Json = nlohmann::json;

// Three counted streamed attempts; the uncounted resend without routing comes on top. The
// fall-back budget is also the floor that each empty attempt raises the next budget to.
constexpr int kMaxAttempts = 3;
constexpr std::uint32_t kFallbackBudget = 4096;
constexpr std::size_t kErrorBodyChars = 300;
constexpr std::chrono::milliseconds kModelListLimit{4'000};
constexpr std::chrono::milliseconds kWarmUpLimit{10'000};

// Takes the raw body rather than a message, so an empty body yields "The service returned 500. "
// with its trailing space.
std::string service_error(int status, std::string_view body) {
  return fmt::format("The service returned {}. {}", status, provider_error_message(body));
}

// Routing on and a refusal that names it: OpenRouter could not honour the
// routing object, so the request goes again without it.
bool routing_refused(int status, std::string_view message) {
  // The text match ignores case, and any 404 counts whatever its text says.
  return status == 404 || (status == 400 && core::to_lower(message).find("provider") != std::string::npos);
}

// Null when OBJECT is not a JSON object or lacks KEY, so callers can chain lookups on replies of
// any shape without throwing.
const Json* member(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

std::optional<std::string> string_member(const Json& object, std::string_view key) {
  const Json* v = member(object, key);
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

// Only an "error" object with a string "message" yields text; an "error" that is a string or a
// number yields nothing.
std::optional<std::string> error_message(const Json& value) {
  const Json* error = member(value, "error");
  if (!error || !error->is_object()) return std::nullopt;
  return string_member(*error, "message");
}

// Null for a missing, non-array or empty "choices"; choices after the first are ignored.
const Json* first_choice(const Json& event) {
  const Json* choices = member(event, "choices");
  if (!choices || !choices->is_array() || choices->empty()) return nullptr;
  return &(*choices)[0];
}

// Anthropic replies join the text of every content part that has a string "text" and skip the
// rest. For example, the parts O, image, K give "OK". Other kinds take choices[0].message.content,
// else an empty string.
std::string answer_of(ProviderKind kind, const Json& value) {
  std::string text;
  if (kind == ProviderKind::Anthropic) {
    const Json* content = member(value, "content");
    if (!content || !content->is_array()) return text;
    for (const auto& part : *content)
      if (auto piece = string_member(part, "text")) text += *piece;
    return text;
  }
  if (const Json* choice = first_choice(value))
    if (const Json* message = member(*choice, "message"))
      if (auto content = string_member(*message, "content")) text = std::move(*content);
  return text;
}

// Connect failures become the provider's hint; prepare and transfer failures pass the client's own
// description through unchanged.
std::string send_failure_text(const HttpError& error, ProviderKind kind) {
  if (error.kind == HttpFailure::Connect) return connection_hint(kind);
  return error.message;
}

}  // namespace

std::string connection_hint(ProviderKind kind) {
  switch (kind) {
    case ProviderKind::Ollama:
      return "Could not reach Ollama on this PC. Start it, then pull a model, for example: ollama pull llama3.2";
    case ProviderKind::LMStudio:
      return "Could not reach LM Studio on this PC. Open it, go to the Developer tab and switch on Start Server "
             "(port 1234).";
    default:
      return fmt::format("Could not reach {}. Check your internet connection.", lumiro::provider_info(kind).title);
  }
}

std::string provider_error_message(std::string_view body) {
  // Parsed without exceptions: a body that is not JSON, or JSON without error.message, falls back
  // to its cut-down text, and an empty body gives an empty message.
  Json value = Json::parse(body, nullptr, false);
  if (!value.is_discarded())
    if (auto message = error_message(value)) return *message;
  return std::string(core::cut_chars(body, kErrorBodyChars));
}

std::optional<std::string> parse_stream_delta(ProviderKind kind, const Json& event) {
  std::optional<std::string> text;
  if (kind == ProviderKind::Anthropic) {
    // Anthropic text sits in delta.text; a thinking delta carries none there and so yields
    // nothing.
    if (const Json* delta = member(event, "delta")) text = string_member(*delta, "text");
  } else if (const Json* choice = first_choice(event)) {
    if (const Json* delta = member(*choice, "delta")) text = string_member(*delta, "content");
  }
  if (text && text->empty()) text.reset();
  return text;
}

bool StreamReader::feed(std::string_view bytes) {
  // Once a line has ended the stream, later bytes are ignored and false is repeated, so the
  // transfer stays stopped.
  if (done_) return false;
  buffer_.append(bytes);
  std::size_t start = 0;
  // Each complete line goes to line() with its line feed. Bytes after the last line feed stay in
  // buffer_, so an event split across network pieces is read only when its line feed arrives.
  for (std::size_t lf; (lf = buffer_.find('\n', start)) != std::string::npos; start = lf + 1) {
    if (!line(std::string_view(buffer_).substr(start, lf + 1 - start))) {
      done_ = true;
      buffer_.clear();
      return false;
    }
  }
  buffer_.erase(0, start);
  return true;
}

void StreamReader::finish() {
  // The unfinished line is read here because no line feed will come for it; an error event in it
  // still sets error_.
  if (!done_ && !buffer_.empty()) {
    std::string rest = std::move(buffer_);
    buffer_.clear();
    if (!line(rest)) done_ = true;
  }
  // After an error event the held-back rest is dropped and the caller reports the error instead.
  if (error_) return;
  // The held-back rest counts only when there is something to see in it.
  const std::string cleaned = strip_reasoning(raw_, true);
  // The final pass of strip_reasoning may release text that the streaming pass held back. It is
  // handed over only if it still extends what was already emitted.
  if (cleaned.starts_with(emitted_) && !core::is_blank(std::string_view(cleaned).substr(emitted_.size())))
    hand_over(cleaned);
}

void StreamReader::hand_over(std::string_view cleaned) {
  // If cleaning changed text that was already emitted, nothing more is sent, because pieces cannot
  // be taken back, and emitted_ keeps its old value.
  if (!cleaned.starts_with(emitted_)) return;
  std::string_view rest = cleaned.substr(emitted_.size());
  on_text_(rest);
  got_text_ = true;
  emitted_ = std::string(cleaned);
}

bool StreamReader::line(std::string_view bytes) {
  // Invalid UTF-8 becomes U+FFFD before anything looks at the line.
  const std::string decoded = core::to_valid_utf8(bytes);
  std::string_view text = core::trim(decoded);
  // Only data lines matter; comments such as ": keep-alive", event names and blank lines are
  // skipped.
  if (!text.starts_with("data:")) return true;
  // substr(5) drops "data:" and the trim drops any space after it, so "data: x" and "data:x" both
  // work.
  std::string_view payload = core::trim(text.substr(5));
  // "[DONE]" ends the stream without an error, so any data after it in the same body is never
  // read.
  if (payload == "[DONE]") return false;
  Json event = Json::parse(payload, nullptr, false);
  // A payload that cannot be parsed is skipped and does not fail the stream.
  if (event.is_discarded()) return true;
  if (auto message = error_message(event)) {
    error_ = std::move(*message);
    return false;
  }
  // Events without choices, such as Anthropic's, leave finish_reason_ and saw_reasoning_ as they
  // were; chat_stream uses both for its closing message.
  if (const Json* choice = first_choice(event)) {
    if (auto reason = string_member(*choice, "finish_reason")) finish_reason_ = std::move(*reason);
    if (const Json* delta = member(*choice, "delta")) {
      auto reasoning = string_member(*delta, "reasoning");
      if (!reasoning) reasoning = string_member(*delta, "reasoning_content");
      if (reasoning && !reasoning->empty()) saw_reasoning_ = true;
    }
  }
  if (auto piece = parse_stream_delta(kind_, event)) {
    raw_ += *piece;
    // The non-final pass may hold back an unfinished tag. In the test, "<thi" emits nothing, and
    // the text flows again once "</think>" closes and its content is removed.
    const std::string cleaned = strip_reasoning(raw_, false);
    if (cleaned.size() > emitted_.size()) hand_over(cleaned);  // white space too, as it streams
  }
  return true;
}

std::expected<std::string, std::string> chat(const ModelLink& link, const KeyLookup& keys, const Settings& settings,
                                             const ChatRequest& request, std::uint32_t budget) {
  auto key = keys(settings.provider);
  if (!key) return std::unexpected(key.error());
  auto resolved = resolve_local_model(link, settings);
  if (!resolved) return std::unexpected(resolved.error());
  const ProviderKind kind = lumiro::provider_kind(resolved->provider);
  // Routing is asked for only with OpenRouter, and dropped if the service refuses it.
  CallOptions options{.stream = false, .fast = false, .routing = kind == ProviderKind::OpenRouter};

  // retried turns true after the first pass, so a routing refusal gets exactly one resend without
  // routing; every other non-200 status returns at once.
  for (bool retried = false;; retried = true) {
    auto body = build_request_body(*resolved, request, budget, options);
    auto response = link.http.fetch(build_request(link, *resolved, *key, body));
    if (!response) return std::unexpected(send_failure_text(response.error(), kind));
    if (response->status != 200) {
      const std::string message = provider_error_message(response->body);
      if (options.routing && !retried && routing_refused(response->status, message)) {
        options.routing = false;
        continue;
      }
      return std::unexpected(service_error(response->status, response->body));
    }
    Json value;
    try {
      // The throwing parse is used so that the library's own parse message reaches the caller.
      value = Json::parse(response->body);
    } catch (const Json::exception& e) {
      return std::unexpected(std::string(e.what()));
    }
    // Reasoning is stripped before trimming, so a reply that was only reasoning or white space
    // gives the no-text error.
    std::string answer = strip_reasoning(answer_of(kind, value), true);
    std::string trimmed(core::trim(answer));
    if (trimmed.empty()) return std::unexpected(no_text_error());
    return trimmed;
  }
}

std::expected<void, std::string> chat_stream(const ModelLink& link, const KeyLookup& keys, const Settings& settings,
                                             const ChatRequest& request, const std::function<bool()>& still_current,
                                             const std::function<void(std::string_view)>& on_text) {
  auto key = keys(settings.provider);
  if (!key) return std::unexpected(key.error());
  auto resolved = resolve_local_model(link, settings);
  if (!resolved) return std::unexpected(resolved.error());
  const ProviderKind kind = lumiro::provider_kind(resolved->provider);
  const bool local = lumiro::provider_info(kind).local;

  CallOptions options{.stream = true, .fast = resolved->fast_mode, .routing = kind == ProviderKind::OpenRouter};
  std::uint32_t budget = request.max_tokens;
  std::string finish_reason;
  bool saw_reasoning = false;

  // attempts is counted up front, and a routing refusal takes its count back so it does not use up
  // one of the three tries.
  for (int attempts = 0; attempts < kMaxAttempts;) {
    ++attempts;
    auto body = build_request_body(*resolved, request, budget, options);
    // A fresh reader for each attempt, so the text and flags of one attempt never leak into the
    // next.
    StreamReader reader(kind, on_text);
    int status = 0;
    std::string error_body;
    bool stale = false;
    HttpSink sink;
    sink.on_status = [&](int s) { status = s; };
    // A non-200 body is collected whole for the error message. A 200 body checks still_current
    // before each piece, and a false from feed (the end or an error event) stops the transfer.
    sink.on_body = [&](std::string_view piece) {
      if (status != 200) {
        error_body.append(piece);
        return true;
      }
      if (!still_current()) {
        stale = true;
        return false;
      }
      return reader.feed(piece);
    };
    sink.keep_waiting = [&] {
      if (still_current()) return true;
      stale = true;
      return false;
    };
    auto outcome = link.http.send(build_request(link, *resolved, *key, body), sink);
    if (!outcome) {
      // The order of checks matters. A break after a 200 reports the client's message as it is,
      // and an error status reports the service's error. A connect failure, or any failure with a
      // local server, gives the hint, and everything else gets the "Network error: " prefix.
      if (status == 200) return std::unexpected(outcome.error().message);  // broke off while reading
      if (status != 0) return std::unexpected(service_error(status, error_body));
      if (outcome.error().kind == HttpFailure::Connect || local) return std::unexpected(connection_hint(kind));
      return std::unexpected(fmt::format("Network error: {}", outcome.error().message));
    }
    // A stale call ends quietly even if the status was an error.
    if (stale) return {};
    if (status != 200) {
      const std::string message = provider_error_message(error_body);
      // A 400 in fast mode is retried without fast mode, and the retry counts as an attempt.
      if (status == 400 && options.fast) {
        options.fast = false;
        continue;
      }
      if (options.routing && routing_refused(status, message)) {
        options.routing = false;
        --attempts;
        continue;
      }
      return std::unexpected(service_error(status, error_body));
    }
    // finish must run before error() and got_text() are read, because the last unterminated line
    // may hold the error or the text.
    reader.finish();
    if (reader.error()) return std::unexpected(*reader.error());
    // finish_reason keeps the latest non-empty value; saw_reasoning stays true once any attempt
    // showed reasoning.
    if (!reader.finish_reason().empty()) finish_reason = reader.finish_reason();
    saw_reasoning = saw_reasoning || reader.saw_reasoning();
    if (reader.got_text()) return {};
    options.fast = false;
    // A budget of 1500 becomes 4500 and then 13500, while 400 becomes 4096 and then 12288 because
    // of the floor.
    budget = std::max<std::uint32_t>(budget * 3, kFallbackBudget);
  }

  // After three attempts without text, one whole-reply call with the fixed budget follows, and its
  // cleaned answer arrives as a single piece. Its own error is dropped in favour of the reason
  // below.
  if (auto answer = chat(link, keys, *resolved, request, kFallbackBudget); answer && !answer->empty()) {
    on_text(*answer);
    return {};
  }
  // Reasoning seen in any attempt wins over a length stop: a thinking event followed by a length
  // stop gives the thinking message.
  const std::string_view reason = saw_reasoning              ? "It spent its whole limit thinking before it wrote anything."
                                  : finish_reason == "length" ? "It hit its length limit."
                                                              : "It sent an empty reply.";
  return std::unexpected(
      fmt::format("The model returned no text. {} Pick a different model in Settings, or turn off Fast mode.", reason));
}

std::expected<std::vector<std::string>, std::string> list_models(const ModelLink& link, ProviderKind kind) {
  HttpRequest request;
  request.method = "GET";
  request.url = link.routes.models_url(kind);
  request.timeout = kModelListLimit;
  auto response = link.http.fetch(request);
  // The request carries no key, and any transport failure becomes the connection hint in place of
  // the client's message.
  if (!response) return std::unexpected(connection_hint(kind));
  Json value = Json::parse(response->body, nullptr, false);
  // A body that is not JSON also gives the hint. JSON without a "data" array, such as an error
  // body with status 500, gives an empty list.
  if (value.is_discarded()) return std::unexpected(connection_hint(kind));
  std::vector<std::string> ids;
  const Json* data = member(value, "data");
  if (!data || !data->is_array()) return ids;
  for (const auto& entry : *data)
    if (auto id = string_member(entry, "id"); id && id->find("embed") == std::string::npos) ids.push_back(*id);
  return ids;
}

std::expected<Settings, std::string> resolve_local_model(const ModelLink& link, const Settings& settings) {
  Settings copy = settings;
  // Only LM Studio with no model chosen asks its server; every other case returns the copy
  // unchanged.
  if (lumiro::provider_kind(copy.provider) != ProviderKind::LMStudio || !lumiro::model_for_provider(copy).empty())
    return copy;
  auto ids = list_models(link, ProviderKind::LMStudio);
  if (!ids) return std::unexpected(ids.error());
  if (ids->empty()) return std::unexpected(std::string("LM Studio has no model yet. Download one in LM Studio first."));
  // The first listed model is written into the copy, so the caller's settings stay as they were.
  copy.models[copy.provider] = ids->front();
  return copy;
}

void warm_up(const ModelLink& link, const Settings& settings) {
  const ProviderKind kind = lumiro::provider_kind(settings.provider);
  // Local providers are skipped. The reply and any failure are ignored, since only the connection
  // left in the pool matters for the chat request that follows.
  if (lumiro::provider_info(kind).local) return;
  HttpRequest request;
  request.method = "HEAD";
  request.url = link.routes.chat_url(kind);
  request.timeout = kWarmUpLimit;
  (void)link.http.fetch(request);
}

}  // namespace engine
