// Random and mutated sources through the parser and compiler: each ends in
// a rule or an error, and an error's text is found in the source.
#include <gtest/gtest.h>

#include <random>

#include "torvel-core/ostic/compiler.hpp"
#include "torvel-core/ostic/rule_list.hpp"
#include "torvel-core/ostic/rule_source.hpp"

namespace torvel {
namespace {

// The fragments mix keywords, brackets, quotes, a backslash, spacing and byte fragments that are
// not valid UTF-8 on their own, so random joins reach many parser branches.
constexpr std::string_view fragments[] = {
    "expr", "let", "test", "allows", "main", " ", "  ", "\t", "\n", "\n\n", "(", ")", "[", "]", "<", ">",
    ",", "!", "@", "$", "*", "\"", "\u201C", "\u201D", "\\", "#", "a", "word", "NOUN", "PROG", "12", "-",
    "message", "description", "becomes", "kind", "\"Usage\"", "\"Exact\"", "scope", "\"Sentence\"", "\r",
    "\xff", "\xe2\x80", "x.com", "1990s", "'",
};

// Joins 0 to 40 random fragments; a length of zero gives an empty source.
std::string random_source(std::mt19937& rng) {
  std::uniform_int_distribution<std::size_t> pick(0, std::size(fragments) - 1);
  std::uniform_int_distribution<int> length(0, 40);
  std::string out;
  for (int n = length(rng); n > 0; --n) out += fragments[pick(rng)];
  return out;
}

// Makes one to four edits, each at a random position from 0 to the current size. An edit inserts a
// fragment, erases 1 to 8 bytes, or cuts off the rest of the source.
std::string mutated(std::string source, std::mt19937& rng) {
  std::uniform_int_distribution<int> edits(1, 4);
  std::uniform_int_distribution<std::size_t> fragment(0, std::size(fragments) - 1);
  for (int n = edits(rng); n > 0; --n) {
    const std::size_t at = std::uniform_int_distribution<std::size_t>(0, source.size())(rng);
    switch (rng() % 3) {
      case 0: source.insert(at, fragments[fragment(rng)]); break;
      // Erasing past the end stops at the end, and at the very end nothing is erased.
      case 1: source.erase(at, std::uniform_int_distribution<std::size_t>(1, 8)(rng)); break;
      default: source = source.substr(0, at); break;  // cut short
    }
  }
  return source;
}

// The same list as in error.cpp: only these kinds carry a text, and that text is expected to come
// from the source.
bool carries_text(OsticErrorKind kind) {
  return kind == OsticErrorKind::UnsupportedToken || kind == OsticErrorKind::UnexpectedToken ||
         kind == OsticErrorKind::UnableToResolveExpr;
}

// A failed rule's text must appear in the source bytes unless it holds the replacement character.
// A rule that compiles must have a main expression. The same source is then compiled as a bare
// expression, where only not crashing is checked.
void check(const std::string& source) {
  const auto rule = compile_rule_source(source);
  if (!rule) {
    if (carries_text(rule.error().kind)) {
      // Invalid bytes decode to U+FFFD, which is what the error shows.
      const bool replaced = rule.error().text.find("\xef\xbf\xbd") != std::string::npos;
      EXPECT_TRUE(replaced || source.find(rule.error().text) != std::string::npos) << debug_text(rule.error());
    }
  } else {
    EXPECT_NE(rule->main, nullptr);
  }
  (void)compile_expr_str(source);
}

TEST(OsticFuzz, RandomSources) {
  // Fixed seeds make every run test the same sources.
  std::mt19937 rng(20261216);
  for (int i = 0; i < 4000; ++i) check(random_source(rng));
}

TEST(OsticFuzz, MutatedBuiltInSources) {
  std::mt19937 rng(427);
  const OsticRuleTable& table = ostic_rules_generated_list();
  std::vector<std::string_view> sources;
  for (const auto& entry : table.top_level) sources.push_back(entry.source);
  for (const auto& group : table.sub_groups) {
    for (const auto& member : group.members) sources.push_back(member.source);
  }
  ASSERT_FALSE(sources.empty());
  // Cycles through the built-in sources, mutating a fresh copy each time.
  for (int i = 0; i < 2000; ++i) check(mutated(std::string(sources[i % sources.size()]), rng));
}

// Deep nesting stays linear enough and never overflows.
TEST(OsticFuzz, DeepNesting) {
  // 500 nested parentheses must parse and compile, and 500 open brackets with no closer must fail.
  const std::string deep = std::string(500, '(') + "a" + std::string(500, ')');
  const auto expr = compile_expr_str(deep);
  EXPECT_TRUE(expr.has_value());
  EXPECT_FALSE(compile_expr_str(std::string(500, '[') + "a").has_value());
}

}  // namespace
}  // namespace torvel
