/*
 * Builds error messages in fixed shapes and reads records and their leaf values from a parsed
 * `Value`. `record_fields` runs first. It maps an object's keys or an array's positions onto the
 * slots of a `Fields`, checking duplicates, missing required fields and length. The leaf readers
 * then fill struct members from those slots. `read_variant` resolves a bare name or a one-key
 * object to an index in a name list, and `read_unit_variant` also demands that the payload be
 * absent or null.
 */
#include "torvel-core/json/record.hpp"

#include <fmt/format.h>

namespace torvel::json {

std::string type_error(const Value& got, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", describe(got), expected);
}

std::string value_error(const Value& got, std::string_view expected) {
  return fmt::format("invalid value: {}, expected {}", describe(got), expected);
}

std::string missing_field(std::string_view key) { return fmt::format("missing field `{}`", key); }

std::string duplicate_field(std::string_view key) { return fmt::format("duplicate field `{}`", key); }

std::string invalid_length(std::size_t length, std::string_view expected) {
  return fmt::format("invalid length {}, expected {}", length, expected);
}

// Two names are joined by " or " ("`suffix` or `prefix`"); three or more are comma-joined after
// "one of"; no names gives a dedicated message.
std::string unknown_variant(std::string_view got, std::span<const std::string_view> names) {
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) list += i + 1 == names.size() && names.size() == 2 ? " or " : ", ";
    list += fmt::format("`{}`", names[i]);
  }
  if (names.empty()) return fmt::format("unknown variant `{}`, there are no variants", got);
  if (names.size() <= 2) return fmt::format("unknown variant `{}`, expected {}", got, list);
  return fmt::format("unknown variant `{}`, expected one of {}", got, list);
}

Result<Fields> record_fields(const Value& value, const RecordSpec& spec) {
  Fields fields;
  const std::size_t n = spec.fields.size();
  // Fields holds a fixed array of max_fields slots, so a longer spec is refused before any slot is
  // written.
  if (n > max_fields) return std::unexpected(fmt::format("{} has too many fields", spec.type_text));
  if (const Object* object = value.as_object()) {
    for (const Member& member : *object) {
      // Each member is matched by a linear scan of the spec, so a key naming no field simply finds
      // no slot and is skipped.
      for (std::size_t i = 0; i < n; ++i) {
        if (spec.fields[i].name != member.key) continue;
        // Only keys naming a field are checked for repeats, since only they occupy a slot.
        if (fields.values_[i] != nullptr) return std::unexpected(duplicate_field(member.key));
        fields.values_[i] = &member.value;
        break;
      }
    }
    for (std::size_t i = 0; i < n; ++i) {
      // Required is checked only after all members are seen, so key order never matters; Optional
      // and Defaulted slots stay null.
      if (fields.values_[i] == nullptr && spec.fields[i].presence == Presence::Required)
        return std::unexpected(missing_field(spec.fields[i].name));
    }
    return fields;
  }
  if (const Array* array = value.as_array()) {
    for (std::size_t i = 0; i < n; ++i) {
      if (i < array->size()) {
        fields.values_[i] = &(*array)[i];
      } else if (spec.fields[i].presence != Presence::Defaulted) {
        return std::unexpected(invalid_length(i, spec.array_text));
      }
    }
    if (array->size() > n)
      return std::unexpected(invalid_length(array->size(), "fewer elements in array"));
    return fields;
  }
  return std::unexpected(type_error(value, spec.type_text));
}

Status read_bool(const Value& value, bool& out) {
  const bool* b = value.as_bool();
  if (b == nullptr) return std::unexpected(type_error(value, "a boolean"));
  out = *b;
  return {};
}

Status read_optional_bool(const Value* value, std::optional<bool>& out) {
  if (value == nullptr || value->is_null()) {
    out.reset();
    return {};
  }
  bool b = false;
  TORVEL_TRY(read_bool(*value, b));
  out = b;
  return {};
}

Status read_u64(const Value& value, std::uint64_t& out) {
  // Positive integers may arrive as either integer kind, so both are accepted; a negative one is a
  // value error, and a double or non-number is a type error.
  if (const auto* u = std::get_if<std::uint64_t>(&value.data)) {
    out = *u;
    return {};
  }
  if (const auto* i = std::get_if<std::int64_t>(&value.data)) {
    if (*i < 0) return std::unexpected(value_error(value, "u64"));
    out = static_cast<std::uint64_t>(*i);
    return {};
  }
  return std::unexpected(type_error(value, "u64"));
}

Status read_string(const Value& value, std::string& out) {
  const std::string* s = value.as_string();
  if (s == nullptr) return std::unexpected(type_error(value, "a string"));
  out = *s;
  return {};
}

namespace {

Result<std::size_t> variant_index(std::string_view name, std::span<const std::string_view> names) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return i;
  }
  return std::unexpected(unknown_variant(name, names));
}

}  // namespace

Result<std::pair<std::size_t, const Value*>> read_variant(const Value& value,
                                                          std::span<const std::string_view> names) {
  if (const std::string* s = value.as_string()) {
    auto index = variant_index(*s, names);
    if (!index) return std::unexpected(index.error());
    return std::pair<std::size_t, const Value*>{*index, nullptr};
  }
  if (const Object* object = value.as_object()) {
    // The size check comes before the name lookup, so {"First": null, "Third": null} fails as a
    // map even though both names exist.
    if (object->size() != 1) return std::unexpected(type_error(value, "map with a single key"));
    auto index = variant_index(object->front().key, names);
    if (!index) return std::unexpected(index.error());
    return std::pair<std::size_t, const Value*>{*index, &object->front().value};
  }
  return std::unexpected(type_error(value, "variant identifier"));
}

Result<std::size_t> read_unit_variant(const Value& value, std::span<const std::string_view> names) {
  auto variant = read_variant(value, names);
  if (!variant) return std::unexpected(variant.error());
  // A bare string yields a null payload pointer, which passes like a JSON null payload.
  if (variant->second != nullptr && !variant->second->is_null())
    return std::unexpected(type_error(*variant->second, "unit variant"));
  return variant->first;
}

}  // namespace torvel::json
