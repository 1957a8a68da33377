/*
 * Builds the pages' grant and checks a command against it. A command passes only when the caller
 * is an own page, the window is listed, and the command is listed.
 */
#include "ui/access.hpp"

#include <fmt/core.h>

namespace lumiro::ui {

AccessTable AccessTable::pages_grant() {
  return AccessTable({"main", "panel", "ask", "clips"}, {"plugin:event|listen", "plugin:event|unlisten"});
}

std::expected<void, std::string> AccessTable::check(std::string_view window, bool own_page,
                                                    std::string_view command) const {
  // Both sets are keyed by std::string with the default ordering, so the views are converted
  // before calling contains.
  if (own_page && windows_.contains(std::string(window)) && commands_.contains(std::string(command))) {
    return {};
  }
  return std::unexpected(fmt::format("Command {} not allowed by ACL", command));
}

}  // namespace lumiro::ui
