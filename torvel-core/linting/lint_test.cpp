/*
 * Pins down two behaviours of the lint module: lint kind names convert both ways exactly, and
 * overlap removal keeps one lint per stretch of text. The overlap cases show the rule used: lints
 * are ordered by start, then longer span, then lower priority, and ties keep their input order. A
 * lint starting before the end of the last kept one is dropped, while touching spans both stay.
 */
#include <gtest/gtest.h>

#include "torvel-core/linting/lint.hpp"
#include "torvel-core/linting/test_rules.hpp"

namespace torvel {
namespace {

using testing::lint_at;

TEST(LintKind, NamesReadBackExactly) {
  // Every code below lint_kind_count must survive name and back.
  for (std::size_t code = 0; code < lint_kind_count; ++code) {
    const auto kind = static_cast<LintKind>(code);
    EXPECT_EQ(lint_kind_from_name(lint_kind_name(kind)), kind) << code;
  }
  EXPECT_EQ(lint_kind_from_name("WordChoice"), LintKind::WordChoice);
  // This pins Typo's position in the enum, so reordering the enum fails the test.
  EXPECT_EQ(static_cast<int>(*lint_kind_from_name("Typo")), 17);
  // Matching is exact: case, inner or outer spaces, prefixes and extra characters are all refused.
  for (std::string_view bad : {"wordchoice", "TYPO", "Word Choice", " Typo", "Typo ", "", "Typ",
                               "Miscellaneous1234"})
    EXPECT_EQ(lint_kind_from_name(bad), std::nullopt) << bad;
}

struct OverlapCase {
  std::string name;
  std::vector<Lint> in;
  std::vector<std::string> kept;  // messages, in the order kept
};

// In the last overlap cases, the empty span at 0 sorts before the word at 0..3 only when it starts
// earlier; at the same start the longer word comes first and its end, 3, then drops the empty
// span.
TEST(RemoveOverlappingLints, KeepsOnePerStretch) {
  const std::vector<OverlapCase> cases = {
      {"lower priority wins on equal spans", {lint_at(0, 4, 127, "a"), lint_at(0, 4, 31, "b")}, {"b"}},
      {"lower priority wins whatever the order", {lint_at(0, 4, 31, "b"), lint_at(0, 4, 127, "a")}, {"b"}},
      {"overlap drops the later start", {lint_at(3, 8, 127, "b"), lint_at(0, 5, 127, "a")}, {"a"}},
      {"touching spans both stay", {lint_at(5, 8, 127, "b"), lint_at(0, 5, 127, "a")}, {"a", "b"}},
      {"longer span first on equal starts", {lint_at(2, 4, 127, "short"), lint_at(2, 9, 127, "long")}, {"long"}},
      // Priority first would keep "b" (31) and drop "a"; the span decides first.
      {"span before priority", {lint_at(3, 10, 31, "b"), lint_at(0, 5, 127, "a")}, {"a"}},
      {"equal lints keep the rule's order", {lint_at(1, 2, 127, "first"), lint_at(1, 2, 127, "second")}, {"first"}},
      {"an empty span inside a longer one goes",
       {lint_at(0, 3, 127, "word"), lint_at(0, 0, 127, "empty")},
       {"word"}},
      {"empty span at 0 keeps the running end at 0", {lint_at(1, 3, 127, "next"), lint_at(0, 0, 127, "empty")},
       {"empty", "next"}},
      {"empty", {}, {}},
  };
  for (const OverlapCase& c : cases) {
    std::vector<Lint> lints = c.in;
    remove_overlapping_lints(lints);
    std::vector<std::string> kept;
    for (const Lint& l : lints) kept.push_back(l.message);
    EXPECT_EQ(kept, c.kept) << c.name;
  }
}

// Whatever the input order, the kept lints come back sorted by start.
TEST(RemoveOverlappingLints, ResultIsSortedBySpan) {
  std::vector<Lint> lints = {lint_at(10, 12), lint_at(0, 2), lint_at(5, 6), lint_at(20, 25), lint_at(3, 4)};
  remove_overlapping_lints(lints);
  std::vector<std::uint64_t> starts;
  for (const Lint& l : lints) starts.push_back(l.span.start);
  EXPECT_EQ(starts, (std::vector<std::uint64_t>{0, 3, 5, 10, 20}));
}

}  // namespace
}  // namespace torvel
