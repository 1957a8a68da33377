/*
 * Checks Matcher::parse and Matcher::matches. It covers how condition strings compile into element
 * lists, which byte offset an unmatched "[" reports, and whether a compiled condition matches the
 * end or the start of a word. Each case prints its condition when it fails.
 */
#include "torvel-core/spell/rune/matcher.hpp"

#include <gtest/gtest.h>

namespace torvel {
namespace {

using K = MatcherElement::Kind;

TEST(Matcher, CompilesConditions) {
  struct Case {
    std::string_view condition;
    // The expected elements in order; a bracket set keeps its members as one string, while "." and
    // plain chars carry an empty or one-char string.
    std::vector<MatcherElement> elements;
  } cases[] = {
      {".", {{K::Any, U""}}},
      {"", {}},
      {"[]", {{K::AnyOf, U""}}},
      {"[^]", {{K::NoneOf, U""}}},
      {"a]", {{K::Char, U"a"}, {K::Char, U"]"}}},
      {"[[a]", {{K::AnyOf, U"[a"}}},
      {"[^aeiou]y", {{K::NoneOf, U"aeiou"}, {K::Char, U"y"}}},
      {"^é", {{K::Char, U"^"}, {K::Char, U"é"}}},
  };
  for (const auto& c : cases) {
    auto m = Matcher::parse(c.condition);
    // ASSERT stops this test at the first condition that fails to parse, so the comparison below
    // never reads an error value.
    ASSERT_TRUE(m) << c.condition;
    EXPECT_EQ(std::vector<MatcherElement>(m->elements().begin(), m->elements().end()), c.elements) << c.condition;
  }
}

// The index counts bytes, not chars: in "é[a" the é takes two UTF-8 bytes, so the bracket sits at
// 2. In "[a][b" the first set closes, and only the second, at 3, is reported.
TEST(Matcher, UnmatchedBracketGivesItsByteOffset) {
  struct Case {
    std::string_view condition;
    std::size_t index;
  } cases[] = {{"[ab", 0}, {"x[ab", 1}, {"é[a", 2}, {"[a][b", 3}};
  for (const auto& c : cases) {
    auto m = Matcher::parse(c.condition);
    ASSERT_FALSE(m) << c.condition;
    EXPECT_EQ(m.error().index, c.index) << c.condition;
  }
  EXPECT_EQ(MatcherError{0}.text(), "Unmatched bracket at index: 0");
}

// Suffix tests the word's last chars and Prefix its first ones. "y" alone fails because
// "[^aeiou]y" needs two chars, and "FLY" fails because no case folding is expected. An empty
// condition matches even an empty word.
TEST(Matcher, MatchesTheWordsEndOrStart) {
  struct Case {
    std::string_view condition;
    std::u32string_view word;
    AffixKind kind;
    bool matches;
  } cases[] = {
      {"[^aeiou]y", U"fly", AffixKind::Suffix, true},
      {"[^aeiou]y", U"spy", AffixKind::Suffix, true},
      {"[^aeiou]y", U"day", AffixKind::Suffix, false},
      {"[^aeiou]y", U"y", AffixKind::Suffix, false},
      {"[^aeiou]y", U"FLY", AffixKind::Suffix, false},
      {".", U"a", AffixKind::Suffix, true},
      {".", U"", AffixKind::Suffix, false},
      {"", U"", AffixKind::Prefix, true},
      {"[]", U"a", AffixKind::Suffix, false},
      {"[^]", U"q", AffixKind::Suffix, true},
      {"ee", U"agree", AffixKind::Suffix, true},
      {"ee", U"eel", AffixKind::Prefix, true},
      {"ee", U"eel", AffixKind::Suffix, false},
      {"[sxzh]", U"box", AffixKind::Suffix, true},
  };
  for (const auto& c : cases) {
    auto m = Matcher::parse(c.condition);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->matches(c.word, c.kind), c.matches) << c.condition;
  }
}

}  // namespace
}  // namespace torvel
