// The hundred phrase corrections: small pattern rules, each with a fixed
// set of wrong phrases ("much adieu", "get rid off") and the right phrase
// or phrases offered for each, built once as a rule group of their own.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "torvel-core/linting/lint_group/lint_group.hpp"
#include "torvel-core/linting/phrase_rules.hpp"

namespace torvel {

// One member of the family. Exactly one of the two tables is filled; both
// are static and every phrase in them is lower case, as matching folds
// only the document's side.
struct PhraseCorrectionEntry {
  std::string_view name;
  std::optional<LintKind> kind;  // none means Miscellaneous
  std::string_view message;
  std::string_view description;
  std::span<const PhrasePair> pairs;
  std::span<const LexedPhrases> groups;
};

// The members in registration order: first those built from pairs, then
// those built from groups.
std::span<const PhraseCorrectionEntry> phrase_correction_table();

PhraseCorrectionLinter phrase_correction_linter(const PhraseCorrectionEntry& entry);

// A new group holding every member as a chunk rule, all switched on. A
// name taken twice is recorded as a duplicate and the later member dropped.
LintGroup phrase_corrections_new();

}  // namespace torvel
