// Model requests: the routes to the providers, the request record callers
// fill, the JSON body for each provider, and the prepared HTTP request.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/engine/http_client.hpp"
#include "app/providers.hpp"
#include "app/settings.hpp"

namespace engine {

using lumiro::ProviderKind;
using lumiro::Settings;

// Where each provider is reached. The real table is the providers' own
// origins; tests swap in a local server's origin and keep the paths.
class ProviderRoutes {
 public:
  ProviderRoutes() = default;
  // ORIGIN is "scheme://host[:port]" without a path.
  void set_origin(ProviderKind kind, std::string origin);
  std::string chat_url(ProviderKind kind) const;
  // The chat URL with "/chat/completions" turned into "/models"; the
  // messages endpoint stays as it is.
  std::string models_url(ProviderKind kind) const;

 private:
  std::array<std::optional<std::string>, lumiro::kProviders.size()> origins_;
};

// What a model call reaches beyond the settings: the HTTP client and the
// routes. The program's own one is built once.
struct ModelLink {
  const HttpClient& http;
  ProviderRoutes routes;
};
const ModelLink& real_model_link();

struct ChatMessage {
  std::string role;  // "system", "user" or "assistant"
  std::string content;
  bool operator==(const ChatMessage&) const = default;
};

struct ChatRequest {
  std::string system;
  std::vector<ChatMessage> messages;  // after the system prompt
  double temperature = 0.3;
  std::uint32_t max_tokens = 1024;
};

struct CallOptions {
  bool stream = false;
  bool fast = false;
  bool routing = false;  // OpenRouter's provider-routing object
};

// Anthropic models that take the server-side fall-back (body key and beta header).
bool anthropic_fallback_model(std::string_view model);

// The body object; its keys, nested ones included, come out in ascending
// byte order.
nlohmann::json build_request_body(const Settings& settings, const ChatRequest& request, std::uint32_t budget,
                                  const CallOptions& options);

// POST to the provider's chat endpoint with the authentication and extra
// headers. KEY is empty for the local providers.
HttpRequest build_request(const ModelLink& link, const Settings& settings, std::string_view key,
                          const nlohmann::json& body);

}  // namespace engine
