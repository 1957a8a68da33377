/*
 * Lookups over the kProviders table: an endpoint's URL, a provider's kind by id, the model for the
 * configured provider, and the list of providers as JSON.
 */
#include "app/providers.hpp"

#include <fmt/core.h>

namespace lumiro {

std::string Endpoint::url() const {
  // The port is left out only for https on 443 and http on 80; http on 443, for example, gets
  // ":443".
  bool standard = (scheme == "https" && port == 443) || (scheme == "http" && port == 80);
  if (standard) return fmt::format("{}://{}{}", scheme, host, path);
  return fmt::format("{}://{}:{}{}", scheme, host, port, path);
}

ProviderKind provider_kind(std::string_view id) {
  for (const auto& p : kProviders)
    if (p.id == id) return p.kind;
  // An id not in the table falls back to OpenRouter.
  return ProviderKind::OpenRouter;
}

std::string model_for_provider(const Settings& settings) {
  auto it = settings.models.find(settings.provider);
  // An empty stored model counts as unset and falls through to the provider's default.
  if (it != settings.models.end() && !it->second.empty()) return it->second;
  return std::string(provider_info(provider_kind(settings.provider)).default_model);
}

nlohmann::json providers_json() {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& p : kProviders)
    list.push_back({{"id", p.id}, {"title", p.title}, {"local", p.local}, {"model", p.default_model}});
  return list;
}

}  // namespace lumiro
