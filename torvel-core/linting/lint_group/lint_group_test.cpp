/*
 * Exercises LintGroup end to end with the shared test rules: name uniqueness and refusal,
 * exact-byte lookup, merging, switch handling, the shape and order of run results, and the piece
 * caches. Call counters shared with WordRule and FixedLinter show whether a rule actually ran or
 * its result came from the cache. Expected span offsets trace the shift applied around caching,
 * down to the wrapping case.
 */
#include "torvel-core/linting/lint_group/lint_group.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "torvel-core/linting/test_rules.hpp"

namespace torvel {
namespace {

using testing::FixedLinter;
using testing::lint_at;
using testing::WordRule;
using Names = std::vector<std::string>;

// Collects keys in iteration order, which for these std::map types is byte order of the names.
template <class Map>
Names keys(const Map& map) {
  Names out;
  for (const auto& entry : map) out.push_back(entry.first);
  return out;
}

Names result_names(const LintsByRule& result) { return keys(result); }

// Reduces lints to their start offsets, the value most assertions compare.
std::vector<std::uint64_t> starts(const std::vector<Lint>& lints) {
  std::vector<std::uint64_t> out;
  for (const Lint& l : lints) out.push_back(l.span.start);
  return out;
}

TEST(LintGroupAdd, NamesAreUniqueAcrossTheThreeMaps) {
  LintGroup g;
  EXPECT_FALSE(g.duplicate_names().has_value());
  // The counter is shared with the rule, so its lifetime shows the rule's.
  auto first_calls = std::make_shared<int>(0);
  EXPECT_TRUE(g.add_expr_linter("X", std::make_unique<WordRule>(U"a", LintKind::Typo, first_calls)));
  EXPECT_FALSE(g.duplicate_names().has_value());

  std::weak_ptr<int> refused_alive;
  {
    auto refused_calls = std::make_shared<int>(0);
    // Once the block ends, the refused FixedLinter holds the only other reference to the counter,
    // so the weak pointer expires exactly when that rule is destroyed.
    refused_alive = refused_calls;
    EXPECT_FALSE(g.add_linter("X", std::make_unique<FixedLinter>(std::vector<Lint>{}, refused_calls)));
  }
  EXPECT_TRUE(refused_alive.expired()) << "a refused rule is destroyed at once";
  // The refused name is recorded even though the clash is with a different map.
  EXPECT_EQ(*g.duplicate_names(), Names{"X"});
  EXPECT_TRUE(g.linters().empty());
  EXPECT_EQ(keys(g.chunk_rules()), Names{"X"});

  EXPECT_FALSE(g.add_sentence_rule("X", std::make_unique<WordRule>(U"b")));
  // Each refusal appends another record; duplicates in the list are not collapsed.
  EXPECT_EQ(*g.duplicate_names(), (Names{"X", "X"}));
  EXPECT_TRUE(g.sentence_rules().empty());
}

TEST(LintGroupContains, ExactBytesInAnyMap) {
  LintGroup g;
  g.add_linter("SpellCheck", std::make_unique<FixedLinter>(std::vector<Lint>{}));
  g.add_expr_linter("ThereIsAgreement", std::make_unique<WordRule>(U"a"));
  g.add_expr_linter("Therein", std::make_unique<WordRule>(U"a"));
  g.add_sentence_rule("ViciousCircle", std::make_unique<WordRule>(U"a"));
  // A switch entry does not affect whether a name is held.
  g.config()["ViciousCircle"] = SwitchState::Off;
  struct Case {
    std::string_view name;
    bool held;
  };
  // Case, a trailing space, a longer name sharing a prefix, and the empty string are all misses.
  for (const Case& c : {Case{"SpellCheck", true}, Case{"spellcheck", false}, Case{"SpellCheck ", false},
                        Case{"ThereIsAgreement", true}, Case{"Therein", true}, Case{"ViciousCircle", true},
                        Case{"ViciousCircleOrCycle", false}, Case{"", false}})
    EXPECT_EQ(g.contains(c.name), c.held) << c.name;
  // A group with no rules holds no name, including the empty one.
  EXPECT_FALSE(LintGroup().contains(""));
  // Byte order: capitals before small letters.
  EXPECT_EQ(keys(g.chunk_rules()), (Names{"ThereIsAgreement", "Therein"}));
}

TEST(LintGroupMerge, RecordsTheFirstTakenNamePerMapAndReplaces) {
  LintGroup g;
  // Each old rule carries a distinct message so the run below shows which copy survived.
  g.add_linter("B", std::make_unique<FixedLinter>(std::vector<Lint>{lint_at(0, 1, 127, "old B")}));
  g.add_linter("C", std::make_unique<FixedLinter>(std::vector<Lint>{lint_at(0, 1, 127, "old C")}));
  g.add_expr_linter("X", std::make_unique<WordRule>(U"a"));
  config_set(g.config(), "B", true);
  config_set(g.config(), "Kept", true);

  LintGroup other;
  other.add_linter("B", std::make_unique<FixedLinter>(std::vector<Lint>{lint_at(0, 1, 127, "new B")}));
  other.add_linter("C", std::make_unique<FixedLinter>(std::vector<Lint>{lint_at(0, 1, 127, "new C")}));
  // X in the other group's linters clashes with g's chunk rule of the same name.
  other.add_linter("X", std::make_unique<FixedLinter>(std::vector<Lint>{}));
  // This second X is refused inside `other` and only lands in other's own duplicate list, which
  // the merge drops.
  other.add_linter("X", std::make_unique<FixedLinter>(std::vector<Lint>{}));  // other's own duplicate
  config_set(other.config(), "B", false);
  other.config()["Kept"] = SwitchState::Unset;
  config_set(other.config(), "C", true);

  g.merge(std::move(other));
  // In byte order B is the first of other's linters already in g, so only B is recorded and C is
  // not.
  EXPECT_EQ(*g.duplicate_names(), Names{"B"}) << "one name per map, the other's own list dropped";
  EXPECT_EQ(keys(g.linters()), (Names{"B", "C", "X"}));
  EXPECT_EQ(keys(g.chunk_rules()), Names{"X"});
  // The incoming Off for B overrides g's On.
  EXPECT_EQ(g.config().at("B"), SwitchState::Off);
  // The incoming Unset for Kept does not clear g's On.
  EXPECT_EQ(g.config().at("Kept"), SwitchState::On);

  config_set(g.config(), "X", true);
  config_set(g.config(), "B", true);
  // The single word "a" is matched by g's chunk rule X.
  const Document d = document_from_str("a");
  const LintsByRule r = g.run(d);
  EXPECT_EQ(r.at("B").at(0).message, "new B");
  EXPECT_EQ(r.at("C").at(0).message, "new C");
  // X in two maps: both run into one entry, the whole-document list first.
  EXPECT_EQ(r.at("X").size(), 1u);
}

TEST(LintGroupSwitches, SetAllAndSetConfig) {
  LintGroup g;
  g.add_linter("A", std::make_unique<FixedLinter>(std::vector<Lint>{}));
  g.add_expr_linter("B", std::make_unique<WordRule>(U"a"));
  // A switch for a name no rule holds.
  g.config()["NotARule"] = SwitchState::On;
  g.set_all_rules_state(SwitchState::On);
  EXPECT_TRUE(config_is_enabled(g.config(), "A") && config_is_enabled(g.config(), "B"));
  g.set_all_rules_state(SwitchState::Unset);
  EXPECT_FALSE(config_is_enabled(g.config(), "A") || config_is_enabled(g.config(), "B"));
  // Unset erased only the two rule names, leaving NotARule.
  EXPECT_EQ(g.config().size(), 1u);
  EXPECT_EQ(g.config().at("NotARule"), SwitchState::On);

  g.set_all_rules_state(SwitchState::On);
  LintGroupSwitches only;
  config_set(only, "A", true);
  // set_config replaces the whole table, so B and NotARule lose their On.
  g = lint_group_set_config(std::move(g), std::move(only));
  EXPECT_TRUE(config_is_enabled(g.config(), "A"));
  EXPECT_FALSE(config_is_enabled(g.config(), "B"));
  EXPECT_FALSE(config_is_enabled(g.config(), "NotARule"));
  // A name absent from the table counts as disabled.
  EXPECT_FALSE(config_is_enabled(LintGroupSwitches{}, "A"));
}

TEST(LintGroupRun, EntriesFollowSwitchesAndPieces) {
  auto make = [] {
    LintGroup g;
    g.add_linter("Whole", std::make_unique<FixedLinter>(std::vector<Lint>{lint_at(0, 1)}));
    g.add_expr_linter("AccuseOf", std::make_unique<WordRule>(U"zzz"));
    g.add_expr_linter("AWhile", std::make_unique<WordRule>(U"a"));
    g.add_sentence_rule("Sentence", std::make_unique<WordRule>(U"a"));
    g.add_expr_linter("Off", std::make_unique<WordRule>(U"a"));
    g.add_expr_linter("Unset", std::make_unique<WordRule>(U"a"));
    g.add_expr_linter("Missing", std::make_unique<WordRule>(U"a"));
    // Switches every rule On before three of them are overridden below.
    g.set_all_rules_state(SwitchState::On);
    config_set(g.config(), "Off", false);
    // Off, Unset and a missing entry each keep a rule from running.
    g.config()["Unset"] = SwitchState::Unset;
    g.config().erase("Missing");
    return g;
  };
  LintGroup g = make();
  // "AWhile" sorts before "AccuseOf" because W (0x57) is below c (0x63).
  EXPECT_EQ(result_names(g.run(document_from_str("b a, a."))),
            (Names{"AWhile", "AccuseOf", "Sentence", "Whole"}));
  // AccuseOf is enabled but finds no "zzz", yet it still has an entry, empty.
  EXPECT_TRUE(g.run(document_from_str("b a, a.")).at("AccuseOf").empty());
  // The empty document yields no pieces, so only the whole-document rule appears.
  EXPECT_EQ(result_names(g.run(document_from_str(""))), Names{"Whole"}) << "no pieces, no piece rules";

  LintGroup empty;
  EXPECT_TRUE(empty.lint(document_from_str("a b")).empty());
  EXPECT_EQ(empty.description(), "A collection of linters that can be run as one.");
}

TEST(LintGroupRun, FlatLintIsInNameOrder) {
  LintGroup g;
  // Beta is added first and Alpha's span lies later, so only the name sets the order.
  g.add_linter("Beta", std::make_unique<FixedLinter>(std::vector<Lint>{lint_at(0, 1, 127, "beta")}));
  g.add_linter("Alpha", std::make_unique<FixedLinter>(std::vector<Lint>{lint_at(2, 3, 127, "alpha")}));
  g.set_all_rules_state(SwitchState::On);
  const auto lints = g.lint(document_from_str("a b"));
  ASSERT_EQ(lints.size(), 2u);
  EXPECT_EQ(lints[0].message, "alpha");
  EXPECT_EQ(lints[1].message, "beta");
}

TEST(LintGroupRun, RepeatedSentenceIsACacheHitWithShiftedSpans) {
  auto calls = std::make_shared<int>(0);
  LintGroup g;
  g.add_sentence_rule("Cat", std::make_unique<WordRule>(U"cat", LintKind::Typo, calls));
  g.set_all_rules_state(SwitchState::On);
  // Sentences: "The cat sat.", the paragraph break, "The cat sat." again.
  const Document d = document_from_str("The cat sat.\n\nThe cat sat.");
  // Pieces are the first sentence, the break and the repeat; the repeat hits the entry the first
  // sentence made.
  const LintsByRule first = g.run(d);
  EXPECT_EQ(*calls, 1) << "the second sentence came from the cache";
  // 4 is "cat" in the first sentence; the repeat starts at 14, and its cached relative 4 becomes
  // 18.
  EXPECT_EQ(starts(first.at("Cat")), (std::vector<std::uint64_t>{4, 18}));
  // Two entries: one for the sentence text, one for the break.
  EXPECT_EQ(g.sentence_cache().size(), 2u);

  const LintsByRule again = g.run(d);
  EXPECT_EQ(again, first);
  EXPECT_EQ(*calls, 1) << "a second run serves every piece from the cache";

  config_set(g.config(), "Cat", false);
  // With Cat off no enabled rule runs, so the result has no entries at all.
  EXPECT_TRUE(g.run(d).empty());
  // The entries made under the old table stay beside the new ones...
  EXPECT_EQ(g.sentence_cache().size(), 4u);
  config_set(g.config(), "Cat", true);
  // ...and serve again once the table is back.
  EXPECT_EQ(g.run(d), first);
  // The old entries were served, so the rule never ran again.
  EXPECT_EQ(*calls, 1);
}

TEST(LintGroupRun, ChunkRuleListsLintsInDocumentOrder) {
  LintGroup g;
  g.add_expr_linter("A", std::make_unique<WordRule>(U"a"));
  g.set_all_rules_state(SwitchState::On);
  // Commas, semicolons and colons split chunks; each "a" sits at relative 0 in its chunk and is
  // shifted back to 0, 6 and 9.
  EXPECT_EQ(starts(g.run(document_from_str("a, b; a: a")).at("A")), (std::vector<std::uint64_t>{0, 6, 9}));
}

TEST(LintGroupRun, ThousandAndOneChunksEvictTheFirst) {
  std::string text;
  // 1001 distinct chunks "w0," to "w1000,", one more than the capacity.
  for (int i = 0; i < 1001; ++i) text += fmt::format("w{},", i);
  auto calls = std::make_shared<int>(0);
  LintGroup g;
  g.add_expr_linter("Any", std::make_unique<WordRule>(U"w0", LintKind::Typo, calls));
  g.set_all_rules_state(SwitchState::On);
  g.run(document_from_str(text));
  // The 1001st put evicted the least recently used entry, the chunk "w0,".
  EXPECT_EQ(g.chunk_cache().size(), LintCache::capacity);
  *calls = 0;
  // "w1," is still cached; "w0," was the least recently used and is gone.
  g.run(document_from_str("w1,"));
  EXPECT_EQ(*calls, 0);
  // The evicted "w0," is computed afresh and reports its match at 0.
  EXPECT_EQ(starts(g.run(document_from_str("w0,")).at("Any")), std::vector<std::uint64_t>{0});
  EXPECT_EQ(*calls, 1);
}

TEST(LintGroupRun, NestedGroupIsOneEntry) {
  auto inner = std::make_unique<LintGroup>();
  // Z is added before Y but lies later, so the order of the nested result comes from the names.
  inner->add_linter("Z", std::make_unique<FixedLinter>(std::vector<Lint>{lint_at(4, 5, 127, "z")}));
  inner->add_linter("Y", std::make_unique<FixedLinter>(std::vector<Lint>{lint_at(0, 1, 127, "y")}));
  inner->set_all_rules_state(SwitchState::On);
  LintGroup outer;
  outer.add_linter("Inner", std::move(inner));
  outer.set_all_rules_state(SwitchState::On);
  const LintsByRule r = outer.run(document_from_str("a b c"));
  // The nested group reports under its own name only; Y and Z are flattened into that one list.
  EXPECT_EQ(result_names(r), Names{"Inner"});
  EXPECT_EQ(r.at("Inner").at(0).message, "y");
  EXPECT_EQ(r.at("Inner").at(1).message, "z");
  EXPECT_FALSE(outer.contains("Y")) << "names inside a sub-group are not the group's";
}

TEST(MergeChunkLints, AppendsCopiesAtTheOffset) {
  // B has no lints, to show that an empty list still creates an entry.
  const LintsByRule piece = {{"A", {lint_at(0, 2)}}, {"B", {}}};
  LintsByRule doc = {{"C", {lint_at(7, 8)}}};
  merge_chunk_lints(doc, piece, 0);
  // The same piece merged twice appends a second copy shifted by 100.
  merge_chunk_lints(doc, piece, 100);
  EXPECT_EQ(result_names(doc), (Names{"A", "B", "C"}));
  EXPECT_EQ(starts(doc.at("A")), (std::vector<std::uint64_t>{0, 100}));
  EXPECT_EQ(doc.at("A")[1].span.end, 102u);
  EXPECT_TRUE(doc.at("B").empty());
  EXPECT_EQ(starts(doc.at("C")), std::vector<std::uint64_t>{7});
  // The piece itself is left unshifted; only copies are moved.
  EXPECT_EQ(piece.at("A")[0].span.start, 0u);
  // Wrapping arithmetic undoes a subtraction past zero.
  LintsByRule wrapped = {{"W", {lint_at(~std::uint64_t{1}, ~std::uint64_t{0})}}};
  LintsByRule back;
  merge_chunk_lints(back, wrapped, 5);
  EXPECT_EQ(back.at("W")[0].span, (Span{3, 4}));
}

}  // namespace
}  // namespace torvel
