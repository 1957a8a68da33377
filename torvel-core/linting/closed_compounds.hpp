// The closed compounds: one small rule per word that writers often split
// with a space or a hyphen ("any body" for "anybody"), each offering the
// closed word, built once as a rule group of its own.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "torvel-core/linting/lint_group/lint_group.hpp"
#include "torvel-core/linting/phrase_rules.hpp"

namespace torvel {

// One member: the closed word in lower case and its split forms in the
// rule language, where a space stands for any whitespace. Unused variant
// slots are empty and always come last.
struct ClosedCompoundEntry {
  std::string_view word;
  std::array<std::string_view, 6> variant_slots;

  std::span<const std::string_view> variants() const;
  // The registry name and settings key: the word with a capital first letter.
  std::string name() const;
};

// The members in registration order.
std::span<const ClosedCompoundEntry> closed_compound_table();

// A member from its variant texts and its word. The texts are built-in, so
// one that does not compile stops the program.
MapPhraseLinter closed_compound_linter_new(std::span<const std::string_view> variants, std::string_view word);

// A new group holding every member as a whole-document rule, all switched
// on. A name taken twice is recorded as a duplicate and the later member
// dropped.
LintGroup closed_compounds_new();

}  // namespace torvel
