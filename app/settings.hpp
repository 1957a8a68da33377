// The user's configuration and its file, settings.json.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "torvel-core/json/value.hpp"

namespace lumiro {

struct Settings {
  std::string provider = "openrouter";
  std::map<std::string, std::string> models;  // provider id -> model id
  bool fast_mode = true;
  bool redact = true;
  bool page_context = true;
  bool ask_consent = false;
  bool record_clipboard = true;
  bool keep_keys = true;
  std::string default_mode = "professional";
  std::string default_pack = "vantorix";
  std::vector<std::string> blocked{"1password.exe", "keepass.exe", "keepassxc.exe", "bitwarden.exe"};
  std::uint32_t clip_retention_days = 30;
  std::uint32_t key_retention_hours = 24;
  double paused_until = 0.0;  // seconds since 1970; paused while greater than now

  bool operator==(const Settings&) const = default;
};

inline Settings default_settings() { return Settings{}; }

// Decodes an object (or a list of the values in field order) by the file's
// rules: missing keys take defaults, unknown keys are dropped, a field given
// twice or a value of the wrong type is an error naming the field.
std::expected<Settings, std::string> settings_from_value(const torvel::json::Value& value);
// The same for a value that arrived with a page's command.
std::expected<Settings, std::string> settings_from_json(const nlohmann::json& value);

// The record as the JSON object the main window exchanges, keys in field order.
nlohmann::ordered_json settings_to_json(const Settings& settings);

// settings.json's bytes: two-space indentation, no final line break.
std::string format_settings(const Settings& settings);

// The whole file's bytes to a record; any fault gives the default record.
Settings parse_settings_file(std::string_view bytes);

// settings.json in DIR; the default record when it is missing or invalid.
Settings read_settings(const std::filesystem::path& dir);

// Writes settings.json in DIR through settings.tmp and a rename. Failures are
// silent by design: the live record keeps the change until the program ends.
void write_settings(const std::filesystem::path& dir, const Settings& settings);

}  // namespace lumiro
