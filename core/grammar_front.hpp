// The one entrance to the grammar engine: a plain text in, its findings as
// flags out. The rewrite prompt turns them into hints for the model.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace core {

struct Flag {
  std::string kind;     // the engine's name of the finding's kind, e.g. "Spelling"
  std::string message;
  std::string text;     // the flagged characters of the input
  std::size_t start;    // in characters, not bytes
  std::size_t end;      // exclusive
  friend bool operator==(const Flag&, const Flag&) = default;
};

// Findings in the engine's order. Until the engine's rules are wired in,
// there are none.
std::vector<Flag> grammar_flags(std::string_view text);

}  // namespace core
