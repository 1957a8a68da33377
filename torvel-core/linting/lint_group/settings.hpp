// The settings tree: titled groups of switches for single rules and choices
// of one rule among several, as people write them (JSON) and as the group
// builder uses them, and their flattening into a switch table.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "torvel-core/json/record.hpp"
#include "torvel-core/linting/lint_group/switches.hpp"

namespace torvel {

struct HumanReadableSetting;

struct HumanReadableStructuredConfig {
  std::vector<HumanReadableSetting> settings;
};

struct HumanBool {
  std::string name;
  bool state = false;
  std::optional<std::string> label;
};
struct HumanOneOfMany {
  std::vector<std::string> names;
  std::optional<std::string> name;
  std::optional<std::vector<std::string>> labels;
};
struct HumanGroup {
  std::optional<std::string> label;
  std::string description;
  HumanReadableStructuredConfig child;
};

struct HumanReadableSetting {
  std::variant<HumanBool, HumanOneOfMany, HumanGroup> node;
};

struct StructuredSetting;
using StructuredConfig = std::vector<StructuredSetting>;

struct StructuredBool {
  std::string name;
  bool state = false;
};
struct StructuredOneOfMany {
  std::vector<std::string> names;
  std::vector<std::string> labels;
  std::optional<std::size_t> selected;
};
struct StructuredGroup {
  std::string label;
  std::string description;
  StructuredConfig child;
};

struct StructuredSetting {
  std::variant<StructuredBool, StructuredOneOfMany, StructuredGroup> node;
};

// Reads one settings root (an object with "settings", or an array holding
// the list); the error is the JSON reader's message.
json::Result<HumanReadableStructuredConfig> structured_config_from_json(const json::Value& value);
// The same from text; anything but whitespace after the document is an error.
json::Result<HumanReadableStructuredConfig> structured_config_from_text(std::string_view text);

bool human_readable_config_valid(const std::vector<HumanReadableSetting>& settings);
std::optional<StructuredSetting> settings_node_convert(const HumanReadableSetting& setting);
std::optional<StructuredConfig> structured_config_convert(const std::vector<HumanReadableSetting>& settings);
bool structured_config_valid(const StructuredConfig& config);
// Later settings of a name replace earlier ones; nothing when the tree is
// not valid.
std::optional<LintGroupSwitches> config_from_structured(const StructuredConfig& config);

}  // namespace torvel
