// Which rules of a group are on: rule name to on, off or unset. A name
// that is absent or unset counts as off.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace torvel {

enum class SwitchState : std::uint8_t { Off, On, Unset };

struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

using LintGroupSwitches = std::unordered_map<std::string, SwitchState, NameHash, std::equal_to<>>;

inline void config_set(LintGroupSwitches& config, std::string_view name, bool on) {
  config.insert_or_assign(std::string(name), on ? SwitchState::On : SwitchState::Off);
}

// Takes every on or off of `other`; names it leaves unset are ignored.
void config_merge(LintGroupSwitches& config, LintGroupSwitches other);

bool config_is_enabled(const LintGroupSwitches& config, std::string_view name);

}  // namespace torvel
