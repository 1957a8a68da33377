/*
 * Checks the initialism family: which typed words each member flags, the suggestions it builds
 * from the case of the typed word's first letter, how an expansion is split into words, and that
 * the family table agrees with the group and the curated settings. Rule-level cases go through
 * run_rule on the group from initialisms_new, one member picked by name, while matcher cases query
 * a single linter's expression directly.
 */
#include "torvel-core/linting/initialism_linter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>

#include <fmt/format.h>

#include "torvel-core/linting/curated_group.hpp"
#include "torvel-core/linting/testing/rule_harness.hpp"

namespace torvel {
namespace {

using namespace torvel::testing;
using V = std::vector<LintView>;

// Every member reports this same text, so the expected views below share it.
constexpr std::string_view message = "Try expanding this initialism.";

// Builds the expected view of one finding: the matched text, the shared message, the suggested
// phrases in the order given, kind Miscellaneous and priority 127, the default priority from
// lint.hpp.
LintView flagged(std::string text, std::vector<std::string> suggestions) {
  return {std::move(text), std::string(message), std::move(suggestions), LintKind::Miscellaneous, 127};
}

TEST(Initialisms, OffersTheExpansionsWithTheFirstLetterOfTheTypedWord) {
  LintGroup family = initialisms_new();
  struct Case {
    std::string_view rule;
    std::string_view text;
    V want;
  };
  // Each case runs only the member named in `rule`, and an empty V means that member must report
  // nothing on the text.
  const Case cases[] = {
      {"ByTheWay", "btw, it works", V{flagged("btw", {"by the way"})}},
      {"ByTheWay", "BTW, it works", V{flagged("BTW", {"By the way"})}},
      {"ByTheWay", "Btw it works", V{flagged("Btw", {"By the way"})}},
      // Later letters keep the stored case, the first follows the typed word.
      {"IDontKnow", "idk why", V{flagged("idk", {"i don't know"})}},
      {"IDontKnow", "IDK why", V{flagged("IDK", {"I don't know"})}},
      {"AsFarAsIKnow", "AFAIK it is", V{flagged("AFAIK", {"As far as I know"})}},
      {"AsFarAsIKnow", "afaik it is", V{flagged("afaik", {"as far as I know"})}},
      {"InMyHumbleOpinion", "IMHO no", V{flagged("IMHO", {"In my humble opinion", "In my honest opinion"})}},
      {"IfYouKnowYouKnow", "iykyk", V{flagged("iykyk", {"if you know, you know"})}},
      {"ExplainLikeImFive", "Eli5 this", V{flagged("Eli5", {"Explain like i'm five"})}},
      {"Really", "rly?", V{flagged("rly", {"really"})}},
      {"InMyOpinion", "imo and IMO", V{flagged("imo", {"in my opinion"}), flagged("IMO", {"In my opinion"})}},
      // The whole word only.
      {"InMyOpinion", "imos imob imo", V{flagged("imo", {"in my opinion"})}},
      {"InMyOpinion", "limo", V{}},
      {"ExplainLikeImFive", "eli 5", V{}},
  };
  // The text is streamed on failure so that the failing case can be told apart.
  for (const Case& c : cases) EXPECT_EQ(run_rule(family, c.rule, test_document(c.text)), c.want) << c.text;
}

TEST(Initialisms, MatchesTheWordTokenAloneAndNothingElse) {
  // Entry 4's phrases only supply the suggestions; what is matched comes from the "btw" argument
  // alone.
  const InitialismLinter btw = initialism_linter_new("btw", initialism_table()[4].expansions);
  EXPECT_EQ(matched_texts(btw.expr(), test_document("BTW, it's btw.")), (std::vector<std::string>{"BTW", "btw"}));
  // "b tw", "42", "btw2" and "btws" each fail because the match needs the whole word token, not
  // part of it or a run of tokens.
  EXPECT_EQ(matched_texts(btw.expr(), test_document("b tw 42 btw2 btws")), std::vector<std::string>{});
  // An empty match yields no lint rather than a lint over nothing.
  EXPECT_FALSE(btw.lint_for_match({}, U"").has_value());
  // A word lowered outside A-Z does not fold.
  const InitialismLinter accented = initialism_linter_new("é", initialism_table()[0].expansions);
  // Only the lowercase é is found: the capital É is a different word here.
  EXPECT_EQ(matched_texts(accented.expr(), test_document("É é")), std::vector<std::string>{"é"});
}

TEST(Initialisms, KeepsEachExpansionAsItsWords) {
  const auto table = initialism_table();
  const auto iykyk = std::find_if(table.begin(), table.end(), [](auto& e) { return e.initialism == "iykyk"; });
  ASSERT_NE(iykyk, table.end());
  const InitialismLinter rule = initialism_linter_new(iykyk->initialism, iykyk->expansions);
  ASSERT_EQ(rule.expansions().size(), 1u);
  // Splitting happens at spaces only, so the comma stays attached to "know,".
  EXPECT_EQ(rule.expansions()[0], (std::vector<std::u32string>{U"if", U"you", U"know,", U"you", U"know"}));
  EXPECT_EQ(rule.description(), "Expands an initialism.");
}

// The family as the curated group takes it: 26 pattern rules under unique
// names, all on, each a curated setting, each expansion tidy.
TEST(Initialisms, FamilyTable) {
  // All 26 members are pattern rules run per chunk; nothing is a whole-document or sentence rule.
  LintGroup family = initialisms_new();
  EXPECT_EQ(family.chunk_rules().size(), 26u);
  EXPECT_TRUE(family.linters().empty());
  EXPECT_TRUE(family.sentence_rules().empty());
  EXPECT_FALSE(family.duplicate_names().has_value());
  // Each member must also appear by name in the curated settings text, searched as the literal
  // "name": "X" pair.
  const std::string_view settings = curated_settings_text();
  std::set<std::string_view> names, initialisms;
  for (const InitialismEntry& e : initialism_table()) {
    EXPECT_TRUE(names.insert(e.name).second) << e.name;
    EXPECT_TRUE(initialisms.insert(e.initialism).second) << e.initialism;
    EXPECT_TRUE(config_is_enabled(family.config(), e.name)) << e.name;
    EXPECT_NE(settings.find(fmt::format("\"name\": \"{}\"", e.name)), std::string_view::npos) << e.name;
    EXPECT_FALSE(e.expansions.empty()) << e.name;
    for (std::string_view x : e.expansions) {
      // An expansion must be non-empty and have no leading, trailing or doubled space.
      EXPECT_TRUE(!x.empty() && x.front() != ' ' && x.back() != ' ' && x.find("  ") == x.npos) << x;
    }
    // Every member flags its own initialism, in capitals too.
    std::string upper(e.initialism);
    // The cast to unsigned char keeps std::toupper defined for bytes above 127.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Exactly one finding for the all-capitals initialism shows the match folds case.
    EXPECT_EQ(run_rule(family, e.name, test_document(upper)).size(), 1u) << e.name;
  }
  // The set size confirms the 26 names, each inserted only once.
  EXPECT_EQ(names.size(), 26u);
}

}  // namespace
}  // namespace torvel
