/*
 * Exercises the expression combinators on documents made from short texts, building patterns from
 * a few one-token steps. Each test pins down one rule: how sequences report spans, how ties
 * between alternatives break, how repetition and focusing treat empty matches, and what happens at
 * and beyond the end of the tokens. Others cover map lookups, pronoun metadata and how the match
 * walk skips overlaps. The last test checks two built-in patterns on raw lexer tokens.
 */
#include <gtest/gtest.h>

#include "torvel-core/document.hpp"
#include "torvel-core/expr/builder_patterns.hpp"
#include "torvel-core/expr/expr.hpp"
#include "torvel-core/lexing/chars.hpp"
#include "torvel-core/lexing/lexer.hpp"

namespace torvel {
namespace {

// Small steps to build patterns from.
ExprBox word(std::string_view text) {
  // The lambda keeps only the view, so the text must outlive the step; the tests pass literals. A
  // token matches when it is a word and its content matches the text under chars_match_str.
  return std::make_unique<Step>([text](const Token& t, CharSlice source) {
    return t.is<Word>() && chars_match_str(span_content(t, source), text);
  });
}
ExprBox any_word() {
  return std::make_unique<Step>([](const Token& t, CharSlice) { return t.is<Word>(); });
}
ExprBox space() {
  return std::make_unique<Step>([](const Token& t, CharSlice) { return t.is_whitespace(); });
}
// Always matches empty.
ExprBox nothing() { return std::make_unique<ExprSequence>(); }
// Never matches.
ExprBox never() {
  return std::make_unique<Step>([](const Token&, CharSlice) { return false; });
}

ExprBox seq(std::vector<ExprBox> steps) {
  auto s = std::make_unique<ExprSequence>();
  for (auto& step : steps) s->then(std::move(step));
  return s;
}

// Moves each argument into the vector in turn, because an initializer list only gives const
// elements and unique pointers cannot be copied out of it.
template <class... E>
std::vector<ExprBox> list(E... e) {
  std::vector<ExprBox> out;
  (out.push_back(std::move(e)), ...);
  return out;
}

// A document of the text and a run of the pattern over its tokens.
struct Text {
  explicit Text(std::string_view text) : doc(document_from_str(text)) {}
  std::optional<TokenSpan> run(const Expr& e, std::size_t cursor) const {
    return e.run(cursor, doc.tokens, doc.chars());
  }
  // Collects every match of one ExprMatches walk, in order.
  std::vector<TokenSpan> matches(const Expr& e) const {
    ExprMatches walk(e, doc.tokens, doc.chars());
    std::vector<TokenSpan> out;
    while (auto m = walk.next()) out.push_back(*m);
    return out;
  }
  Document doc;
};

using S = TokenSpan;

TEST(ExprSequence, ReportsWhatItsStepsConsumed) {
  const Text t("very good");
  const ExprSequence empty;
  EXPECT_EQ(t.run(empty, 0), (S{0, 0}));
  EXPECT_EQ(t.run(empty, 3), (S{3, 3}));  // at the token count

  // The tokens are "very" at 0, whitespace at 1 and "good" at 2. At cursor 2 the optional part
  // matches empty, so only "good" counts. At 0 the optional part takes {0,2} and "good" extends it
  // to {0,3}. At 1 the whitespace is neither "very" nor "good", so the pattern fails.
  auto pattern = seq(list(std::make_unique<Optional>(seq(list(word("very"), space()))), word("good")));
  EXPECT_EQ(t.run(*pattern, 2), (S{2, 3}));
  EXPECT_EQ(t.run(*pattern, 0), (S{0, 3}));
  EXPECT_FALSE(t.run(*pattern, 1));

  ExprSequence narrowed;
  narrowed.then(word("very")).then(space()).then(word("good"));
  // Only step 2, "good", is reported; range {0,1} then reports only "very".
  narrowed.report_range = {2, 3};
  EXPECT_EQ(t.run(narrowed, 0), (S{2, 3}));
  narrowed.report_range = {0, 1};
  EXPECT_EQ(t.run(narrowed, 0), (S{0, 1}));
}

TEST(Alternatives, Ties) {
  const Text t("a b c d");
  // Second and third match three tokens, the first one token.
  LongestAlternative longest(list(any_word(), seq(list(word("a"), space(), word("b"))),
                                  seq(list(any_word(), space(), any_word()))));
  // In "a b c d" the words sit at 0, 2, 4 and 6. The second and third alternatives tie at {0,3},
  // so either winner gives the same span.
  EXPECT_EQ(t.run(longest, 0), (S{0, 3}));
  // Equal lengths at different places show which alternative won: the
  // later one for LongestAlternative, the earlier part for AllOf.
  auto shifted = [] {
    auto s = std::make_unique<ExprSequence>();
    s->then(any_word()).then(space()).then(any_word()).then(space());
    // Steps 1 to 3 are reported, which gives {1,4}: three tokens like {0,3}, but at a different
    // place.
    s->report_range = {1, 4};
    return s;
  };
  LongestAlternative tie(list(seq(list(word("a"), space(), word("b"))), shifted()));
  EXPECT_EQ(t.run(tie, 0), (S{1, 4}));
  AllOf all_tie(list(seq(list(word("a"), space(), word("b"))), shifted()));
  EXPECT_EQ(t.run(all_tie, 0), (S{0, 3}));
  AllOf all_tie_reversed(list(shifted(), seq(list(word("a"), space(), word("b")))));
  EXPECT_EQ(t.run(all_tie_reversed, 0), (S{1, 4}));

  AllOf longest_part(list(any_word(), seq(list(any_word(), space(), any_word()))));
  EXPECT_EQ(t.run(longest_part, 0), (S{0, 3}));
  AllOf one_fails(list(any_word(), word("z")));
  EXPECT_FALSE(t.run(one_fails, 0));
  // With no parts, AllOf has nothing to match.
  EXPECT_FALSE(t.run(AllOf{}, 0));

  FirstAlternative first(list(nothing(), seq(list(any_word(), space()))));
  EXPECT_EQ(t.run(first, 0), (S{0, 0}));
  EXPECT_FALSE(t.run(FirstAlternative{}, 0));
  EXPECT_FALSE(t.run(LongestAlternative{}, 0));
}

TEST(Repeating, GreedyWithAMinimum) {
  const Text t("dog dog");
  Repeating twice(any_word(), 2);
  EXPECT_FALSE(t.run(twice, 0));  // the space stops the repetition after one
  Repeating pairs(seq(list(any_word(), std::make_unique<Optional>(space()))), 2);
  // At 0 the inner sequence takes "dog" and the space, {0,2}. At 2 it takes "dog" and an empty
  // optional at the end, {2,3}. At 3 nothing matches, so two matches give {0,3}.
  EXPECT_EQ(t.run(pairs, 0), (S{0, 3}));
  Repeating empty_inner(std::make_unique<Optional>(never()), 3);
  // The inner expression matches empty at once, so the repetition stops with {1,1} although three
  // matches were required.
  EXPECT_EQ(t.run(empty_inner, 1), (S{1, 1}));
  Repeating any(any_word(), 0);
  // Nothing matches at the whitespace, and zero matches meet a minimum of zero.
  EXPECT_EQ(t.run(any, 1), (S{1, 1}));
}

TEST(FocusPart, NarrowsToTheFirstInnerMatch) {
  const Text t("the big dog");
  FocusPart focus(list(seq(list(word("the"), space(), word("big"), space(), word("dog"))), word("big")));
  // The first part covers {0,5}, and "big" first matches at index 2 inside it.
  EXPECT_EQ(t.run(focus, 0), (S{2, 3}));
  FocusPart nowhere(list(seq(list(word("the"), space(), word("big"))), word("dog")));
  EXPECT_FALSE(t.run(nowhere, 0));
  FocusPart on_empty(list(nothing(), any_word()));
  // The first part matches empty, which leaves no tokens to search.
  EXPECT_FALSE(t.run(on_empty, 0));
  EXPECT_FALSE(t.run(FocusPart{}, 0));
}

TEST(Step, EndOfTokensGivesNothing) {
  const Text t("a");
  // Cursor 1 is the token count of "a".
  EXPECT_FALSE(t.run(*any_word(), 1));
}

TEST(StepDeathTest, CursorBeyondTheEndStops) {
  const Text t("a");
  // Cursor 2 is past the token count of 1, so token_at calls fatal, and the death test expects
  // that message.
  EXPECT_DEATH(t.run(*any_word(), 2), "step cursor beyond the end");
}

TEST(ExprMap, GivesTheValueOfTheFirstMatch) {
  const Text t("their there");
  auto map = std::make_shared<ExprMap>();
  map->insert(word("there"), "their");
  map->insert(any_word(), "any");
  const SharedExpr shared(map);
  // The run goes through the shared handle to the map, which gives the span of the first matching
  // entry.
  EXPECT_EQ(t.run(shared, 2), (S{2, 3}));
  EXPECT_EQ(*map->lookup(2, t.doc.tokens, t.doc.chars()), "their");
  // At 0, "their" is not "there", so the catch-all entry answers. At 1 the whitespace matches
  // neither entry.
  EXPECT_EQ(*map->lookup(0, t.doc.tokens, t.doc.chars()), "any");
  EXPECT_EQ(map->lookup(1, t.doc.tokens, t.doc.chars()), nullptr);
}

TEST(PronounOrPossessive, NeedsMetadata) {
  Text t("I my a b");
  auto set = [&](std::size_t i, auto fill) {
    DictWordMetadata m;
    fill(m);
    // The Text is non-const so that the test can fill the metadata of its word tokens directly.
    t.doc.tokens[i].as<Word>()->metadata = m;
  };
  set(0, [](auto& m) { m.pronoun = PronounData{.is_subject = true}; });
  set(2, [](auto& m) { m.determiner = DeterminerData{.is_possessive = true}; });
  set(4, [](auto& m) { m.pronoun = PronounData{.is_reflexive = true}; });
  const PronounOrPossessiveStep step;
  EXPECT_TRUE(t.run(step, 0));
  EXPECT_TRUE(t.run(step, 2));
  // Only the reflexive flag is set, and the step does not accept it.
  EXPECT_FALSE(t.run(step, 4));
  EXPECT_FALSE(t.run(step, 6));  // no metadata
  // Index 1 is whitespace, which is not a word.
  EXPECT_FALSE(t.run(step, 1));
}

TEST(ExprMatches, NonOverlappingLeftToRight) {
  const Text abc("a b c");
  EXPECT_EQ(abc.matches(*any_word()), (std::vector<S>{{0, 1}, {2, 3}, {4, 5}}));

  const Text aaa("a a a");
  auto pair = seq(list(word("a"), space(), word("a")));
  // The tokens are a, space, a, space, a. The match at 2 would be {2,5}, but it begins before 3,
  // the end of {0,3}. At 4 no second "a" follows.
  EXPECT_EQ(aaa.matches(*pair), (std::vector<S>{{0, 3}}));

  const Text four("x x x x");
  auto two = seq(list(any_word(), space()));
  // The last "x", at 6, has no space after it.
  EXPECT_EQ(four.matches(*two), (std::vector<S>{{0, 2}, {2, 4}, {4, 6}}));

  // A pattern matching empty gives one empty match at every index.
  const auto empties = abc.matches(Optional(never()));
  // Five tokens give five indices; the end index 5 is never tried.
  ASSERT_EQ(empties.size(), 5u);
  EXPECT_EQ(empties[3], (S{3, 3}));

  EXPECT_TRUE(Text("").matches(*any_word()).empty());

  const ExprBox words = any_word();
  ExprMatches walk(*words, abc.doc.tokens, abc.doc.chars());
  EXPECT_EQ(walk.size_hint().second, 5u);
  // Skips {0,1} and gives {2,3}.
  EXPECT_EQ(walk.nth(1), (S{2, 3}));
  EXPECT_EQ(walk.advance_by(0), 0u);
  // Only {4,5} is left to skip, so 2 of the 3 skips remain.
  EXPECT_EQ(walk.advance_by(3), 2u);
  EXPECT_FALSE(walk.next());
  EXPECT_EQ(walk.size_hint().second, 0u);

  // A walk over a shared pattern keeps it alive after its other holders go.
  SharedExprHandle shared = any_word();
  ExprMatches keeping(shared, abc.doc.tokens, abc.doc.chars());
  shared.reset();
  // The walk's own copy of the handle keeps the pattern alive; nth(2) skips {0,1} and {2,3}.
  EXPECT_EQ(keeping.nth(2), (S{4, 5}));
}

TEST(BuilderPatterns, PeriodsAndAbbreviations) {
  // Built from lexer tokens, before the builder joins them.
  auto lexed = [](std::string_view text) {
    // The document holds the decoded source and the lexer's tokens exactly as lex_all returns
    // them.
    Document d;
    d.source = std::make_shared<const std::u32string>(decode_utf8(text));
    d.tokens = lex_all(*d.source);
    return d;
  };
  auto matches = [](const Document& d, const Expr& e) {
    ExprMatches walk(e, d.tokens, d.chars());
    std::vector<S> out;
    while (auto m = walk.next()) out.push_back(*m);
    return out;
  };
  EXPECT_EQ(matches(lexed("...."), *period_expr_init()), (std::vector<S>{{0, 4}}));
  EXPECT_TRUE(matches(lexed("."), *period_expr_init()).empty());
  EXPECT_EQ(matches(lexed("et\nal."), *abbreviation_expr_init()), (std::vector<S>{{0, 4}}));
  EXPECT_EQ(matches(lexed("Etc."), *abbreviation_expr_init()), (std::vector<S>{{0, 2}}));
  EXPECT_TRUE(matches(lexed("etc"), *abbreviation_expr_init()).empty());
  EXPECT_EQ(period_expr_init(), period_expr_init());  // one per thread
}

}  // namespace
}  // namespace torvel
