// Which of the shell's own commands a page may call. The program's own
// commands are not in here: they go to the dispatcher untested.
#pragma once

#include <expected>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace lumiro::ui {

// Shell commands are named "plugin:" + set + "|" + command.
inline constexpr std::string_view kShellCommandPrefix = "plugin:";

inline bool is_shell_command(std::string_view name) { return name.starts_with(kShellCommandPrefix); }

class AccessTable {
 public:
  // The pages use nothing of the shell but event listening and its undo,
  // so that is all they are granted, in each of the four windows.
  static AccessTable pages_grant();

  AccessTable(std::set<std::string> windows, std::set<std::string> commands)
      : windows_(std::move(windows)), commands_(std::move(commands)) {}

  // own_page: the caller is one of the program's embedded pages.
  // Fails with "Command {} not allowed by ACL" for anything not granted.
  std::expected<void, std::string> check(std::string_view window, bool own_page,
                                         std::string_view command) const;

  const std::set<std::string>& commands() const { return commands_; }

 private:
  std::set<std::string> windows_;
  std::set<std::string> commands_;
};

}  // namespace lumiro::ui
