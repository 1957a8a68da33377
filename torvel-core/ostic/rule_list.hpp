// The built-in rule sources, as a table read from the files compiled into
// the program: top-level rules, then sub-groups with their members, each
// part in byte order of the names.
#pragma once

#include <string_view>
#include <vector>

namespace torvel {

struct OsticRuleEntry {
  std::string_view name;
  std::string_view source;
};

struct OsticSubGroup {
  std::string_view name;
  std::vector<OsticRuleEntry> members;
};

struct OsticRuleTable {
  std::vector<OsticRuleEntry> top_level;
  std::vector<OsticSubGroup> sub_groups;
};

// Built once; the views point into the program's constant data.
const OsticRuleTable& ostic_rules_generated_list();

}  // namespace torvel
