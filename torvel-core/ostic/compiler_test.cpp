/*
 * Tests the optimiser and compiler starting from pattern text. parse_expr builds the same root
 * Sequence that compile_expr_str builds, so optimiser cases can inspect the tree before compiling.
 * LexedText lexes a sample with the document lexer and runs a compiled expression at one token
 * cursor. The cases cover part-of-speech merging, the change reported by each pass, literals,
 * whitespace and punctuation steps, focus, negation, references through a name map, and parse
 * errors.
 */
#include "torvel-core/ostic/compiler.hpp"

#include <gtest/gtest.h>

#include "torvel-core/document.hpp"
#include "torvel-core/lexing/lexer.hpp"

namespace torvel {
namespace {

using K = OsticNodeKind;

OsticNode parse_expr(std::string_view text) {
  const std::u32string chars = decode_utf8(text);
  const auto tokens = lex_ostic(chars);
  auto items = ostic_expr_seq(tokens, chars);
  // A failed parse is recorded as a test failure, and an empty Sequence is returned so the case
  // reports a mismatch instead of stopping.
  EXPECT_TRUE(items.has_value());
  return OsticNode::group(K::Sequence, items ? std::move(*items) : std::vector<OsticNode>{});
}

TEST(OsticOptimizer, Simplifies) {
  struct Case {
    std::string_view text;
    K kind;
    std::size_t size;  // tags of a PosSet, items of a group
  };
  // Each case is checked after optimize_fully. "[PRON, (PROPN)]" loses its outer one-item Sequence
  // and the inner (PROPN), leaving two PosSets that merge into one PosSet of two tags. "()" and
  // "[]" are empty groups, which the optimiser leaves as they are.
  const Case cases[] = {
      {"[PRON, PROPN]", K::PosSet, 2},
      {"[PRON, (PROPN)]", K::PosSet, 2},
      {"[NOUN, NOUN, (((VERB)))]", K::PosSet, 3},
      {"( )", K::AnyWhitespace, 0},
      {"((a))", K::Literal, 0},
      {"[a]", K::Literal, 0},
      {"[PRON, a]", K::Alternatives, 2},
      {"<(a)>", K::Focus, 1},  // focus lists are left alone
      {"()", K::Sequence, 0},
      {"[]", K::Alternatives, 0},
  };
  for (const auto& c : cases) {
    OsticNode node = parse_expr(c.text);
    optimize_fully(node);
    EXPECT_EQ(node.kind, c.kind) << c.text;
    EXPECT_EQ(c.kind == K::PosSet ? node.tags.size() : node.items.size(), c.size) << c.text;
  }
}

TEST(OsticOptimizer, OnePassPerLevelAndNotIsEntered) {
  OsticNode node = parse_expr("[PRON, (PROPN)]");
  EXPECT_TRUE(optimize_node(node));   // the outer sequence of one item
  EXPECT_TRUE(optimize_node(node));   // the inner group of one item
  EXPECT_FALSE(optimize_node(node));  // the merge itself reports nothing
  EXPECT_EQ(node.kind, K::PosSet);
  EXPECT_EQ(node.tags, (std::vector<UPOS>{UPOS::PRON, UPOS::PROPN}));

  // Only the groups under the Not collapse; the Not stays the root with the literal as its one
  // item.
  OsticNode negated = parse_expr("!((a))");
  optimize_fully(negated);
  ASSERT_EQ(negated.kind, K::Not);
  EXPECT_EQ(negated.items.at(0).kind, K::Literal);
}

// Runs an expression at one cursor over the lexed tokens of a text.
struct LexedText {
  std::u32string chars;
  std::vector<Token> tokens;
  explicit LexedText(std::u32string text) : chars(std::move(text)), tokens(lex_all(chars)) {}
  // The cursor and the resulting span are token indexes, with space and newline tokens counted.
  std::optional<TokenSpan> at(const Expr& expr, std::size_t cursor) const { return expr.run(cursor, tokens, chars); }
};

ExprBox compiled(std::string_view text) {
  auto expr = compile_expr_str(text);
  // The error's debug text is added only when compiling failed.
  EXPECT_TRUE(expr.has_value()) << text << (expr ? "" : debug_text(expr.error()));
  return expr ? std::move(*expr) : nullptr;
}

TEST(OsticCompiler, Matches) {
  struct Case {
    std::string_view expr;
    std::u32string text;
    std::size_t cursor;
    std::optional<TokenSpan> match;
  };
  // The `( )` alternative matches a run of whitespace tokens, so at cursor 1 of "a \n b" it takes
  // the space, newline and space tokens 1 to 3 as one span {1, 4}. In the focus case only the
  // second part's tokens are reported, so the span is {4, 5}, the token "vail". "()" matches an
  // empty span, while "[]" and "<>" match nothing.
  const Case cases[] = {
      {"ok", U"OK", 0, TokenSpan{0, 1}},
      {"ok", U"Ok", 0, TokenSpan{0, 1}},
      {"ok", U"oks", 0, std::nullopt},
      {"\u00e9t\u00e9", U"\u00c9t\u00e9", 0, std::nullopt},
      {"[( ), -]", U"a \n b", 1, TokenSpan{1, 4}},
      {"[( ), -]", U"a-b", 1, TokenSpan{1, 2}},
      {"(a couple of more)", U"a couple of more", 0, TokenSpan{0, 7}},
      {"(a couple of more)", U"a couple  of\nmore", 0, TokenSpan{0, 7}},
      {"<(to no [vale, vail]), ([vale, vail])>", U"to no vail", 0, TokenSpan{4, 5}},
      {"!ok", U"fine", 0, TokenSpan{0, 1}},
      {"!ok", U"ok", 0, std::nullopt},
      {"* ok", U", ok", 0, TokenSpan{0, 3}},
      {"()", U"a", 0, TokenSpan{0, 0}},
      {"[]", U"a", 0, std::nullopt},
      {"<>", U"a", 0, std::nullopt},
      {"$", U"$", 0, std::nullopt},
      {"a$", U"a$", 0, std::nullopt},
      {"a \u20ac", U"a \u20ac", 0, TokenSpan{0, 3}},
      {"a \u20ac", U"a \u00a3", 0, std::nullopt},
      {"$run", U"Run", 0, TokenSpan{0, 1}},
  };
  for (const auto& c : cases) {
    auto expr = compile_expr_str(c.expr);
    // A source that does not compile counts as a case expecting no match, as for "$" and "a$", so
    // such cases must list nullopt.
    if (!expr) {
      EXPECT_EQ(c.match, std::nullopt) << c.expr << " gave " << debug_text(expr.error());
      continue;
    }
    EXPECT_EQ(LexedText(c.text).at(**expr, c.cursor), c.match) << c.expr << " on " << encode_utf8(c.text);
  }
}

TEST(OsticCompiler, PartOfSpeechSetsReadTheTag) {
  // "we it" lexes as word, space, word; only token 0 is given PRON metadata, so cursor 2 has no
  // tag to read.
  LexedText run(U"we it");
  DictWordMetadata pron;
  pron.pos_tag = UPOS::PRON;
  run.tokens[0].as<Word>()->metadata = pron;
  const auto expr = compiled("[PRON, PROPN]");
  EXPECT_EQ(run.at(*expr, 0), (TokenSpan{0, 1}));
  EXPECT_EQ(run.at(*expr, 2), std::nullopt);  // no metadata, no tag
}

TEST(OsticCompiler, ClosedCompoundPatterns) {
  // Alternatives of words, then whitespace or a hyphen, then "full"; the unbroken spelling at the
  // end gives no match.
  const auto chock = compiled("[chalk, choke, chocked, chucked, choked][( ), -]full");
  for (const std::u32string text : {U"choked full", U"chalk-full"}) {
    EXPECT_EQ(LexedText(text).at(*chock, 0), (TokenSpan{0, 3})) << encode_utf8(text);
  }
  EXPECT_EQ(LexedText(U"chalkfull").at(*chock, 0), std::nullopt);
}

TEST(OsticCompiler, ReferencesResolveAgainstTheNameMap) {
  // With no names to look up, the reference fails, and the name is stored without the `@`.
  const auto failed = compile_expr_str("a @place");
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error(), (OsticError{OsticErrorKind::UnableToResolveExpr, "place"}));

  OsticExprMap names;
  names["place"] = SharedExprHandle(compiled("home"));
  // At cursor 0, "the home" matches DET followed by the reference, so the Not fails there. At
  // cursor 2 "home" alone does not match the sequence, so the Not matches one token.
  OsticNode node = parse_expr("!(DET @place)");
  optimize_fully(node);
  const auto expr = compile_node(node, names);
  ASSERT_TRUE(expr.has_value());
  LexedText run(U"the home");
  DictWordMetadata det;
  det.pos_tag = UPOS::DET;
  run.tokens[0].as<Word>()->metadata = det;
  EXPECT_EQ(run.at(**expr, 0), std::nullopt);
  EXPECT_EQ(run.at(**expr, 2), (TokenSpan{2, 3}));
}

TEST(OsticCompiler, ParseErrorsComeBackAsIs) {
  const auto result = compile_expr_str("(a b");
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind, OsticErrorKind::UnmatchedBrace);
}

}  // namespace
}  // namespace torvel
