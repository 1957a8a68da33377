/*
 * Tests the phrase-correction helpers: a pair table and a lexed table are each matched through a
 * longest-alternative pattern, and the matched tokens are turned into suggestions by
 * phrase_correction_finding. map_phrase_finding is checked for carrying the matched capitalisation
 * into its single suggestion. Linter objects built from the tables are run on documents, where
 * each match becomes a lint with a message, a kind and priority 31.
 */
#include "torvel-core/linting/phrase_rules.hpp"

#include <gtest/gtest.h>

#include "torvel-core/expr/fixed_phrase.hpp"
#include "torvel-core/linting/testing/rule_harness.hpp"

namespace torvel {
namespace {

using namespace torvel::testing;

// Each pair is the text to match, then its replacement; "much adieu" is offered "much ado".
constexpr PhrasePair single[] = {{"much adieu", "much ado"}, {"fan fare", "fanfare"}};
// One lexed entry: the phrase "await for" with two suggestions, which are offered in this order.
const LexedPhrases multi[] = {{{"await for"}, {"await", "wait for"}}};

// The suggestions of the first match, as text.
std::optional<std::vector<std::string>> corrected(std::string_view text) {
  // Static, so both patterns are built once and reused by every call.
  static const LongestAlternative pattern = phrase_pattern(single);
  static const LongestAlternative lexed = lexed_phrase_pattern(multi);
  const Document doc = test_document(text);
  // The pair pattern is tried before the lexed one, and the first pattern with any match decides
  // the result. If neither matches, the result is nullopt.
  for (const Expr* p : {static_cast<const Expr*>(&pattern), static_cast<const Expr*>(&lexed)}) {
    ExprMatches walk(*p, doc.tokens, doc.chars());
    const auto m = walk.next();
    if (!m) continue;
    // Only the tokens of the match are passed, so the finding is computed from the matched phrase
    // alone.
    const auto finding = phrase_correction_finding(
        single, multi, std::span(doc.tokens).subspan(m->start, m->size()), doc.chars());
    // A match that yields no finding returns nullopt at once rather than falling through to the
    // lexed pattern.
    if (!finding) return std::nullopt;
    std::vector<std::string> out;
    // Each suggestion is read as a ReplaceWith; std::get throws if it holds another alternative.
    for (const Suggestion& s : finding->suggestions) out.push_back(encode_utf8(std::get<ReplaceWith>(s).chars));
    return out;
  }
  return std::nullopt;
}

TEST(PhraseCorrections, SuggestInTableOrderWithTheMatchedCase) {
  using V = std::vector<std::string>;
  struct Case {
    std::string_view text;
    std::optional<V> want;
  };
  // "Much Adieu" gives "Much Ado", so case is copied word by word. A newline or a double space no
  // longer matches the single-spaced stored text, and "much ado" is already the correct form, so
  // no pattern matches it.
  const Case cases[] = {
      {"Much Adieu", V{"Much Ado"}},
      {"so much adieu about it", V{"much ado"}},
      {"much  adieu", std::nullopt},  // spacing differs from the stored text
      {"much\nadieu", std::nullopt},
      {"await for it", V{"await", "wait for"}},
      {"much ado", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(corrected(c.text), c.want) << c.text;
}

TEST(MapPhrase, EveryPhraseWithTheMatchedCase) {
  const std::vector<std::string> phrases{"anybody"};
  struct Case {
    std::string_view text;
    std::string want;
  };
  // The three inputs have the same length, so each finding covers characters 0 to 8.
  const Case cases[] = {{"any body", "anybody"}, {"Any Body", "AnyBody"}, {"ANY BODY", "ANYBODY"}};
  for (const Case& c : cases) {
    const Document doc = test_document(c.text);
    const auto finding = map_phrase_finding(phrases, doc.tokens, doc.chars());
    ASSERT_TRUE(finding);
    EXPECT_EQ(finding->span, (Span{0, 8}));
    ASSERT_EQ(finding->suggestions.size(), 1u);
    EXPECT_EQ(finding->suggestions[0], Suggestion(ReplaceWith{decode_utf8(c.want)}));
  }
  // An empty token list yields no finding.
  EXPECT_FALSE(map_phrase_finding(phrases, {}, U""));
}

}  // namespace
}  // namespace torvel

namespace torvel {
namespace {

using namespace torvel::testing;

TEST(PhraseRules, CorrectionRuleObjects) {
  static constexpr PhrasePair table[] = {{"much adieu", "much ado"}};
  static const LexedPhrases lexed[] = {{{"await for"}, {"await", "wait for"}}};
  const PhraseCorrectionLinter single = phrase_linter_from_phrases(table, "Use the idiom.", "Idiom.", std::nullopt);
  const PhraseCorrectionLinter multi =
      phrase_linter_from_lexed_phrases(lexed, "Drop `for`.", "Await.", LintKind::Redundancy);
  // Passing nullopt as the kind gives LintKind::Miscellaneous; both rules report priority 31.
  EXPECT_EQ(run_rule(single, test_document("So Much Adieu.")),
            (std::vector<LintView>{{"Much Adieu", "Use the idiom.", {"Much Ado"}, LintKind::Miscellaneous, 31}}));
  EXPECT_EQ(run_rule(multi, test_document("We await for you.")),
            (std::vector<LintView>{{"await for", "Drop `for`.", {"await", "wait for"}, LintKind::Redundancy, 31}}));
  EXPECT_EQ(single.description(), "Idiom.");
}

TEST(PhraseRules, ClosedCompoundRuleChunkByChunk) {
  std::vector<ExprBox> variants;
  variants.push_back(std::make_unique<ExprSequence>(fixed_phrase_from_str("any body")));
  variants.push_back(std::make_unique<ExprSequence>(fixed_phrase_from_str("any-body")));
  // Two variant expressions, one spaced and one hyphenated, both map to the one closed compound
  // "anybody".
  MapPhraseLinter rule = closed_compound_linter_from_exprs(std::move(variants), "anybody");
  EXPECT_EQ(rule.description(), "Looks for incorrect spacing inside the closed compound `anybody`.");
  const std::string message = "Did you mean the closed compound `anybody`?";
  // "Any, body." is not flagged because the comma breaks the fixed phrase. Each flagged match
  // keeps its own case, so "ANY BODY" is offered "ANYBODY".
  EXPECT_EQ(run_rule(rule, test_document("Is ANY BODY there, any-body? Any, body.")),
            (std::vector<LintView>{{"ANY BODY", message, {"ANYBODY"}, LintKind::Miscellaneous, 31},
                                   {"any-body", message, {"anybody"}, LintKind::Miscellaneous, 31}}));
}

}  // namespace
}  // namespace torvel
