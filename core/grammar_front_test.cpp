/*
 * Tests flags_from_lints with hand-built lints and runs the whole pipeline on short texts. They
 * check that the five style kinds are dropped, that spans count characters rather than bytes, and
 * that the flagged text stops at the end of the input. They also check that dictionary words carry
 * a tag and a chunk bit, that empty input gives no flags, and that a repeated text gives the same
 * flags.
 */
#include "core/grammar_front.hpp"

#include <gtest/gtest.h>

namespace core {
namespace {

torvel::Lint lint(std::uint64_t start, std::uint64_t end, torvel::LintKind kind) {
  // flags_from_lints reads only the span, kind and message of a lint, so the other fields have no
  // effect on these tests.
  return torvel::Lint{{start, end}, kind, {}, "message", 127};
}

TEST(FlagsFromLints, DropsStyleKindsAndCountsCharacters) {
  using K = torvel::LintKind;
  // The text is 18 characters long, with ï at 2 and é at 9. So 6..10 is "café", 11..13 is "is",
  // 14..40 is cut to "nice", and 50..52 lies wholly past the end and gives empty text.
  const std::u32string chars = U"Na\u00efve caf\u00e9 is nice";
  const std::vector<torvel::Lint> lints = {
      lint(11, 13, K::Agreement), lint(0, 5, K::Enhancement), lint(0, 5, K::Formatting),
      lint(0, 5, K::Readability), lint(0, 5, K::Regionalism), lint(0, 5, K::Style),
      lint(6, 10, K::Spelling),   lint(14, 40, K::Typo),      lint(50, 52, K::WordOrder),
  };
  const std::vector<Flag> flags = flags_from_lints(lints, chars);
  const std::vector<Flag> expected = {
      {"Agreement", "message", "is", 11, 13},
      {"Spelling", "message", "caf\u00e9", 6, 10},
      {"Typo", "message", "nice", 14, 40},  // the text stops at the end, the span does not
      {"WordOrder", "message", "", 50, 52},
  };
  EXPECT_EQ(flags, expected);
}

TEST(FlagsFromLints, SixteenKindsPass) {
  std::size_t kept = 0;
  for (std::size_t code = 0; code < torvel::lint_kind_count; ++code) {
    const std::vector<torvel::Lint> one = {lint(0, 1, static_cast<torvel::LintKind>(code))};
    kept += flags_from_lints(one, U"a").size();
  }
  // Every kind except the five dropped names passes, and the test pins that count at 16.
  EXPECT_EQ(kept, 16u);
}

TEST(GrammarDocument, KnownWordsGetTaggedMetadata) {
  // The unknown word and the blank line give the pipeline an unknown word and more than one
  // sentence to analyse.
  const torvel::Document d = grammar_document("The cat qzxvbw.\n\nDogs run");
  auto metadata_of = [&](std::u32string_view word) -> const torvel::HeapOptional<torvel::DictWordMetadata>* {
    for (const torvel::Token& t : d.tokens)
      if (t.is<torvel::Word>() && d.get_span_content(t.span) == word) return &t.as<torvel::Word>()->metadata;
    return nullptr;
  };
  ASSERT_NE(metadata_of(U"cat"), nullptr);
  const auto& cat = *metadata_of(U"cat");
  ASSERT_TRUE(cat.has_value());
  EXPECT_EQ(cat->pos_tag, torvel::UPOS::NOUN);
  EXPECT_EQ(cat->np_member, true);
  EXPECT_FALSE(metadata_of(U"qzxvbw")->has_value()) << "an unknown word keeps no metadata";
  ASSERT_TRUE(metadata_of(U"run")->has_value());
  EXPECT_TRUE((*metadata_of(U"run"))->pos_tag.has_value());
}

TEST(GrammarFlags, EmptyAndRepeatedTexts) {
  EXPECT_TRUE(grammar_flags("").empty());
  const std::string text = "Their going too the store, isnt it?";
  // Running twice checks that the group's state, which changes on every run, does not change the
  // result.
  EXPECT_EQ(grammar_flags(text), grammar_flags(text));
}

}  // namespace
}  // namespace core
