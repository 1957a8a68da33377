/*
 * Combines switch tables and answers whether one rule is on; an Unset entry never overrides a
 * merge and never counts as on.
 */
#include "torvel-core/linting/lint_group/switches.hpp"

namespace torvel {

void config_merge(LintGroupSwitches& config, LintGroupSwitches other) {
  for (auto& [name, state] : other)
    if (state != SwitchState::Unset) config.insert_or_assign(name, state);
}

bool config_is_enabled(const LintGroupSwitches& config, std::string_view name) {
  if (config.empty()) return false;
  auto it = config.find(name);
  return it != config.end() && it->second == SwitchState::On;
}

}  // namespace torvel
