/*
 * Checks the phrase-correction family against its own static table: the table's shape, that each
 * wrong phrase draws exactly one lint with the listed suggestions, that no offered phrase is
 * flagged by any member, the group's layout and switches, sample lints with the case carried over,
 * and the family inside the curated group. The helpers `corrections` and `right_phrases` flatten
 * both table forms, pairs and groups, into one list, so every test treats the two forms alike.
 * Most tests share the group from `family()`. `KindsAndTexts` builds single members directly, and
 * `InTheCuratedGroup` builds the full curated group.
 */
#include "torvel-core/linting/phrase_corrections.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "torvel-core/linting/curated_group.hpp"
#include "torvel-core/linting/testing/rule_harness.hpp"
#include "torvel-core/spell/fst_dictionary.hpp"

namespace torvel {
namespace {

using namespace torvel::testing;
using Texts = std::vector<std::string>;

// Built once: the family is immutable, but building it per test is slow
// under the sanitizers.
LintGroup& family() {
  static LintGroup group = phrase_corrections_new();
  return group;
}

// A linear search by name. On a miss it records a non-fatal failure and returns the first entry so
// the test keeps running, which means a misspelt rule name shows as a failure alongside results
// for that first entry.
const PhraseCorrectionEntry& entry(std::string_view name) {
  const auto table = phrase_correction_table();
  const auto it = std::ranges::find(table, name, &PhraseCorrectionEntry::name);
  if (it != table.end()) return *it;
  ADD_FAILURE() << name << " is no member";
  return table.front();
}

// Only ASCII A-Z counts as a capital, the same range the matcher lowers on the document's side.
bool has_capital(std::string_view text) {
  return std::ranges::any_of(text, [](char c) { return c >= 'A' && c <= 'Z'; });
}

// Every wrong phrase of the member with the right phrases it is offered.
std::vector<std::pair<std::string_view, Texts>> corrections(const PhraseCorrectionEntry& e) {
  // A pair yields one suggestion, while a group gives each of its wrong phrases the group's whole
  // right list in table order. For example, a group with two wrong and two right phrases yields
  // two rows of two suggestions each.
  std::vector<std::pair<std::string_view, Texts>> out;
  for (const auto& [wrong, right] : e.pairs) out.push_back({wrong, {std::string(right)}});
  for (const LexedPhrases& g : e.groups)
    for (std::string_view wrong : g.wrong) out.push_back({wrong, Texts(g.right.begin(), g.right.end())});
  return out;
}

// Right phrases from both forms, kept in table order with duplicates left in.
std::vector<std::string_view> right_phrases(const PhraseCorrectionEntry& e) {
  std::vector<std::string_view> out;
  for (const auto& pair : e.pairs) out.push_back(pair.second);
  for (const LexedPhrases& g : e.groups) out.insert(out.end(), g.right.begin(), g.right.end());
  return out;
}

TEST(PhraseCorrectionTable, Shape) {
  const auto table = phrase_correction_table();
  // Of the 100 members, indices 0 to 61 are built from pairs and 62 to 99 from groups, as the
  // checks below require.
  ASSERT_EQ(table.size(), 100u);
  std::set<std::string_view> names;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const PhraseCorrectionEntry& e = table[i];
    EXPECT_TRUE(names.insert(e.name).second) << e.name << " twice";
    // Pairs first, then groups; never both.
    EXPECT_EQ(e.pairs.empty(), i >= 62) << e.name;
    EXPECT_EQ(e.groups.empty(), i < 62) << e.name;
    EXPECT_FALSE(e.message.empty()) << e.name;
    EXPECT_FALSE(e.description.empty()) << e.name;
    std::set<std::string_view> wrongs;
    for (const auto& [wrong, right] : corrections(e)) {
      EXPECT_FALSE(has_capital(wrong)) << e.name << ": " << wrong;
      // A wrong phrase listed twice in one member would be offered twice and its suggestions
      // doubled, so each must be unique within its member.
      EXPECT_TRUE(wrongs.insert(wrong).second) << e.name << ": " << wrong << " twice";
      EXPECT_FALSE(right.empty()) << e.name << ": " << wrong;
    }
    for (std::string_view right : right_phrases(e)) EXPECT_FALSE(has_capital(right)) << e.name << ": " << right;
  }
  // These three names pin the order: the first pair-built member, the first group-built member and
  // the last member.
  EXPECT_EQ(table.front().name, "Ado");
  EXPECT_EQ(table[62].name, "AwaitFor");
  EXPECT_EQ(table.back().name, "WorseOrWorst");
}

TEST(PhraseCorrectionTable, EveryWrongPhraseLintsAndNoRightPhraseDoes) {
  LintGroup& group = family();
  for (const PhraseCorrectionEntry& e : phrase_correction_table()) {
    for (const auto& [wrong, right] : corrections(e)) {
      // Inside a sentence, so that neighbours cannot be part of the match.
      const Document doc = test_document(fmt::format("Xq {} xq.", wrong));
      // Runs only the named member, so a hit from another member cannot satisfy the count.
      const auto lints = run_rule(group, e.name, doc);
      // Exactly one lint means the pattern matched the whole phrase once and neither neighbour
      // word joined the match.
      ASSERT_EQ(lints.size(), 1u) << e.name << ": " << wrong;
      EXPECT_EQ(lints[0].text, wrong) << e.name;
      // The wrong phrase is lower case, so case matching leaves each right phrase as the table
      // writes it, in table order.
      EXPECT_EQ(lints[0].suggestions, right) << e.name << ": " << wrong;
      EXPECT_EQ(lints[0].message, e.message) << e.name;
      EXPECT_EQ(lints[0].kind, e.kind.value_or(LintKind::Miscellaneous)) << e.name;
      // 31 is `phrase_rule_priority`.
      EXPECT_EQ(lints[0].priority, 31) << e.name;
    }
    // No member of the family flags the text a member offers.
    for (std::string_view right : right_phrases(e)) {
      const Document doc = test_document(fmt::format("Xq {} xq.", right));
      // Runs the whole group, so an offered phrase that another member would flag also fails here.
      EXPECT_TRUE(group.lint(doc).empty()) << e.name << ": " << right;
    }
  }
}

TEST(PhraseCorrections, FamilyGroup) {
  const LintGroup& group = family();
  // Every member is a chunk rule, with no whole-document linters and no sentence rules.
  EXPECT_EQ(group.chunk_rules().size(), 100u);
  EXPECT_TRUE(group.linters().empty());
  EXPECT_TRUE(group.sentence_rules().empty());
  EXPECT_FALSE(group.duplicate_names().has_value());
  for (const PhraseCorrectionEntry& e : phrase_correction_table()) {
    EXPECT_TRUE(config_is_enabled(group.config(), e.name)) << e.name;
    EXPECT_EQ(group.chunk_rules().at(std::string(e.name))->description(), e.description);
  }
}

TEST(PhraseCorrections, LintsOfSampleMembers) {
  struct Case {
    std::string_view rule;
    std::string_view text;
    std::vector<LintView> want;  // message and kind are the member's
  };
  // The message and kind here are placeholders. The loop below overwrites them with the member's
  // own values, so the cases state only the text and suggestions.
  const auto lint = [](std::string_view text, Texts suggestions) {
    return LintView{std::string(text), "", std::move(suggestions), LintKind::Miscellaneous, 31};
  };
  const Case cases[] = {
      {"Ado", "Much adieu about nothing.", {lint("Much adieu", {"Much ado"})}},
      {"Ado", "MUCH ADIEU, and without further adieu.",
       {lint("MUCH ADIEU", {"MUCH ADO"}), lint("further adieu", {"further ado"})}},
      {"Ado", "much ado about nothing", {}},
      // The phrase's whitespace must be its single space.
      {"Ado", "much  adieu", {}},
      {"Ado", "much\tadieu", {}},
      {"Ado", "much\nadieu", {}},
      {"AwaitFor", "AWAIT FOR it", {lint("AWAIT FOR", {"AWAIT", "WAIT FOR"})}},
      {"AwaitFor", "She awaited for news.", {lint("awaited for", {"awaited", "waited for"})}},
      {"SubjunctiveWasToWere", "I wish I was there.", {lint("I wish I was", {"I wish I were"})}},
      {"GetRidOf", "Get ride off it!", {lint("Get ride off", {"Get rid of"})}},
      {"GetRidOf", "GOT RIDE OFF", {lint("GOT RIDE OFF", {"GOT RID OF"})}},
      // Letters pair with letters in order; the flagged text's space is skipped.
      {"Skyrocket", "Sky Rocketed", {lint("Sky Rocketed", {"SkyRocketed"})}},
      {"BackhandedCompliment", "Backhand compliment.", {lint("Backhand compliment", {"Backhanded compliment"})}},
      {"BackhandedCompliment", "A back-hand compliment.",
       {lint("back-hand compliment", {"backhanded compliment"})}},
      {"BackhandedCompliment", "Back hand compliments.",
       {lint("Back hand compliments", {"Backhanded compliments"})}},
      {"BackhandedCompliment", "A backhand-compliment.", {}},
      {"WholeEntire", "the whole entire day", {lint("whole entire", {"whole", "entire"})}},
      // Starting at the article, the longer wrong phrase wins.
      {"WholeEntire", "a whole entire day", {lint("a whole entire", {"a whole", "an entire"})}},
      {"ExpandGovt", "Govt. policy", {lint("Govt.", {"Government"})}},
      {"ExpandGovt", "the govt said", {lint("govt", {"government"})}},
      {"PlayAFactor", "luck is playing a factor",
       {lint("playing a factor", {"playing a part", "playing a role", "a factor", "being a factor"})}},
      {"ToTooIdioms", "It is to big to fail.", {lint("to big to fail", {"too big to fail"})}},
      {"ToTooIdioms", "It is to big for us.", {lint("to big for", {"too big for"})}},
      {"Bollocks", "What bullocks!", {lint("What bullocks", {"What bollocks"})}},
      {"Bollocks", "Bullocks! Said he.", {lint("Bullocks!", {"Bollocks!"})}},
      {"Bollocks", "The bullocks grazed.", {}},
      {"ScapeGoat", "He was an escape goat.", {lint("an escape goat", {"a scapegoat"})}},
      {"ConstituteAs", "This constitutes as fraud.", {lint("constitutes as", {"constitutes"})}},
      {"ExpandStandardInputAndOutput", "Read stdin, write stdout.",
       {lint("stdin", {"standard input"}), lint("stdout", {"standard output"})}},
      {"Nowadays", "Now-a-days we type.", {lint("Now-a-days", {"Nowadays"})}},
      {"Skyrocket", "Prices sky rocketed.", {lint("sky rocketed", {"skyrocketed"})}},
  };
  // Case is copied from the flagged text: "MUCH ADIEU" gets "MUCH ADO", and "Sky Rocketed" gets
  // "SkyRocketed" because letters pair in order.
  for (const Case& c : cases) {
    const PhraseCorrectionEntry& e = entry(c.rule);
    // A copy, because the case table is const and its message and kind must be filled in.
    std::vector<LintView> want = c.want;
    for (LintView& w : want) {
      w.message = e.message;
      w.kind = e.kind.value_or(LintKind::Miscellaneous);
    }
    EXPECT_EQ(run_rule(family(), c.rule, test_document(c.text)), want) << c.rule << ": " << c.text;
  }
}

TEST(PhraseCorrections, KindsAndTexts) {
  struct Case {
    std::string_view rule;
    LintKind kind;
    std::string_view message;
  };
  const Case cases[] = {
      {"Ado", LintKind::Eggcorn,
       "Don't confuse the French/German `adieu`, meaning `farewell`, with the English `ado`, meaning `fuss`."},
      {"MakeDoWith", LintKind::Miscellaneous, "Use `do` instead of `due` when referring to a resource scarcity."},
      {"MakeItSeem", LintKind::Miscellaneous, "Don't inflect `seem` in `make it seem`."},
      {"AwaitFor", LintKind::Redundancy,
       "`Await` and `for` are redundant when used together - use one or the other"},
      {"WorseOrWorst", LintKind::Agreement, "`Worse` is for comparing and `worst` is for the extreme case."},
  };
  for (const Case& c : cases) {
    // Built straight from the entry, outside any group, so this checks the builder's kind fallback
    // and message on their own.
    const PhraseCorrectionLinter rule = phrase_correction_linter(entry(c.rule));
    // "xq" plus the member's first wrong phrase, so exactly one lint is expected.
    const Document doc = test_document(fmt::format("{} {}", "xq", corrections(entry(c.rule)).front().first));
    const auto lints = run_rule(rule, doc);
    ASSERT_EQ(lints.size(), 1u) << c.rule;
    EXPECT_EQ(lints[0].kind, c.kind) << c.rule;
    EXPECT_EQ(lints[0].message, c.message) << c.rule;
  }
}

// Each wrong phrase belongs to one member only: the two to/too members
// never flag each other's phrase.
TEST(PhraseCorrections, OneMemberPerPhrase) {
  struct Case {
    std::string_view text;
    std::string_view rule;
  };
  const Case cases[] = {
      {"It is too big too fail.", "TooTo"},
      {"It is to big to fail.", "ToTooIdioms"},
      {"We got rid off it.", "GetRidOf"},
      {"It dose not work.", "DoesOrDose"},
  };
  for (const Case& c : cases) {
    // `run` reports lints per rule name. Only the rules that produced at least one lint are
    // collected, and exactly the expected one must remain.
    const LintsByRule result = family().run(test_document(c.text));
    std::vector<std::string> rules;
    for (const auto& [name, lints] : result)
      if (!lints.empty()) rules.push_back(name);
    EXPECT_EQ(rules, Texts{std::string(c.rule)}) << c.text;
  }
}

// The family merged into the curated group the program builds.
TEST(PhraseCorrections, InTheCuratedGroup) {
  // The curated group is built with the shared dictionary, so other rules run too. `run_rule` then
  // picks out each member's lints by name.
  LintGroup group = build_curated_group(shared_fst_dictionary());
  const Document doc = test_document("We got rid off the old Govt. rules, so much adieu.");
  struct Case {
    std::string_view rule;
    LintView want;
  };
  // The kinds are written out here rather than taken from the entry, while the messages still come
  // from the table. Priority stays 31 inside the curated group.
  const Case cases[] = {
      {"GetRidOf", {"got rid off", std::string(entry("GetRidOf").message), {"got rid of"}, LintKind::Typo, 31}},
      {"ExpandGovt", {"Govt.", std::string(entry("ExpandGovt").message), {"Government"}, LintKind::Style, 31}},
      {"Ado", {"much adieu", std::string(entry("Ado").message), {"much ado"}, LintKind::Eggcorn, 31}},
  };
  for (const Case& c : cases) EXPECT_EQ(run_rule(group, c.rule, doc), std::vector<LintView>{c.want}) << c.rule;
}

}  // namespace
}  // namespace torvel
