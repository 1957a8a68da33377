/*
 * Tests the rule-source parser from text to statements. Each helper decodes UTF-8 text, lexes it
 * with lex_ostic and passes the tokens with the same character buffer to parse_ostic_statements,
 * so token spans index the decoded characters. Expression tests take the single `expr main`
 * statement and compare node kinds at the top level or one level down. Statement tests check each
 * statement's text, value and expected fields. Error tests compare the whole OsticError of the
 * first failure, kind and token text together. The bracket finders are called directly on lexed
 * tokens.
 */
#include "torvel-core/ostic/parsing/parser.hpp"

#include <gtest/gtest.h>

namespace torvel {
namespace {

using K = OsticNodeKind;

// The decoded characters go to both the lexer and the parser, because token spans are offsets into
// this buffer.
OsticResult<std::vector<OsticStmt>> parse(std::string_view text) {
  const std::u32string chars = decode_utf8(text);
  const std::vector<Token> tokens = lex_ostic(chars);
  return parse_ostic_statements(tokens, chars);
}

// The one expression of `expr main ...`.
std::vector<OsticNode> expr_items(std::string_view line) {
  // A parse error is reported through EXPECT_TRUE with its debug text. On an error, or when the
  // line yields other than one statement, an empty vector comes back, so the callers' size
  // assertions fail instead of indexing into nothing.
  auto stmts = parse(line);
  EXPECT_TRUE(stmts.has_value()) << (stmts ? "" : debug_text(stmts.error()));
  if (!stmts || stmts->size() != 1) return {};
  return stmts->front().node.items;
}

// Reduces nodes to their kinds so a whole shape can be compared in one EXPECT_EQ.
std::vector<K> kinds(const std::vector<OsticNode>& nodes) {
  std::vector<K> out;
  for (const auto& n : nodes) out.push_back(n.kind);
  return out;
}

std::string word(const OsticNode& node) { return node.word.to_utf8(); }

// Whitespace between words inside a group becomes its own AnyWhitespace node. Four words therefore
// give seven items, and the seventh is the Literal "more".
TEST(OsticParser, GroupWithWhitespaceBetweenWords) {
  const auto items = expr_items("expr main (a couple of more)");
  ASSERT_EQ(items.size(), 1u);
  ASSERT_EQ(items[0].kind, K::Sequence);
  EXPECT_EQ(kinds(items[0].items), (std::vector<K>{K::Literal, K::AnyWhitespace, K::Literal, K::AnyWhitespace,
                                                   K::Literal, K::AnyWhitespace, K::Literal}));
  EXPECT_EQ(word(items[0].items[6]), "more");
}

TEST(OsticParser, ExpressionForms) {
  struct Case {
    std::string_view line;
    std::vector<K> top;
  };
  // Only top-level kinds are compared. Adjacent brackets such as `][` give back-to-back nodes with
  // no whitespace node between them. A '#' inside an expression is Punct, not a comment. A
  // trailing space still yields AnyWhitespace. Empty brackets still form Alternatives, Focus and
  // Sequence nodes, and the commas between them stay Punct.
  const Case cases[] = {
      {"expr main a [ok, okay]", {K::Literal, K::AnyWhitespace, K::Alternatives}},
      {"expr main [chalk, choke, chocked, chucked, choked][( ), -]full", {K::Alternatives, K::Alternatives, K::Literal}},
      {"expr main <(@verbs advantage [a, an, the] !@adverbials), (advantage [a, an, the]), ( )>", {K::Focus}},
      {"expr main (are @subj PROG)", {K::Sequence}},
      {"expr main @subj?", {K::Reference, K::Punct}},
      {"expr main $run", {K::DerivedForms}},
      {"expr main a #b", {K::Literal, K::AnyWhitespace, K::Punct, K::Literal}},
      {"expr main NOUN noun X *", {K::PosSet, K::AnyWhitespace, K::Literal, K::AnyWhitespace, K::Literal,
                                   K::AnyWhitespace, K::AnyToken}},
      {"expr main a ", {K::Literal, K::AnyWhitespace}},
      {"expr main(a)", {K::Literal, K::Punct}},
      {"expr main [], <>, ()", {K::Alternatives, K::Punct, K::AnyWhitespace, K::Focus, K::Punct, K::AnyWhitespace,
                                K::Sequence}},
  };
  // The source line is streamed with each failure, so a mismatch names its case.
  for (const auto& c : cases) EXPECT_EQ(kinds(expr_items(c.line)), c.top) << c.line;
}

TEST(OsticParser, NestedNodesKeepTheirPayload) {
  // The Focus holds three comma-separated choices. The first is a group whose last item is a Not
  // wrapping one Reference, and that Reference's word is "adverbials" without the '@'.
  const auto focus = expr_items("expr main <(@verbs advantage [a, an, the] !@adverbials), (advantage [a, an, the]), ( )>");
  ASSERT_EQ(focus.size(), 1u);
  ASSERT_EQ(focus[0].items.size(), 3u);
  const OsticNode& last = focus[0].items[0].items.back();
  ASSERT_EQ(last.kind, K::Not);
  ASSERT_EQ(last.items.size(), 1u);
  EXPECT_EQ(last.items[0].kind, K::Reference);
  EXPECT_EQ(word(last.items[0]), "adverbials");

  const auto prog = expr_items("expr main (are @subj PROG)");
  EXPECT_EQ(kinds(prog[0].items), (std::vector<K>{K::Literal, K::AnyWhitespace, K::Reference, K::AnyWhitespace,
                                                  K::Progressive}));
  // The first bracket gives five alternatives. The second holds a Sequence for "( )" and a Punct
  // whose kind is Hyphen.
  const auto alts = expr_items("expr main [chalk, choke, chocked, chucked, choked][( ), -]full");
  EXPECT_EQ(alts[0].items.size(), 5u);
  EXPECT_EQ(kinds(alts[1].items), (std::vector<K>{K::Sequence, K::Punct}));
  EXPECT_EQ(alts[1].items[1].punct.kind, PunctuationKind::Hyphen);

  // A Focus nested as the first choice of another Focus stays a Focus node, and the outer one
  // keeps exactly two choices.
  const auto nested = expr_items("expr main <<(@parentheticalMissing), (including *)>, ( )>");
  ASSERT_EQ(nested[0].items.size(), 2u);
  EXPECT_EQ(nested[0].items[0].kind, K::Focus);
}

// A trailing comma adds no empty item, whether or not spaces come before or after it.
TEST(OsticParser, TrailingCommaAddsNoItem) {
  for (std::string_view line : {"expr main [a, b,]", "expr main [a, b, ]", "expr main [a,b,]"}) {
    const auto items = expr_items(line);
    ASSERT_EQ(items.size(), 1u) << line;
    EXPECT_EQ(items[0].items.size(), 2u) << line;
  }
}

// Seven lines give seven statements: indentation before `expr` and the blank line add none. The
// comment keeps its '#' text, and spaces after a `let` value are accepted. The test statement's
// expected string opens with a curly quote and still reads "ok".
TEST(OsticParser, Statements) {
  const auto stmts = parse(
      "# about\n"
      "  expr main (a)\n\n"
      "let becomes [\"a little practice\", \"a bit of practice\"]\n"
      "let kind \"Usage\"   \n"
      "let becomes2 \" of \"\n"
      "test \"say \\\"hi\\\"\" \u201Cok\"\n"
      "allows \"fine\"");
  ASSERT_TRUE(stmts.has_value()) << debug_text(stmts.error());
  ASSERT_EQ(stmts->size(), 7u);
  EXPECT_EQ((*stmts)[0].kind, OsticStmt::Kind::Comment);
  EXPECT_EQ((*stmts)[0].text, "# about");
  EXPECT_EQ((*stmts)[1].kind, OsticStmt::Kind::ExprDef);
  EXPECT_EQ((*stmts)[1].text, "main");
  const OsticValue& list = (*stmts)[2].value;
  ASSERT_EQ(list.kind, OsticValue::Kind::List);
  ASSERT_EQ(list.items.size(), 2u);
  EXPECT_EQ(list.items[1].text, "a bit of practice");
  EXPECT_EQ((*stmts)[3].value.text, "Usage");
  // Whitespace inside the quotes is kept as written.
  EXPECT_EQ((*stmts)[4].value.text, " of ");
  EXPECT_EQ((*stmts)[5].kind, OsticStmt::Kind::Test);
  // Escapes are not decoded; the backslashes stay in the statement text.
  EXPECT_EQ((*stmts)[5].text, "say \\\"hi\\\"");
  EXPECT_EQ((*stmts)[5].expected, "ok");
  EXPECT_EQ((*stmts)[6].kind, OsticStmt::Kind::Allows);
  EXPECT_EQ((*stmts)[6].text, "fine");
}

TEST(OsticParser, Errors) {
  using E = OsticErrorKind;
  struct Case {
    std::string_view source;
    OsticError error;
  };
  // The error text is the offending token's text, and it is empty for ExpectedComma,
  // UnmatchedBrace and EndOfInput. Keywords are case-sensitive and must be followed by whitespace,
  // so "exprmain" is one unknown word. A newline inside brackets gives UnmatchedBrace. A space
  // after a test or allows string is an error, unlike after a let value. The last case stops at
  // the second line's missing comma and never reaches "bogus".
  const Case cases[] = {
      {"Let x \"y\"", {E::UnexpectedToken, "Let"}},
      {"bogus", {E::UnexpectedToken, "bogus"}},
      {"42 is a number", {E::UnsupportedToken, "42"}},
      {"let\"x\"", {E::UnexpectedToken, "\""}},
      {"let kind\n", {E::UnexpectedToken, "\n"}},
      {"let kind Usage", {E::UnexpectedToken, "Usage"}},
      {"let kind \"Usage\" x", {E::UnexpectedToken, "x"}},
      {"let becomes [\"a\" \"b\"]", {E::ExpectedComma, ""}},
      {"let becomes [\"a\", \"b\"\n]", {E::UnmatchedBrace, ""}},
      {"let becomes [\"a\", b]", {E::UnexpectedToken, "b"}},
      {"let becomes [\"a]", {E::EndOfInput, ""}},
      {"expr-main x", {E::UnexpectedToken, "-"}},
      {"exprmain x", {E::UnexpectedToken, "exprmain"}},
      {"expr main (a b", {E::UnmatchedBrace, ""}},
      {"expr main [a b]", {E::ExpectedComma, ""}},
      {"expr main a @", {E::EndOfInput, ""}},
      {"expr main a !", {E::EndOfInput, ""}},
      {"expr main $", {E::EndOfInput, ""}},
      {"expr main a 12", {E::UnsupportedToken, "12"}},
      {"test \"a\"\"b\"", {E::UnexpectedToken, "\""}},
      {"test \"a\" \"b\" ", {E::UnexpectedToken, " "}},
      {"test \"a\"\n\"b\"", {E::UnexpectedToken, "\n"}},
      {"allows \"a\" ", {E::UnexpectedToken, " "}},
      {"allows \"a", {E::EndOfInput, ""}},
      {"allows \"a\nb\" c", {E::UnexpectedToken, " "}},
      {"expr main (a)\nexpr x [b c]\nbogus", {E::ExpectedComma, ""}},
  };
  for (const auto& c : cases) {
    const auto result = parse(c.source);
    ASSERT_FALSE(result.has_value()) << c.source;
    EXPECT_EQ(result.error(), c.error) << c.source << " gave " << debug_text(result.error());
  }
}

// Inputs that end a statement early must end in an error, never read past
// the tokens.
TEST(OsticParser, CutShortStatementsEndInEndOfInput) {
  // Each truncated statement must fail with EndOfInput. This includes brackets holding only
  // whitespace, or only an item and a comma followed by whitespace.
  for (std::string_view source : {"let", "let x", "let x ", "test", "test \"a\"", "test \"a\" ", "allows",
                                  "expr", "expr main [ ]", "expr main [a,  \t]", "allows \"a\n\""}) {
    const auto result = parse(source);
    ASSERT_FALSE(result.has_value()) << source;
    EXPECT_EQ(result.error().kind, OsticErrorKind::EndOfInput) << source << " gave " << debug_text(result.error());
  }
}

TEST(OsticParser, FindCloseCountsOnlyItsOwnKind) {
  // Tokens alternate bracket and space, so the '(' at index 0 closes at 10, passing over the inner
  // pair at 4 and 6 and leaving the ')' at 12 unmatched. From subspan 2 the '[' sits at 0 and its
  // ']' at 6, and the parentheses between them do not affect the count. "< " holds no partner, so
  // the result is nullopt.
  const std::u32string chars = U"( [ ( ) ] ) )";
  const auto tokens = lex_ostic(chars);
  EXPECT_EQ(find_close_paren(tokens), std::optional<std::size_t>(10));
  EXPECT_EQ(find_close_bracket(std::span(tokens).subspan(2)), std::optional<std::size_t>(6));
  EXPECT_EQ(find_close_angle(lex_ostic(U"< ")), std::nullopt);
}

TEST(OsticError, DebugText) {
  // The text is shown in quotes with newlines and quotes escaped. InvalidScope prints only its
  // kind and drops the text.
  EXPECT_EQ(debug_text(OsticError{OsticErrorKind::UnexpectedToken, "\n"}), "UnexpectedToken(\"\\n\")");
  EXPECT_EQ(debug_text(OsticError{OsticErrorKind::UnableToResolveExpr, "a\"b"}), "UnableToResolveExpr(\"a\\\"b\")");
  EXPECT_EQ(debug_text(OsticError{OsticErrorKind::InvalidScope, "ignored"}), "InvalidScope");
}

}  // namespace
}  // namespace torvel
