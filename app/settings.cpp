#include "app/settings.hpp"

#include <fstream>
#include <iterator>
#include <set>
#include <system_error>

#include <fcntl.h>
#include <fmt/core.h>
#include <unistd.h>

namespace lumiro {
namespace {

using Json = nlohmann::json;
using Fail = std::unexpected<std::string>;

std::string wrong(std::string_view key, std::string_view expected) {
  return fmt::format("\"{}\" must be {}", key, expected);
}

std::expected<std::string, std::string> text(const Json& v, std::string_view key) {
  if (!v.is_string()) return Fail(wrong(key, "a string"));
  return v.get<std::string>();
}

std::expected<bool, std::string> flag(const Json& v, std::string_view key) {
  if (!v.is_boolean()) return Fail(wrong(key, "true or false"));
  return v.get<bool>();
}

std::expected<std::uint32_t, std::string> count(const Json& v, std::string_view key) {
  // Fractions, exponent forms and negatives parse as float or signed.
  bool ok = (v.is_number_unsigned() && v.get<std::uint64_t>() <= 0xFFFFFFFFull) ||
            (v.is_number_integer() && !v.is_number_unsigned() && v.get<std::int64_t>() >= 0 &&
             v.get<std::int64_t>() <= 0xFFFFFFFFll);
  if (!ok) return Fail(wrong(key, "a whole number from 0 to 4294967295"));
  return static_cast<std::uint32_t>(v.get<std::uint64_t>());
}


template <auto Field>
std::expected<void, std::string> set_text(Settings& s, const Json& v, std::string_view key) {
  auto r = text(v, key);
  if (!r) return Fail(r.error());
  s.*Field = std::move(*r);
  return {};
}

struct FieldRule {
  std::string_view key;
  std::expected<void, std::string> (*apply)(Settings&, const Json&, std::string_view);
};

template <auto Field>
std::expected<void, std::string> set_flag(Settings& s, const Json& v, std::string_view key) {
  auto r = flag(v, key);
  if (!r) return Fail(r.error());
  s.*Field = *r;
  return {};
}

template <auto Field>
std::expected<void, std::string> set_count(Settings& s, const Json& v, std::string_view key) {
  auto r = count(v, key);
  if (!r) return Fail(r.error());
  s.*Field = *r;
  return {};
}

std::expected<void, std::string> set_models(Settings& s, const Json& v, std::string_view key) {
  if (!v.is_object()) return Fail(wrong(key, "an object of strings"));
  std::map<std::string, std::string> models;
  for (const auto& [id, model] : v.items()) {
    if (!model.is_string()) return Fail(wrong(key, "an object of strings"));
    models[id] = model.get<std::string>();
  }
  s.models = std::move(models);
  return {};
}

std::expected<void, std::string> set_blocked(Settings& s, const Json& v, std::string_view key) {
  if (!v.is_array()) return Fail(wrong(key, "a list of strings"));
  std::vector<std::string> blocked;
  for (const auto& item : v) {
    if (!item.is_string()) return Fail(wrong(key, "a list of strings"));
    blocked.push_back(item.get<std::string>());
  }
  s.blocked = std::move(blocked);
  return {};
}

std::expected<void, std::string> set_paused(Settings& s, const Json& v, std::string_view key) {
  if (!v.is_number()) return Fail(wrong(key, "a number"));
  s.paused_until = v.get<double>();
  return {};
}

// Field order: the order of the file and of the list form.
constexpr FieldRule kFields[] = {
    {"provider", set_text<&Settings::provider>},
    {"models", set_models},
    {"fast_mode", set_flag<&Settings::fast_mode>},
    {"redact", set_flag<&Settings::redact>},
    {"page_context", set_flag<&Settings::page_context>},
    {"ask_consent", set_flag<&Settings::ask_consent>},
    {"record_clipboard", set_flag<&Settings::record_clipboard>},
    {"keep_keys", set_flag<&Settings::keep_keys>},
    {"default_mode", set_text<&Settings::default_mode>},
    {"default_pack", set_text<&Settings::default_pack>},
    {"blocked", set_blocked},
    {"clip_retention_days", set_count<&Settings::clip_retention_days>},
    {"key_retention_hours", set_count<&Settings::key_retention_hours>},
    {"paused_until", set_paused},
};
constexpr std::size_t kFieldCount = std::size(kFields);

}  // namespace

std::expected<Settings, std::string> settings_from_json(const Json& value) {
  Settings s;
  if (value.is_object()) {
    for (const auto& rule : kFields) {
      auto it = value.find(rule.key);
      if (it == value.end()) continue;
      if (auto r = rule.apply(s, *it, rule.key); !r) return Fail(r.error());
    }
    return s;
  }
  if (value.is_array()) {
    if (value.size() > kFieldCount) return Fail(fmt::format("the list holds more than {} values", kFieldCount));
    for (std::size_t i = 0; i < value.size(); ++i)
      if (auto r = kFields[i].apply(s, value[i], kFields[i].key); !r) return Fail(r.error());
    return s;
  }
  return Fail(std::string("the settings must be an object"));
}

nlohmann::ordered_json settings_to_json(const Settings& s) {
  nlohmann::ordered_json models = nlohmann::ordered_json::object();
  for (const auto& [id, model] : s.models) models[id] = model;
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["provider"] = s.provider;
  j["models"] = std::move(models);
  j["fast_mode"] = s.fast_mode;
  j["redact"] = s.redact;
  j["page_context"] = s.page_context;
  j["ask_consent"] = s.ask_consent;
  j["record_clipboard"] = s.record_clipboard;
  j["keep_keys"] = s.keep_keys;
  j["default_mode"] = s.default_mode;
  j["default_pack"] = s.default_pack;
  j["blocked"] = s.blocked;
  j["clip_retention_days"] = s.clip_retention_days;
  j["key_retention_hours"] = s.key_retention_hours;
  j["paused_until"] = s.paused_until;
  return j;
}

std::string format_settings(const Settings& s) {
  // nlohmann writes whole doubles with ".0", shortest round-trip digits
  // otherwise, and a non-finite value as null, as the file wants.
  return settings_to_json(s).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

Settings parse_settings_file(std::string_view bytes) {
  // The parser would skip a byte-order mark silently; the file's rules refuse it.
  if (bytes.starts_with("\xEF\xBB\xBF")) return default_settings();
  bool duplicate = false;
  std::vector<std::set<std::string>> seen;  // keys of the objects open at each depth
  auto watch = [&](int depth, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
        seen.resize(static_cast<std::size_t>(depth) + 1);
        seen[static_cast<std::size_t>(depth)].clear();
        break;
      case Json::parse_event_t::key:
        // Only the top object's keys must be unique; inside "models" the last wins.
        if (depth == 1 && !seen.empty() && !seen[0].insert(parsed.get<std::string>()).second) duplicate = true;
        break;
      default:
        break;
    }
    return true;
  };
  Json value = Json::parse(bytes.begin(), bytes.end(), watch, /*allow_exceptions=*/false);
  if (value.is_discarded() || duplicate) return default_settings();
  auto s = settings_from_json(value);
  return s ? std::move(*s) : default_settings();
}

Settings read_settings(const std::filesystem::path& dir) {
  std::ifstream in(dir / "settings.json", std::ios::binary);
  if (!in) return default_settings();
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return default_settings();
  return parse_settings_file(bytes);
}

void write_settings(const std::filesystem::path& dir, const Settings& settings) {
  const std::string bytes = format_settings(settings);
  const auto tmp = dir / "settings.tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  std::size_t done = 0;
  bool ok = true;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (!ok) return;
  std::error_code ec;
  std::filesystem::rename(tmp, dir / "settings.json", ec);
}

}  // namespace lumiro
