// The curated rule group: the seven rule families merged in a fixed order,
// the named rules of the registration table (data/curated-rules.tsv) in
// table order, and the curated default switches over all of it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "torvel-core/linting/lint_group/lint_group.hpp"
#include "torvel-core/linting/lint_group/settings.hpp"
#include "torvel-core/spell/dictionary.hpp"

namespace torvel {

enum class RuleMap : std::uint8_t { Chunk, Document };

// One row of the registration table.
struct RegistrationRow {
  std::uint32_t number = 0;
  std::string name;
  RuleMap map = RuleMap::Chunk;
  // The constructor ("a_bit_of_plural_new"), "here" for a rule the builder
  // makes itself, or the builders whose results it combines.
  std::string built_by;
  // What the constructor is given, e.g. "dialect American" or "mode 2".
  std::string argument;
};

// The embedded table, in registration order.
std::span<const RegistrationRow> curated_registrations();
std::vector<RegistrationRow> parse_registrations(std::string_view tsv);

using BuiltRule = std::variant<LinterBox, ExprLinterBox>;

struct RuleBuildArgs {
  const std::shared_ptr<const Dictionary>& dictionary;
  std::string_view argument;
};

using RuleFactory = BuiltRule (*)(const RuleBuildArgs& args);

// A rule that exists: looked up by the row's constructor, or by the rule's
// name for rows the builder makes itself.
struct RuleFactoryEntry {
  std::string_view key;
  RuleFactory make;
};

// Every rule of the table that is built so far, sorted by key.
std::span<const RuleFactoryEntry> curated_rule_factories();
const RuleFactoryEntry* find_rule_factory(std::span<const RuleFactoryEntry> factories, const RegistrationRow& row);

// The seven families in merge order; a family not built yet gives an
// empty group.
struct FamilyHook {
  std::string_view name;
  LintGroup (*build)(const std::shared_ptr<const Dictionary>& dictionary);
};
std::span<const FamilyHook> curated_families();

// Registers the rows in order; rows without a factory are skipped. Stops
// the program when a factory makes a rule for the wrong map.
void register_rows(LintGroup& group, std::span<const RegistrationRow> rows,
                   std::span<const RuleFactoryEntry> factories, const std::shared_ptr<const Dictionary>& dictionary);

// The embedded settings document.
std::string_view curated_settings_text();

// The embedded default settings; broken built-in data stops the program.
StructuredConfig curated_settings_load();

LintGroup build_curated_group(std::shared_ptr<const Dictionary> dictionary);

}  // namespace torvel
