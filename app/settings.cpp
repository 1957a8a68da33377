/*
 * Reads and writes the Settings record, both as settings.json and as the JSON that page commands
 * carry. Decoding rests on two tables kept in step by index: kFieldSpecs names each field and its
 * presence rule, and kApply holds the setter for the same slot. tj::record_fields maps an object
 * or a positional list onto those slots, and settings_from_value applies them in order. Encoding
 * writes the same fourteen keys in the same order. On the file path, a byte-order mark, a parse
 * error or a decode error each gives the whole default record; writing hands the formatted text to
 * replace_file with settings.tmp as the temporary path.
 */
#include "app/settings.hpp"

#include <fstream>
#include <iterator>
#include <set>

#include <fmt/core.h>

#include "app/folders.hpp"
#include "torvel-core/json/record.hpp"

namespace lumiro {
namespace {

namespace tj = torvel::json;
using Fail = std::unexpected<std::string>;

using Apply = tj::Status (*)(Settings&, const tj::Value&);

// Field is a pointer to a std::string member; a failed read needs no cleanup here because
// settings_from_value throws away the whole record on any error.
template <auto Field>
tj::Status set_text(Settings& s, const tj::Value& v) {
  return tj::read_string(v, s.*Field);
}

template <auto Field>
tj::Status set_flag(Settings& s, const tj::Value& v) {
  return tj::read_bool(v, s.*Field);
}

// Fractions and exponent forms are floats to the reader, so they fail here.
template <auto Field>
tj::Status set_count(Settings& s, const tj::Value& v) {
  // Read as 64 bits first so that a value above the u32 range is refused rather than cut down:
  // 5000000000 passes read_u64 and then fails the check below, while 4294967295 is stored as is.
  std::uint64_t n = 0;
  TORVEL_TRY(tj::read_u64(v, n));
  if (n > 0xFFFFFFFFull) return Fail(tj::value_error(v, "u32"));
  s.*Field = static_cast<std::uint32_t>(n);
  return {};
}

// Builds the map apart and moves it in only after every member has read. A key repeated inside
// models is allowed, because the top-level duplicate check does not look here, and the later value
// overwrites the earlier one: {"openai": "a", "openai": "b"} keeps "b".
tj::Status set_models(Settings& s, const tj::Value& v) {
  const tj::Object* object = v.as_object();
  if (!object) return Fail(tj::type_error(v, "a map"));
  std::map<std::string, std::string> models;
  for (const auto& member : *object) TORVEL_TRY(tj::read_string(member.value, models[member.key]));  // last wins
  s.models = std::move(models);
  return {};
}

// The vector is sized to the array up front and each element is read into its slot; the first
// element that is not a string stops the loop with that reader's error.
tj::Status set_blocked(Settings& s, const tj::Value& v) {
  const tj::Array* array = v.as_array();
  if (!array) return Fail(tj::type_error(v, "a sequence"));
  std::vector<std::string> blocked(array->size());
  for (std::size_t i = 0; i < array->size(); ++i) TORVEL_TRY(tj::read_string((*array)[i], blocked[i]));
  s.blocked = std::move(blocked);
  return {};
}

// Accepts any of the three numeric alternatives, so an integer such as 12 becomes 12.0, unlike
// set_count, which refuses floats. Null, strings and every other type fail with a type error that
// names f64.
tj::Status set_paused(Settings& s, const tj::Value& v) {
  if (const auto* d = std::get_if<double>(&v.data)) {
    s.paused_until = *d;
  } else if (const auto* i = std::get_if<std::int64_t>(&v.data)) {
    s.paused_until = static_cast<double>(*i);
  } else if (const auto* u = std::get_if<std::uint64_t>(&v.data)) {
    s.paused_until = static_cast<double>(*u);
  } else {
    return Fail(tj::type_error(v, "f64"));
  }
  return {};
}

// Field order: the order of the file and of the list form.
constexpr tj::FieldSpec kFieldSpecs[] = {
    {"provider", tj::Presence::Defaulted},         {"models", tj::Presence::Defaulted},
    {"fast_mode", tj::Presence::Defaulted},        {"redact", tj::Presence::Defaulted},
    {"page_context", tj::Presence::Defaulted},     {"ask_consent", tj::Presence::Defaulted},
    {"record_clipboard", tj::Presence::Defaulted}, {"keep_keys", tj::Presence::Defaulted},
    {"default_mode", tj::Presence::Defaulted},     {"default_pack", tj::Presence::Defaulted},
    {"blocked", tj::Presence::Defaulted},          {"clip_retention_days", tj::Presence::Defaulted},
    {"key_retention_hours", tj::Presence::Defaulted}, {"paused_until", tj::Presence::Defaulted},
};
// The setter at index i handles the field named by kFieldSpecs[i]. The static_assert below checks
// only that the two counts match, so moving an entry in one table and not the other pairs names
// with the wrong setters.
constexpr Apply kApply[] = {
    set_text<&Settings::provider>,          set_models,
    set_flag<&Settings::fast_mode>,         set_flag<&Settings::redact>,
    set_flag<&Settings::page_context>,      set_flag<&Settings::ask_consent>,
    set_flag<&Settings::record_clipboard>,  set_flag<&Settings::keep_keys>,
    set_text<&Settings::default_mode>,      set_text<&Settings::default_pack>,
    set_blocked,                            set_count<&Settings::clip_retention_days>,
    set_count<&Settings::key_retention_hours>, set_paused,
};
static_assert(std::size(kFieldSpecs) == std::size(kApply));

// The second name spells out the count of fourteen by hand; nothing ties it to the length of the
// tables.
constexpr tj::RecordSpec kRecord{"struct Settings", "struct Settings with 14 elements", kFieldSpecs};

// Converts nlohmann's tree into torvel's value type recursively, so command arguments pass through
// the same decoder as the file. nlohmann::json keeps object members in a sorted map, so they
// arrive sorted and already free of duplicates. Null, and any type not listed here, becomes null.
tj::Value to_value(const nlohmann::json& j) {
  switch (j.type()) {
    case nlohmann::json::value_t::boolean: return tj::Value{j.get<bool>()};
    case nlohmann::json::value_t::number_integer: return tj::Value{j.get<std::int64_t>()};
    case nlohmann::json::value_t::number_unsigned: return tj::Value{j.get<std::uint64_t>()};
    case nlohmann::json::value_t::number_float: return tj::Value{j.get<double>()};
    case nlohmann::json::value_t::string: return tj::Value{j.get<std::string>()};
    case nlohmann::json::value_t::array: {
      tj::Array items;
      for (const auto& item : j) items.push_back(to_value(item));
      return tj::Value{std::move(items)};
    }
    case nlohmann::json::value_t::object: {
      tj::Object members;
      for (const auto& [key, item] : j.items()) members.push_back({key, to_value(item)});
      return tj::Value{std::move(members)};
    }
    default: return tj::Value{nullptr};
  }
}

}  // namespace

// The set holds views into the keys of value, which stay valid for the whole call. record_fields
// gives one slot per field, null where the field is absent. Each present slot is then applied in
// table order, and the first setter that fails ends the decode with its message prefixed by the
// field name, as in "field `redact`: ...".
std::expected<Settings, std::string> settings_from_value(const tj::Value& value) {
  // A key given twice is refused even when the record has no such field.
  if (const tj::Object* object = value.as_object()) {
    std::set<std::string_view> keys;
    for (const auto& member : *object)
      if (!keys.insert(member.key).second) return Fail(tj::duplicate_field(member.key));
  }
  auto fields = tj::record_fields(value, kRecord);
  if (!fields) return Fail(fields.error());
  // Starts from the defaults, so every skipped slot keeps its default value.
  Settings s;
  for (std::size_t i = 0; i < std::size(kApply); ++i) {
    const tj::Value* v = (*fields)[i];
    if (!v) continue;
    if (auto ok = kApply[i](s, *v); !ok) return Fail(fmt::format("field `{}`: {}", kFieldSpecs[i].name, ok.error()));
  }
  return s;
}

std::expected<Settings, std::string> settings_from_json(const nlohmann::json& value) {
  return settings_from_value(to_value(value));
}

// Keys are inserted in kFieldSpecs order, which ordered_json preserves. The std::map is walked in
// key order, so models comes out with sorted keys.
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

// Indents by two spaces, leaves non-ASCII text as UTF-8 instead of escaping it, and with the
// replace handler substitutes invalid UTF-8 instead of throwing.
std::string format_settings(const Settings& s) {
  // nlohmann writes whole doubles with ".0", shortest round-trip digits
  // otherwise, and a non-finite value as null, as the file wants.
  return settings_to_json(s).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Each of the three failures returns the whole default record, never a partial one, so even valid
// keys in a faulty file are lost.
Settings parse_settings_file(std::string_view bytes) {
  // The parser would skip a byte-order mark silently; the file's rules refuse it.
  if (bytes.starts_with("\xEF\xBB\xBF")) return default_settings();
  auto value = torvel::json::parse(bytes);
  if (!value) return default_settings();
  auto s = settings_from_value(*value);
  return s ? std::move(*s) : default_settings();
}

// Binary mode keeps the bytes exactly as stored, so the byte-order-mark and UTF-8 checks see them
// unchanged. bad() after the read catches an I/O error partway through the file.
Settings read_settings(const std::filesystem::path& dir) {
  std::ifstream in(dir / "settings.json", std::ios::binary);
  if (!in) return default_settings();
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return default_settings();
  return parse_settings_file(bytes);
}

// The result is dropped. A failed write leaves the previous settings.json in place, as the tests
// check.
void write_settings(const std::filesystem::path& dir, const Settings& settings) {
  (void)replace_file(dir / "settings.json", dir / "settings.tmp", format_settings(settings));
}

}  // namespace lumiro
