#include "torvel-core/linting/lint.hpp"

#include <algorithm>
#include <array>

namespace torvel {
namespace {

constexpr std::array<std::string_view, lint_kind_count> kind_names = {
    "Agreement",  "BoundaryError", "Capitalization", "Eggcorn",    "Enhancement", "Formatting",
    "Grammar",    "Malapropism",   "Miscellaneous",  "Nonstandard", "Punctuation", "Readability",
    "Redundancy", "Regionalism",   "Repetition",     "Spelling",    "Style",       "Typo",
    "Usage",      "WordChoice",    "WordOrder",
};

}  // namespace

std::string_view lint_kind_name(LintKind kind) { return kind_names[static_cast<std::size_t>(kind)]; }

std::optional<LintKind> lint_kind_from_name(std::string_view name) {
  // The names run from 4 to 14 bytes; anything else cannot be one.
  if (name.size() < 4 || name.size() > 14) return std::nullopt;
  for (std::size_t i = 0; i < kind_names.size(); ++i)
    if (kind_names[i] == name) return static_cast<LintKind>(i);
  return std::nullopt;
}

void remove_overlapping_lints(std::vector<Lint>& lints) {
  if (lints.size() < 2) return;
  // Two stable sorts: equal spans keep priority order, and lints equal in
  // both keep the order the rule produced them in.
  std::ranges::stable_sort(lints, {}, &Lint::priority);
  std::ranges::stable_sort(lints, [](const Lint& a, const Lint& b) {
    if (a.span.start != b.span.start) return a.span.start < b.span.start;
    return a.span.end > b.span.end;
  });
  std::uint64_t end = 0;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < lints.size(); ++i) {
    if (lints[i].span.start < end) continue;
    end = lints[i].span.end;
    if (kept != i) lints[kept] = std::move(lints[i]);
    ++kept;
  }
  lints.resize(kept);
}

}  // namespace torvel
