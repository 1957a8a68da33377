/*
 * Builds the table of embedded rule sources on first use by stripping the folder prefix and
 * extension from each embedded path. A path with no further slash becomes a top-level entry. One
 * slash splits it into group and member, and since files arrive sorted, a group's members are
 * consecutive, so a group opens only when its name differs from the last. Any other path ends the
 * program through fatal.
 */
#include "torvel-core/ostic/rule_list.hpp"

#include <string>

#include "embedded/ostic_sources.hpp"
#include "torvel-core/lexing/fatal.hpp"

namespace torvel {

namespace {

constexpr std::string_view folder = "data/ostic/";
constexpr std::string_view extension = ".ostic";

OsticRuleTable build_table() {
  OsticRuleTable table;
  // The files come sorted by path; "." sorts before every letter and digit,
  // so path order is name order within each part.
  for (const embedded::File& file : embedded::ostic_sources_files()) {
    std::string_view path = file.name;
    if (!path.starts_with(folder) || !path.ends_with(extension)) {
      fatal("Unexpected rule source file " + std::string(path));
    }
    // For example, "data/ostic/Group/Member.ostic" becomes "Group/Member".
    path = path.substr(folder.size(), path.size() - folder.size() - extension.size());
    const std::size_t slash = path.find('/');
    if (slash == std::string_view::npos) {
      table.top_level.push_back({path, file.bytes});
      continue;
    }
    const std::string_view group = path.substr(0, slash);
    const std::string_view member = path.substr(slash + 1);
    if (member.find('/') != std::string_view::npos) fatal("Rule source nested too deep: " + std::string(path));
    if (table.sub_groups.empty() || table.sub_groups.back().name != group) table.sub_groups.push_back({group, {}});
    table.sub_groups.back().members.push_back({member, file.bytes});
  }
  return table;
}

}  // namespace

const OsticRuleTable& ostic_rules_generated_list() {
  // A function-local static is built once on first call; C++ makes that initialization
  // thread-safe, and every later call returns the same table.
  static const OsticRuleTable table = build_table();
  return table;
}

}  // namespace torvel
