// Subcommands of the torvel tool. Each lives in its own file under
// commands/ and registers itself with a static Registration.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace torvel::tool {

struct Command {
  std::string_view name;
  std::string_view usage;    // "lex [FILE]"
  std::string_view summary;  // one line for the help text
  // Gets the arguments after the subcommand's name; returns the exit code.
  int (*run)(std::span<const std::string> args);
};

struct Registration {
  explicit Registration(const Command& command);
};

// Every registered command, sorted by name.
std::span<const Command> commands();

// The bytes of the file named by the only argument, or of standard input
// when there is none.
std::expected<std::string, std::string> read_input(std::span<const std::string> args);

}  // namespace torvel::tool
