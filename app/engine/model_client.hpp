// Sending chat requests and reading what comes back: the whole answer, or
// server-sent events handed on piece by piece, with the retries, the
// fall-back and every message the user may see. Also the model lists, the
// warm-up and the connection hints.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/engine/chat_request.hpp"

namespace engine {

// The stored key of a provider id, empty for a local provider without one,
// or the missing-key message.
using KeyLookup = std::function<std::expected<std::string, std::string>(std::string_view provider_id)>;

inline constexpr std::string_view kNoText = "The model returned no text.";
inline std::string no_text_error() { return std::string(kNoText); }

std::string connection_hint(ProviderKind kind);

// The service's own explanation of a refused request: error.message of a
// JSON body, else the body's first 300 characters.
std::string provider_error_message(std::string_view body);

// The answer text one stream event carries; nothing for an empty one.
std::optional<std::string> parse_stream_delta(ProviderKind kind, const nlohmann::json& event);

// Turns the bytes of one streamed attempt into answer text. Lines end with a
// line feed; whatever follows the last one is read at the end of the body,
// so a final event without its line feed still counts.
class StreamReader {
 public:
  // ON_TEXT gets each new piece of cleaned answer text.
  StreamReader(ProviderKind kind, std::function<void(std::string_view)> on_text)
      : kind_(kind), on_text_(std::move(on_text)) {}

  // False once the stream is over: "[DONE]" or an error event.
  bool feed(std::string_view bytes);
  // At the end of the body: the unfinished line, then the held-back rest.
  void finish();

  const std::optional<std::string>& error() const { return error_; }
  bool got_text() const { return got_text_; }
  bool saw_reasoning() const { return saw_reasoning_; }
  const std::string& finish_reason() const { return finish_reason_; }

 private:
  bool line(std::string_view bytes);  // false ends the stream
  void hand_over(std::string_view cleaned);

  ProviderKind kind_;
  std::function<void(std::string_view)> on_text_;
  std::string buffer_, raw_, emitted_, finish_reason_;
  std::optional<std::string> error_;
  bool done_ = false, got_text_ = false, saw_reasoning_ = false;
};

// The whole answer, cleaned and trimmed, or the user's message.
std::expected<std::string, std::string> chat(const ModelLink& link, const KeyLookup& keys, const Settings& settings,
                                             const ChatRequest& request, std::uint32_t budget);

// Streams the cleaned answer into ON_TEXT. Success also covers a reply left
// unread because STILL_CURRENT said no.
std::expected<void, std::string> chat_stream(const ModelLink& link, const KeyLookup& keys, const Settings& settings,
                                             const ChatRequest& request, const std::function<bool()>& still_current,
                                             const std::function<void(std::string_view)>& on_text);

// Model ids a provider's server offers, in its order, without embedding models.
std::expected<std::vector<std::string>, std::string> list_models(const ModelLink& link, ProviderKind kind);

// The settings for one call: with LM Studio and no model chosen, its first model.
std::expected<Settings, std::string> resolve_local_model(const ModelLink& link, const Settings& settings);

// A HEAD request to a cloud provider's chat endpoint, so a connection waits
// in the pool. Reports nothing.
void warm_up(const ModelLink& link, const Settings& settings);

}  // namespace engine
