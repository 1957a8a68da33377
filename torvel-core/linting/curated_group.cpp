/*
 * Builds the curated rule group from embedded data. The group first merges every family, then
 * registers rows parsed from an embedded tab-separated table, finding each row's factory in a
 * sorted list. Last it applies the switches read from the embedded settings file. Malformed
 * built-in data is fatal rather than reported, and the parsed registrations are cached on first
 * use.
 */
#include "torvel-core/linting/curated_group.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "embedded/curated_data.hpp"
#include "torvel-core/lexing/fatal.hpp"

namespace torvel {

// Each line holds a number, a name, chunk or document, and a builder, separated by tabs. Blank
// lines and lines starting with '#' are skipped but still counted, so an error names the line as
// it stands in the file.
std::vector<RegistrationRow> parse_registrations(std::string_view tsv) {
  std::vector<RegistrationRow> rows;
  std::size_t line_no = 0;
  while (!tsv.empty()) {
    const std::size_t nl = tsv.find('\n');
    std::string_view line = tsv.substr(0, nl);
    // The last line needs no newline: without one, the rest is taken as the line and the input
    // ends.
    tsv = nl == std::string_view::npos ? std::string_view{} : tsv.substr(nl + 1);
    ++line_no;
    if (line.empty() || line.front() == '#') continue;
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
      const std::size_t tab = line.find('\t', start);
      // Empty fields are kept, so "1\tA\t\tx" yields four fields with an empty third and is
      // refused.
      fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
      if (tab == std::string_view::npos) break;
      start = tab + 1;
    }
    if (fields.size() != 4 || (fields[2] != "chunk" && fields[2] != "document"))
      fatal(fmt::format("registration table, line {}: expected number, name, chunk or document, builder", line_no));
    RegistrationRow row;
    // std::stoul throws on a first field that is not a number, instead of going through fatal.
    row.number = static_cast<std::uint32_t>(std::stoul(std::string(fields[0])));
    row.name = fields[1];
    row.map = fields[2] == "chunk" ? RuleMap::Chunk : RuleMap::Document;
    std::string_view built = fields[3];
    // A builder ending in " (...)" carries an argument. For "Foo (bar)", paren is 3, the argument
    // is substr(5, 3) = "bar" and the builder is "Foo". Without a closing parenthesis at the end,
    // the whole field stays the builder and the argument keeps its default.
    if (const std::size_t paren = built.find(" ("); paren != std::string_view::npos && built.back() == ')') {
      row.argument = built.substr(paren + 2, built.size() - paren - 3);
      built = built.substr(0, paren);
    }
    row.built_by = built;
    rows.push_back(std::move(row));
  }
  return rows;
}

std::span<const RegistrationRow> curated_registrations() {
  // Parsed once, on the first call; later calls return the same rows.
  static const std::vector<RegistrationRow> rows = parse_registrations(*embedded::curated_data("data/curated-rules.tsv"));
  return rows;
}

const RuleFactoryEntry* find_rule_factory(std::span<const RuleFactoryEntry> factories, const RegistrationRow& row) {
  // A constructor of its own is found by its name; rules the builder puts
  // together, by the rule's name.
  const bool own_constructor = row.built_by != "here" && row.built_by.find(' ') == std::string::npos &&
                               row.built_by.find(',') == std::string::npos;
  const std::string_view key = own_constructor ? std::string_view(row.built_by) : std::string_view(row.name);
  // The factory list must be sorted by key for lower_bound, and only an exact key match counts.
  auto it = std::ranges::lower_bound(factories, key, {}, &RuleFactoryEntry::key);
  return it != factories.end() && it->key == key ? &*it : nullptr;
}

void register_rows(LintGroup& group, std::span<const RegistrationRow> rows,
                   std::span<const RuleFactoryEntry> factories, const std::shared_ptr<const Dictionary>& dictionary) {
  for (const RegistrationRow& row : rows) {
    const RuleFactoryEntry* factory = find_rule_factory(factories, row);
    // A row with no factory is skipped without notice.
    if (factory == nullptr) continue;
    // Built before its name is looked at, as a refused rule is destroyed.
    BuiltRule rule = factory->make(RuleBuildArgs{dictionary, row.argument});
    // Document rows need a non-null whole-document rule and chunk rows a non-null pattern rule.
    // Any other result is fatal and names the row's number.
    if (row.map == RuleMap::Document) {
      auto* linter = std::get_if<LinterBox>(&rule);
      if (linter == nullptr || *linter == nullptr)
        fatal(fmt::format("registration {}: {} must be a whole-document rule", row.number, row.name));
      group.add_linter(row.name, std::move(*linter));
    } else {
      auto* pattern = std::get_if<ExprLinterBox>(&rule);
      if (pattern == nullptr || *pattern == nullptr)
        fatal(fmt::format("registration {}: {} must be a pattern rule", row.number, row.name));
      group.add_expr_linter(row.name, std::move(*pattern));
    }
  }
}

std::string_view curated_settings_text() { return *embedded::curated_data("data/curated-settings.json"); }

// Loading has two stages. The text is parsed into a tree, and a parse failure prints its error.
// The tree is then converted, and a conversion failure carries no detail.
StructuredConfig curated_settings_load() {
  auto tree = structured_config_from_text(curated_settings_text());
  if (!tree) fatal(fmt::format("curated settings: {}", tree.error()));
  auto config = structured_config_convert(tree->settings);
  if (!config) fatal("curated settings: a one-of-many names a choice it does not list, or its labels do not match");
  return std::move(*config);
}

// Families come first and rows second, so every name exists before the settings are applied last.
LintGroup build_curated_group(std::shared_ptr<const Dictionary> dictionary) {
  LintGroup group = lint_group_new();
  for (const FamilyHook& family : curated_families()) lint_group_merge(group, family.build(dictionary));
  register_rows(group, curated_registrations(), curated_rule_factories(), dictionary);
  auto switches = config_from_structured(curated_settings_load());
  if (!switches) fatal("curated settings: a one-of-many's labels or choice do not fit its names");
  group = lint_group_set_config(std::move(group), std::move(*switches));
  dictionary.reset();
  return group;
}

}  // namespace torvel
