// The one entrance to the grammar engine: a plain text in, its findings as
// flags out. The rewrite prompt turns them into hints for the model.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "torvel-core/document.hpp"
#include "torvel-core/linting/lint.hpp"

namespace core {

struct Flag {
  std::string kind;     // the engine's name of the finding's kind, e.g. "Spelling"
  std::string message;
  std::string text;     // the flagged characters of the input
  std::size_t start;    // in characters, not bytes
  std::size_t end;      // exclusive
  friend bool operator==(const Flag&, const Flag&) = default;
};

// Findings in the engine's order (rule by rule, in rule-name order), less
// the kinds that concern style rather than correctness. Never fails.
std::vector<Flag> grammar_flags(std::string_view text);

// The document the rules see: lexed, built, every sentence tagged and
// chunked, and every known word given its dictionary metadata.
torvel::Document grammar_document(std::string_view text);

// The flags of a run's lints over the text's characters, in order.
std::vector<Flag> flags_from_lints(std::span<const torvel::Lint> lints, std::u32string_view chars);

}  // namespace core
