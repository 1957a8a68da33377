/*
 * Keeps the tool's subcommands in one function-local vector that every static Registration appends
 * to, re-sorting by name after each addition so commands() always yields them in name order. The
 * function-local static is built on first use, so registrations from other files work whatever
 * their initialisation order. read_input supplies a command's input bytes, from one file argument
 * or from standard input.
 */
#include "tools/torvel/command.hpp"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <vector>

namespace torvel::tool {

namespace {

// Filled during static initialisation only, read afterwards.
std::vector<Command>& registry() {
  static std::vector<Command> commands;
  return commands;
}

}  // namespace

Registration::Registration(const Command& command) {
  auto& all = registry();
  all.push_back(command);
  std::sort(all.begin(), all.end(), [](const Command& a, const Command& b) { return a.name < b.name; });
}

std::span<const Command> commands() { return registry(); }

std::expected<std::string, std::string> read_input(std::span<const std::string> args) {
  if (args.size() > 1) return std::unexpected(std::string("expected at most one file"));
  std::ostringstream bytes;
  // No argument, or "-", reads standard input; files are opened in binary mode so bytes arrive
  // unchanged.
  if (args.empty() || args[0] == "-") {
    bytes << std::cin.rdbuf();
    return bytes.str();
  }
  std::ifstream file(args[0], std::ios::binary);
  if (!file) return std::unexpected("cannot read " + args[0]);
  bytes << file.rdbuf();
  return bytes.str();
}

}  // namespace torvel::tool
