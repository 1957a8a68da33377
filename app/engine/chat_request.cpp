/*
 * Turns a chat request and the settings into a provider-specific JSON body and a POST request.
 * ProviderRoutes builds the URL: either a per-provider origin override joined to that provider's
 * fixed chat path, or the provider's full default URL. build_request_body picks the provider from
 * settings.provider and writes only the keys that provider takes. build_request serialises that
 * body and adds the provider's authentication headers. Both functions call
 * anthropic_fallback_model on the same resolved model, so the fallback body key and its beta
 * header always appear together.
 */
#include "app/engine/chat_request.hpp"

#include <cmath>

namespace engine {
namespace {

using Json = nlohmann::json;

// Floor for Anthropic's max_tokens: a budget of 400 is sent as 1024, while 5000 is sent unchanged.
constexpr std::uint32_t kAnthropicMinTokens = 1024;
constexpr std::string_view kChatSuffix = "/chat/completions";

Json message_json(std::string_view role, std::string_view content) {
  return Json{{"content", std::string(content)}, {"role", std::string(role)}};
}

}  // namespace

void ProviderRoutes::set_origin(ProviderKind kind, std::string origin) {
  // Slots are indexed by the enum's numeric value, one per entry of kProviders. Setting an origin
  // again replaces the earlier one. Only the origin is stored, so chat_url keeps the provider's
  // own path.
  origins_[static_cast<std::size_t>(kind)] = std::move(origin);
}

std::string ProviderRoutes::chat_url(ProviderKind kind) const {
  const auto& chat = lumiro::provider_info(kind).chat;
  // With an override only the origin changes: a local host:port set for Gemini yields that origin
  // followed by Gemini's usual chat path.
  if (const auto& origin = origins_[static_cast<std::size_t>(kind)]) return *origin + std::string(chat.path);
  return chat.url();
}

std::string ProviderRoutes::models_url(ProviderKind kind) const {
  std::string url = chat_url(kind);
  // Only a URL ending in the chat-completions suffix changes, so .../v1/chat/completions becomes
  // .../v1/models. The Anthropic messages URL comes back unchanged.
  if (url.size() >= kChatSuffix.size() && url.ends_with(kChatSuffix))
    url.replace(url.size() - kChatSuffix.size(), kChatSuffix.size(), "/models");
  return url;
}

const ModelLink& real_model_link() {
  // Built on the first call from the process-wide client and routes with no overrides, then shared
  // by every later caller.
  static const ModelLink link{http_client(), ProviderRoutes{}};
  return link;
}

bool anthropic_fallback_model(std::string_view model) {
  // Case-sensitive prefix tests: claude-opus-5-1-latest matches, while claude-sonnet-5 does not,
  // because it lacks the second -5.
  return model.starts_with("claude-opus-5") || model.starts_with("claude-sonnet-5-5") ||
         model.starts_with("claude-fable");
}

Json build_request_body(const Settings& settings, const ChatRequest& request, std::uint32_t budget,
                        const CallOptions& options) {
  const ProviderKind kind = lumiro::provider_kind(settings.provider);
  const std::string model = lumiro::model_for_provider(settings);
  Json body = Json::object();  // sorted keys: ascending byte order on the wire
  body["model"] = model;
  body["stream"] = options.stream;

  // Anthropic takes the system prompt as a top-level field and only the caller's turns in
  // messages. Every other provider gets the prompt as a leading system message instead.
  if (kind == ProviderKind::Anthropic) {
    body["max_tokens"] = std::max(budget, kAnthropicMinTokens);
    body["system"] = request.system;
    Json messages = Json::array();
    for (const auto& m : request.messages) messages.push_back(message_json(m.role, m.content));
    body["messages"] = std::move(messages);
    if (options.fast) body["output_config"] = Json{{"effort", "low"}};
    // Uses the same check as build_request, which adds the matching beta header.
    if (anthropic_fallback_model(model)) body["fallbacks"] = "default";
    return body;
  }

  Json messages = Json::array();
  // Added even when the system prompt is empty, as a message whose content is empty.
  messages.push_back(message_json("system", request.system));
  for (const auto& m : request.messages) messages.push_back(message_json(m.role, m.content));
  body["messages"] = std::move(messages);

  if (kind == ProviderKind::OpenAI) {
    // OpenAI gets no temperature key at all, whatever request.temperature holds.
    body["max_completion_tokens"] = budget;
    if (options.fast) body["reasoning_effort"] = "minimal";
    return body;
  }

  body["max_tokens"] = budget;
  // NaN and infinity have no JSON number form, so they go out as null.
  body["temperature"] = std::isfinite(request.temperature) ? Json(request.temperature) : Json(nullptr);
  switch (kind) {
    case ProviderKind::OpenRouter:
      if (options.fast) body["reasoning"] = Json{{"enabled", false}};
      if (options.routing) body["provider"] = Json{{"data_collection", "deny"}, {"sort", "latency"}};
      break;
    case ProviderKind::Gemini:
      if (options.fast) body["reasoning_effort"] = "low";
      break;
    case ProviderKind::Ollama:
      body["keep_alive"] = "30m";
      break;
    // The remaining kinds take only the shared keys.
    default:
      break;
  }
  return body;
}

HttpRequest build_request(const ModelLink& link, const Settings& settings, std::string_view key, const Json& body) {
  const ProviderKind kind = lumiro::provider_kind(settings.provider);
  HttpRequest request;
  request.method = "POST";
  request.url = link.routes.chat_url(kind);
  // Compact output. Invalid UTF-8 in any string is replaced instead of making dump throw.
  request.body = body.dump(-1, ' ', false, Json::error_handler_t::replace);
  request.headers.emplace_back("Content-Type", "application/json");
  // Content-Type always comes first. The key goes only into headers, never into the body. Local
  // providers get no auth header, so KEY is ignored for them.
  switch (kind) {
    case ProviderKind::OpenRouter:
      request.headers.emplace_back("Authorization", "Bearer " + std::string(key));
      request.headers.emplace_back("X-Title", "Lumiro");
      break;
    case ProviderKind::OpenAI:
    case ProviderKind::Gemini:
    case ProviderKind::Vercel:
      request.headers.emplace_back("Authorization", "Bearer " + std::string(key));
      break;
    case ProviderKind::Anthropic:
      request.headers.emplace_back("x-api-key", std::string(key));
      request.headers.emplace_back("anthropic-version", "2026-10-21");
      if (anthropic_fallback_model(lumiro::model_for_provider(settings)))
        request.headers.emplace_back("anthropic-beta", "server-side-fallback-2026-07-01");
      break;
    case ProviderKind::Ollama:
    case ProviderKind::LMStudio:
      break;
  }
  return request;
}

}  // namespace engine
