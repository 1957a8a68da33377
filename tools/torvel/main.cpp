// torvel: a look inside the grammar engine from a shell.
#include <fmt/format.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/torvel/command.hpp"

namespace {

void print_help(std::FILE* to) {
  fmt::print(to, "usage: torvel COMMAND [ARGS]\n\ncommands:\n");
  // Usages are padded to 24 columns, and commands are listed in the registry's name order.
  for (const auto& c : torvel::tool::commands()) fmt::print(to, "  {:<24} {}\n", c.usage, c.summary);
}

}  // namespace

int main(int argc, char** argv) {
  // With no command, help goes to stderr with exit code 2; the help words print it to stdout with
  // code 0.
  if (argc < 2) {
    print_help(stderr);
    return 2;
  }
  const std::string name = argv[1];
  if (name == "help" || name == "--help" || name == "-h") {
    print_help(stdout);
    return 0;
  }
  for (const auto& c : torvel::tool::commands()) {
    if (c.name != name) continue;
    // The command gets only the arguments after its own name.
    const std::vector<std::string> args(argv + 2, argv + argc);
    return c.run(args);
  }
  // Unknown names print an error and the help to stderr, with exit code 2.
  fmt::print(stderr, "torvel: unknown command {}\n", name);
  print_help(stderr);
  return 2;
}
