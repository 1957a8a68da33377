/*
 * Tests the closed compound group through the rule harness. It covers single members on short
 * documents, the group's report order, switching one member off, the table's shape and the fatal
 * path for a variant that does not compile. Expected lints are built by compound_lint, so each
 * case states only the matched text, the closed word and the suggestion.
 */
#include "torvel-core/linting/closed_compounds.hpp"

#include <gtest/gtest.h>

#include <set>

#include <fmt/format.h>

#include "torvel-core/linting/testing/rule_harness.hpp"

namespace torvel {
namespace {

using namespace torvel::testing;

// The message always names the lower-case closed word, whatever the case of the match.
std::string message_for(std::string_view word) { return fmt::format("Did you mean the closed compound `{}`?", word); }

// Every member reports the same lint kind and the same final value, so only the text, word and
// suggestion vary.
LintView compound_lint(std::string text, std::string_view word, std::string suggestion) {
  return {std::move(text), message_for(word), {std::move(suggestion)}, LintKind::Miscellaneous, 31};
}

// The suggestion follows the case of the matched text: "Any body" gives "Anybody" and
// "WORTH-WHILE" gives "WORTHWHILE". Variants match whole words only, so "key strokes" falls to
// Keystrokes and not Keystroke. A single newline counts as whitespace but a blank line does not. A
// comma, period or quote between the words stops the match.
TEST(ClosedCompounds, MembersFlagTheirSplitFormsWithTheClosedWord) {
  struct Case {
    std::string rule;
    std::string text;
    std::vector<LintView> want;
  };
  const Case cases[] = {
      {"Anybody", "Any body can do it.", {compound_lint("Any body", "anybody", "Anybody")}},
      {"Shortcoming", "It was a short coming.", {compound_lint("short coming", "shortcoming", "shortcoming")}},
      {"Fanfare", "With fan fare and fan-fare.",
       {compound_lint("fan fare", "fanfare", "fanfare"), compound_lint("fan-fare", "fanfare", "fanfare")}},
      {"Keystroke", "One key stoke, one key stroke.",
       {compound_lint("key stoke", "keystroke", "keystroke"), compound_lint("key stroke", "keystroke", "keystroke")}},
      // The plural variant is its own member's.
      {"Keystroke", "Two key strokes.", {}},
      {"Keystrokes", "Two key strokes.", {compound_lint("key strokes", "keystrokes", "keystrokes")}},
      {"Whatsoever", "None what-so-ever.", {compound_lint("what-so-ever", "whatsoever", "whatsoever")}},
      {"Whatsoever", "None what so ever.", {compound_lint("what so ever", "whatsoever", "whatsoever")}},
      {"Whatsoever", "None Whatso ever, none what-soever.",
       {compound_lint("Whatso ever", "whatsoever", "Whatsoever"),
        compound_lint("what-soever", "whatsoever", "whatsoever")}},
      {"Whatsoever", "None whatsoever.", {}},
      {"Worthwhile", "Is it WORTH-WHILE?", {compound_lint("WORTH-WHILE", "worthwhile", "WORTHWHILE")}},
      {"Insofar", "In so far as we know.", {compound_lint("In so far", "insofar", "Insofar")}},
      {"Misunderstood", "Miss understood.", {compound_lint("Miss understood", "misunderstood", "Misunderstood")}},
      {"There", "Over the re.", {compound_lint("the re", "there", "there")}},
      // A space in a variant stands for any run of whitespace.
      {"Laptop", "My lap  top.", {compound_lint("lap  top", "laptop", "laptop")}},
      {"Laptop", "My lap\ntop.", {compound_lint("lap\ntop", "laptop", "laptop")}},
      {"Laptop", "My lap\n\ntop.", {}},
      // The words of a variant must stand in one chunk.
      {"Somebody", "Ask some, body.", {}},
      {"Somebody", "Ask some. Body knows.", {}},
      {"Somebody", "Ask \"some\" body.", {}},
      // Only whole words match.
      {"Overall", "Moreover allow it.", {}},
      {"Desktop", "A desk topping.", {}},
  };
  // One group serves every case, and run_rule picks the member by name.
  LintGroup family = closed_compounds_new();
  for (const Case& c : cases) EXPECT_EQ(run_rule(family, c.rule, test_document(c.text)), c.want) << c.text;
}

// Three matches in one sentence come back in text order. Only the first, at the start of the
// sentence, is capitalised.
TEST(ClosedCompounds, MatchesComeInDocumentOrder) {
  LintGroup family = closed_compounds_new();
  EXPECT_EQ(run_rule(family, "Nothing", test_document("No thing, no thing no thing.")),
            (std::vector<LintView>{compound_lint("No thing", "nothing", "Nothing"),
                                   compound_lint("no thing", "nothing", "nothing"),
                                   compound_lint("no thing", "nothing", "nothing")}));
}

// Anybody's lint leads although its words come after Nothing's in the text. Switching Nothing off
// in the config leaves Anybody's lint in place.
TEST(ClosedCompounds, SwitchingOneMemberOffSilencesItAlone) {
  LintGroup family = closed_compounds_new();
  const Document doc = test_document("There was no thing any body could do.");
  // The group reports rule by rule, in name order.
  const std::vector<LintView> both{compound_lint("any body", "anybody", "anybody"),
                                   compound_lint("no thing", "nothing", "nothing")};
  EXPECT_EQ(lint_views(family.lint(doc), doc), both);
  config_set(family.config(), "Nothing", false);
  EXPECT_EQ(lint_views(family.lint(doc), doc), (std::vector<LintView>{both[0]}));
}

// Pins the table at 71 distinct names, each with at least one variant containing a space or
// hyphen, and pins Middleware before Meanwhile by index. The built group must hold the same 71
// document rules, with no chunk rules and no duplicates, all switched on.
TEST(ClosedCompounds, FamilyTableHoldsEveryMemberOnce) {
  const auto table = closed_compound_table();
  ASSERT_EQ(table.size(), 71u);
  std::set<std::string> names;
  for (const ClosedCompoundEntry& entry : table) {
    EXPECT_TRUE(names.insert(entry.name()).second) << entry.word;
    EXPECT_FALSE(entry.variants().empty()) << entry.word;
    for (std::string_view v : entry.variants()) {
      std::string closed(v);
      std::erase_if(closed, [](char c) { return c == ' ' || c == '-'; });
      EXPECT_NE(closed, v) << "a variant must be split: " << v;
    }
  }
  EXPECT_EQ(table.front().name(), "Anybody");
  EXPECT_EQ(table.back().name(), "Worthwhile");
  EXPECT_EQ(table[27].name(), "Middleware");
  EXPECT_EQ(table[28].name(), "Meanwhile");

  const LintGroup family = closed_compounds_new();
  EXPECT_EQ(family.linters().size(), 71u);
  EXPECT_TRUE(family.chunk_rules().empty());
  EXPECT_FALSE(family.duplicate_names().has_value());
  for (const auto& [name, rule] : family.linters()) {
    EXPECT_EQ(family.config().at(name), SwitchState::On) << name;
    // Lowers the ASCII first letter of the name to get back the table word that the description
    // uses.
    const std::string word = static_cast<char>(name[0] - 'A' + 'a') + name.substr(1);
    EXPECT_EQ(rule->description(), fmt::format("Looks for incorrect spacing inside the closed compound `{}`.", word));
  }
}

TEST(ClosedCompounds, ABrokenVariantStopsTheProgram) {
  // "(any" does not compile, so the program stops while the linter is being built.
  const std::string_view broken[] = {"any body", "(any"};
  EXPECT_DEATH(closed_compound_linter_new(broken, "anybody"), "called `Result::unwrap\\(\\)` on an `Err` value");
}

}  // namespace
}  // namespace torvel
