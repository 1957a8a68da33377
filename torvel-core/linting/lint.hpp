// Findings of grammar rules: what a rule reports for a stretch of text, and
// the reduction of competing findings to one per stretch.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "torvel-core/expr/suggestion.hpp"
#include "torvel-core/lexing/span.hpp"

namespace torvel {

// Codes are the positions of the names in alphabetical order.
enum class LintKind : std::uint8_t {
  Agreement,
  BoundaryError,
  Capitalization,
  Eggcorn,
  Enhancement,
  Formatting,
  Grammar,
  Malapropism,
  Miscellaneous,
  Nonstandard,
  Punctuation,
  Readability,
  Redundancy,
  Regionalism,
  Repetition,
  Spelling,
  Style,
  Typo,
  Usage,
  WordChoice,
  WordOrder,
};
inline constexpr std::size_t lint_kind_count = 21;

std::string_view lint_kind_name(LintKind kind);
// Exact, case-sensitive match of one of the 21 names.
std::optional<LintKind> lint_kind_from_name(std::string_view name);

inline constexpr std::uint8_t default_priority = 127;

struct Lint {
  Span span;  // characters of the document's source
  LintKind lint_kind = LintKind::Miscellaneous;
  std::vector<Suggestion> suggestions;  // in the order the rule built them
  std::string message;
  std::uint8_t priority = default_priority;  // lower wins among equal spans
  friend bool operator==(const Lint&, const Lint&) = default;
};

// Orders by start, the longer span first among equal starts and the lower
// priority first among equal spans, then drops every lint that starts
// before the end of the last one kept.
void remove_overlapping_lints(std::vector<Lint>& lints);

}  // namespace torvel
