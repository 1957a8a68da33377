/*
 * Exercises the harness with a sample pattern rule that flags "of" after a modal verb, unless the
 * words after the match read "of course". It is run with and without match context, and through a
 * group by name. Other tests check that `Lexicon` facts reach exactly the tokens whose text
 * matches, and how each suggestion kind is rendered in a `LintView`.
 */
#include "torvel-core/linting/testing/rule_harness.hpp"

#include <gtest/gtest.h>

#include "torvel-core/expr/builders.hpp"
#include "torvel-core/expr/shared_exprs.hpp"
#include "torvel-core/expr/suggestion.hpp"

namespace torvel {
namespace {

using namespace torvel::testing;

// "could of" for "could have", unless the context shows "of course".
class ModalOfSample final : public ExprLinter {
 public:
  // The pattern is a modal verb from the shared set, then whitespace, then "of".
  ModalOfSample() {
    append_word_set_ref(pattern_, modal_verb_set());
    append_word_str(append_seq(pattern_, whitespace_seq()), {"of"});
  }
  const Expr& expr() const override { return pattern_; }
  std::optional<Lint> lint_for_match_in_context(std::span<const Token> matched, CharSlice source,
                                                std::optional<MatchContext> context) const override {
    // `after` holds the tokens following the match within its chunk; skipping needs a whitespace
    // token and then "course" right after it.
    if (context && context->after.size() >= 2 && context->after[0].is_whitespace() &&
        word_matches(WordMatcher::of("course"), context->after[1], source)) {
      return std::nullopt;
    }
    const Token& of = matched.back();
    // The replacement copies the case of the matched "of", so "OF" gives "HAVE".
    return Lint{of.span, LintKind::WordChoice, {replace_with_match_case_str("have", span_content(of, source))},
                "Use `have` after a modal verb.", default_priority};
  }
  std::string description() const override { return "Flags `of` after a modal verb."; }

 private:
  ExprSequence pattern_;
};

const LintView have{"of", "Use `have` after a modal verb.", {"have"}, LintKind::WordChoice, default_priority};

TEST(RuleHarness, SampleRuleWithAndWithoutContext) {
  struct Case {
    std::string_view text;
    std::vector<LintView> in_context, plain;
  };
  LintView capital = have;
  capital.text = "OF";
  capital.suggestions = {"HAVE"};
  // Without context the "of course" sentence is flagged too. A comma ends the chunk, so "course"
  // after it is not seen.
  const Case cases[] = {
      {"You could of asked.", {have}, {have}},
      {"We SHOULD OF known, and might of", {capital, have}, {capital, have}},
      {"It could of course rain.", {}, {have}},
      // The context ends with the chunk: the comma cuts it.
      {"It could of, course.", {have}, {have}},
      {"A cup of tea.", {}, {}},
  };
  const ModalOfSample rule;
  for (const Case& c : cases) {
    const Document doc = test_document(c.text);
    EXPECT_EQ(run_rule(rule, doc), c.in_context) << c.text;
    EXPECT_EQ(run_rule(rule, doc, MatchCall::Plain), c.plain) << c.text;
  }
}

// Two names hold the same rule, but a run by name reports only that entry's lints. An unknown name
// gives nothing, and the group's configuration stays empty.
TEST(RuleHarness, SampleRuleThroughTheGroup) {
  LintGroup group = lint_group_new();
  group.add_expr_linter("ModalOf", std::make_unique<ModalOfSample>());
  group.add_expr_linter("Other", std::make_unique<ModalOfSample>());
  const Document doc = test_document("It could of course rain. You could of asked.");
  LintView second = have;
  EXPECT_EQ(run_rule(group, "ModalOf", doc), std::vector<LintView>{second});
  EXPECT_TRUE(run_rule(group, "Missing", doc).empty());
  // The group's own switches are left as they were.
  EXPECT_TRUE(group.config().empty());
}

TEST(RuleHarness, InjectedWordFacts) {
  // Tokens alternate with whitespace, so the words sit at indices 0, 2 and 4.
  Lexicon lexicon{{"dogs", noun({.is_plural = true})}};
  lexicon.tag("dogs", UPOS::NOUN).np("dogs", true).tag("bark", UPOS::VERB);
  const Document doc = test_document("Dogs dogs bark", lexicon);
  EXPECT_FALSE(doc.tokens[0].as<Word>()->metadata);  // keyed by exact text
  const auto& dogs = doc.tokens[2].as<Word>()->metadata;
  ASSERT_TRUE(dogs);
  EXPECT_EQ(dogs->noun->is_plural, true);
  EXPECT_EQ(dogs->pos_tag, UPOS::NOUN);
  EXPECT_EQ(dogs->np_member, true);
  const auto& bark = doc.tokens[4].as<Word>()->metadata;
  ASSERT_TRUE(bark);
  EXPECT_EQ(bark->pos_tag, UPOS::VERB);
  // "bark" was only tagged, so its record has a tag but no verb data.
  EXPECT_FALSE(bark->verb);
}

TEST(RuleHarness, SuggestionForms) {
  const Document doc = test_document("ab");
  const Lint lint{{0, 2}, LintKind::Punctuation, {ReplaceWith{U"x"}, InsertAfter{U","}, Remove{}}, "m", 31};
  // A replacement shows its text, an insertion is prefixed with "+", and a removal shows as "-".
  EXPECT_EQ(lint_view(lint, doc), (LintView{"ab", "m", {"x", "+,", "-"}, LintKind::Punctuation, 31}));
}

}  // namespace
}  // namespace torvel
