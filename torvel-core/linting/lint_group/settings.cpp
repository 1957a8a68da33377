/*
 * Turns a JSON settings tree into a table of rule switches in three stages. The first stage, from
 * text or a parsed value, builds the human-readable tree, one read_setting per element, and
 * recurses into each Group's child root. The second stage checks that tree and converts it to the
 * structured form, where labels are always filled in and a choice becomes an index. The third
 * stage checks the structured tree and flattens it depth-first into switches. Each stage reports
 * failure as a whole, with the reader's error or nullopt, and never hands back a partial result.
 */
#include "torvel-core/linting/lint_group/settings.hpp"

#include <algorithm>
#include <array>

namespace torvel {
namespace {

using json::FieldSpec;
using json::Presence;
using json::RecordSpec;
using json::Result;
using json::Status;
using json::Value;

// The second name is the one the reader's errors use for an array root of the wrong length; the
// reader tests expect "with 1 element" for an empty array root.
constexpr FieldSpec root_fields[] = {{"settings", Presence::Required}};
constexpr RecordSpec root_spec{"struct HumanReadableStructuredConfig",
                               "struct HumanReadableStructuredConfig with 1 element", root_fields};

// A Bool may leave its label out of the array form too; a OneOfMany's name
// must hold its place there (null allowed).
constexpr FieldSpec bool_fields[] = {
    {"name", Presence::Required}, {"state", Presence::Required}, {"label", Presence::Defaulted}};
// record_fields hands back one Value pointer per field in this listed order, so the reads below
// index name, state and label as 0, 1 and 2.
constexpr RecordSpec bool_spec{"struct variant HumanReadableSetting::Bool",
                               "struct variant HumanReadableSetting::Bool with 3 elements", bool_fields};
constexpr FieldSpec one_of_many_fields[] = {
    {"names", Presence::Required}, {"name", Presence::Optional}, {"labels", Presence::Defaulted}};
// Only "names" must hold a value; a missing or null "name" means nothing is chosen, and missing or
// null "labels" means the names double as labels.
constexpr RecordSpec one_of_many_spec{"struct variant HumanReadableSetting::OneOfMany",
                                      "struct variant HumanReadableSetting::OneOfMany with 3 elements",
                                      one_of_many_fields};
// A Group's label may be null or absent, but its description and child are required; the array
// [null, "d"] is rejected for its length.
constexpr FieldSpec group_fields[] = {
    {"label", Presence::Optional}, {"description", Presence::Required}, {"child", Presence::Required}};
constexpr RecordSpec group_spec{"struct variant HumanReadableSetting::Group",
                                "struct variant HumanReadableSetting::Group with 3 elements", group_fields};

// The order is the switch order in read_setting: index 0 is Bool, 1 is OneOfMany and everything
// else is Group.
constexpr std::array<std::string_view, 3> variant_names = {"Bool", "OneOfMany", "Group"};

// An absent field (nullptr) and an explicit null both give nullopt; out is reset first, so a
// failed read leaves it empty.
Status read_optional_string(const Value* value, std::optional<std::string>& out) {
  out.reset();
  if (value == nullptr || value->is_null()) return {};
  std::string s;
  TORVEL_TRY(json::read_string(*value, s));
  out = std::move(s);
  return {};
}

// Anything but an array fails with the "a sequence" type error, and every element must be a
// string; the first bad element stops the read.
Status read_strings(const Value& value, std::vector<std::string>& out) {
  const json::Array* array = value.as_array();
  if (array == nullptr) return std::unexpected(json::type_error(value, "a sequence"));
  out.clear();
  for (const Value& v : *array) {
    std::string s;
    TORVEL_TRY(json::read_string(v, s));
    out.push_back(std::move(s));
  }
  return {};
}

Result<HumanReadableSetting> read_setting(const Value& value) {
  auto variant = json::read_variant(value, variant_names);
  if (!variant) return std::unexpected(variant.error());
  // A bare variant name carries no fields at all.
  static const Value null_payload;
  // With the shared null payload, record_fields fails with the variant's own record name, which
  // the "bare variant string" reader test expects.
  const Value& payload = variant->second != nullptr ? *variant->second : null_payload;
  switch (variant->first) {
    case 0: {
      auto f = json::record_fields(payload, bool_spec);
      if (!f) return std::unexpected(f.error());
      HumanBool b;
      // Required fields are dereferenced directly, relying on record_fields failing when one is
      // missing.
      TORVEL_TRY(json::read_string(*(*f)[0], b.name));
      TORVEL_TRY(json::read_bool(*(*f)[1], b.state));
      TORVEL_TRY(read_optional_string((*f)[2], b.label));
      return HumanReadableSetting{std::move(b)};
    }
    case 1: {
      auto f = json::record_fields(payload, one_of_many_spec);
      if (!f) return std::unexpected(f.error());
      HumanOneOfMany o;
      TORVEL_TRY(read_strings(*(*f)[0], o.names));
      TORVEL_TRY(read_optional_string((*f)[1], o.name));
      // labels stays nullopt unless a non-null value is present, which lets the convert stage fall
      // back to names.
      if (const Value* labels = (*f)[2]; labels != nullptr && !labels->is_null()) {
        o.labels.emplace();
        TORVEL_TRY(read_strings(*labels, *o.labels));
      }
      return HumanReadableSetting{std::move(o)};
    }
    default: {
      auto f = json::record_fields(payload, group_spec);
      if (!f) return std::unexpected(f.error());
      HumanGroup g;
      TORVEL_TRY(read_optional_string((*f)[0], g.label));
      TORVEL_TRY(json::read_string(*(*f)[1], g.description));
      // The child is a full settings root, so it is read through the same entry point and may
      // itself be in object or array form.
      auto child = structured_config_from_json(*(*f)[2]);
      if (!child) return std::unexpected(child.error());
      g.child = std::move(*child);
      return HumanReadableSetting{std::move(g)};
    }
  }
}

}  // namespace

// Fields other than "settings" are ignored. The first element that fails to read ends the whole
// read with its error.
Result<HumanReadableStructuredConfig> structured_config_from_json(const Value& value) {
  auto f = json::record_fields(value, root_spec);
  if (!f) return std::unexpected(f.error());
  // "settings" must be an array; an object or scalar gives the same "a sequence" error as
  // read_strings.
  const json::Array* list = (*f)[0]->as_array();
  if (list == nullptr) return std::unexpected(json::type_error(*(*f)[0], "a sequence"));
  HumanReadableStructuredConfig config;
  config.settings.reserve(list->size());
  for (const Value& node : *list) {
    auto setting = read_setting(node);
    if (!setting) return std::unexpected(setting.error());
    config.settings.push_back(std::move(*setting));
  }
  return config;
}

// A parse error is returned as is; only a parsed document reaches the record checks.
Result<HumanReadableStructuredConfig> structured_config_from_text(std::string_view text) {
  // The parser itself refuses anything but whitespace after the document.
  auto value = json::parse(text);
  if (!value) return std::unexpected(value.error());
  return structured_config_from_json(*value);
}

// A Bool always passes. A OneOfMany needs as many labels as names, when labels are given, and its
// chosen name must be among the names. A Group passes only if its child list does. For example,
// names ["A", "B"] with labels ["a"] is invalid.
bool human_readable_config_valid(const std::vector<HumanReadableSetting>& settings) {
  for (const HumanReadableSetting& s : settings) {
    if (const auto* o = std::get_if<HumanOneOfMany>(&s.node)) {
      if (o->labels && o->labels->size() != o->names.size()) return false;
      if (o->name && std::ranges::find(o->names, *o->name) == o->names.end()) return false;
    } else if (const auto* g = std::get_if<HumanGroup>(&s.node)) {
      if (!human_readable_config_valid(g->child.settings)) return false;
    }
  }
  return true;
}

// The Bool's label is dropped. Missing labels become a copy of names, and a missing group label
// becomes the empty string. The choice is stored as the index of the first equal name, so names
// [X, Y, Z] with name Y gives selected 1, and a repeated name resolves to its first place.
std::optional<StructuredSetting> settings_node_convert(const HumanReadableSetting& setting) {
  if (const auto* b = std::get_if<HumanBool>(&setting.node)) return StructuredSetting{StructuredBool{b->name, b->state}};
  if (const auto* o = std::get_if<HumanOneOfMany>(&setting.node)) {
    StructuredOneOfMany out{o->names, o->labels.value_or(o->names), std::nullopt};
    if (o->name) {
      auto it = std::ranges::find(o->names, *o->name);
      if (it == o->names.end()) return std::nullopt;
      out.selected = static_cast<std::size_t>(it - o->names.begin());
    }
    return StructuredSetting{std::move(out)};
  }
  // After Bool and OneOfMany, Group is the only alternative left, so std::get cannot throw here.
  const auto& g = std::get<HumanGroup>(setting.node);
  // The nested call validates the child list again, and any failure there makes this whole node
  // fail.
  auto child = structured_config_convert(g.child.settings);
  if (!child) return std::nullopt;
  return StructuredSetting{StructuredGroup{g.label.value_or(""), g.description, std::move(*child)}};
}

// The whole list, nested groups included, is validated before any node is converted, so an error
// deep in a group refuses everything.
std::optional<StructuredConfig> structured_config_convert(const std::vector<HumanReadableSetting>& settings) {
  if (!human_readable_config_valid(settings)) return std::nullopt;
  StructuredConfig out;
  out.reserve(settings.size());
  for (const HumanReadableSetting& s : settings) {
    auto node = settings_node_convert(s);
    if (!node) return std::nullopt;
    out.push_back(std::move(*node));
  }
  return out;
}

// Lengths must match, and selected must be below the number of names; names {"A"} with selected 1
// is invalid.
bool structured_config_valid(const StructuredConfig& config) {
  for (const StructuredSetting& s : config) {
    if (const auto* o = std::get_if<StructuredOneOfMany>(&s.node)) {
      if (o->labels.size() != o->names.size()) return false;
      if (o->selected && *o->selected >= o->names.size()) return false;
    } else if (const auto* g = std::get_if<StructuredGroup>(&s.node)) {
      if (!structured_config_valid(g->child)) return false;
    }
  }
  return true;
}

namespace {

// Settings are applied depth-first in list order with insert_or_assign, so a later setting of a
// name replaces an earlier one, whether it sits at the top level or inside a group.
void flatten(const StructuredConfig& config, LintGroupSwitches& out) {
  for (const StructuredSetting& s : config) {
    if (const auto* b = std::get_if<StructuredBool>(&s.node)) {
      config_set(out, b->name, b->state);
    } else if (const auto* o = std::get_if<StructuredOneOfMany>(&s.node)) {
      // Every listed name gets a switch. Only the selected index is On, so names [A, B, C] with
      // selected 1 gives A Off, B On and C Off, and with no selection all are Off.
      for (std::size_t i = 0; i < o->names.size(); ++i) config_set(out, o->names[i], o->selected == i);
    } else {
      flatten(std::get<StructuredGroup>(s.node).child, out);
    }
  }
}

}  // namespace

std::optional<LintGroupSwitches> config_from_structured(const StructuredConfig& config) {
  // Validation comes first, so an invalid tree yields nullopt rather than a partly filled table.
  if (!structured_config_valid(config)) return std::nullopt;
  LintGroupSwitches out;
  flatten(config, out);
  return out;
}

}  // namespace torvel
