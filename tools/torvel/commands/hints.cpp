// torvel hints [FILE]: the flags the grammar front end gives the rewrite
// prompt, one JSON object a line.
#include <fmt/format.h>

#include <iostream>
#include <nlohmann/json.hpp>

#include "core/grammar_front.hpp"
#include "tools/torvel/command.hpp"

namespace torvel::tool {
namespace {

int run_hints(std::span<const std::string> args) {
  auto text = read_input(args);
  if (!text) {
    fmt::print(stderr, "torvel hints: {}\n", text.error());
    return 1;
  }
  for (const core::Flag& flag : core::grammar_flags(*text)) {
    nlohmann::ordered_json j;
    j["kind"] = flag.kind;
    j["start"] = flag.start;
    j["end"] = flag.end;
    j["text"] = flag.text;
    j["message"] = flag.message;
    std::cout << j.dump() << '\n';
  }
  return 0;
}

const Registration hints{
    {"hints", "hints [FILE]", "print the grammar flags the rewrite prompt gets, as JSON", run_hints}};

}  // namespace
}  // namespace torvel::tool
