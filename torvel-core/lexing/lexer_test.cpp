/*
 * Tests the lexer end to end. Each case decodes UTF-8 text, lexes it with lex_all and compares one
 * rendered line per token with the expected list. render turns a token into a kind tag followed by
 * its payload or its text, and check runs a batch of cases through one lexer and names the failing
 * text. The tests group cases by kind, then cover the driver for caller-given lexers and the
 * sub-lexers called on their own.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "torvel-core/lexing/lexer.hpp"

namespace torvel {
namespace {

// One short line per token: the kind, its payload and its text.
std::string render(const Token& t, CharSlice source) {
  // The token's own text, shown by kinds that carry no payload.
  const std::string text = span_content_string(t.span, source);
  struct Visitor {
    const std::string& text;
    std::string operator()(const Word&) const { return "W " + text; }
    std::string operator()(const Punctuation& p) const {
      // Currency punctuation is shown by its currency name, as in "P Dollar".
      if (p.kind == PunctuationKind::Currency) return fmt::format("P {}", currency_name(p.currency));
      return fmt::format("P {}", punctuation_name(p.kind));
    }
    std::string operator()(const Decade&) const { return "Decade " + text; }
    std::string operator()(const Number& n) const {
      // fmt prints the shortest round-trip form, which gives lines such as
      // "1.8446744073709552e+19" and "inf".
      return fmt::format("N {} p{} r{}", n.value, n.precision, n.radix);
    }
    std::string operator()(const Space& s) const { return fmt::format("Space {}", s.count); }
    std::string operator()(const Newline& s) const { return fmt::format("Newline {}", s.count); }
    std::string operator()(const EmailAddress&) const { return "Email " + text; }
    std::string operator()(const Url&) const { return "Url " + text; }
    std::string operator()(const Hostname&) const { return "Host " + text; }
    std::string operator()(const Unlintable&) const { return "Unlintable " + text; }
    std::string operator()(const ParagraphBreak&) const { return "ParagraphBreak"; }
    std::string operator()(const Regexish&) const { return "Regexish " + text; }
  };
  return std::visit(Visitor{text}, t.kind);
}

// Lexes with the given lexer, by default the one used for examined texts.
std::vector<std::string> lex(std::string_view text, SingleTokenLexer lexer = lex_next_token) {
  const std::u32string source = decode_utf8(text);
  std::vector<std::string> out;
  for (const Token& t : lex_all(source, lexer)) out.push_back(render(t, source));
  return out;
}

using Lines = std::vector<std::string>;

struct Case {
  std::string text;
  Lines tokens;
};

void check(std::initializer_list<Case> cases, SingleTokenLexer lexer = lex_next_token) {
  // Streaming the text on failure identifies which case broke.
  for (const Case& c : cases) EXPECT_EQ(lex(c.text, lexer), c.tokens) << "text: " << c.text;
}

// Trailing and leading apostrophes split off as punctuation, '\r', NBSP, emoji and lone Greek
// letters are Unlintable, and a letter before "s" still forms a word, even in Greek.
TEST(Lexer, WordsAndApostrophes) {
  check({
      {"don't", {"W don't"}},
      {"rock\u2019n\u2019roll", {"W rock\u2019n\u2019roll"}},
      {"dogs'", {"W dogs", "P Apostrophe"}},
      {"'tis", {"P Apostrophe", "W tis"}},
      {"caf\u00E9 na\u00EFve", {"W caf\u00E9", "Space 1", "W na\u00EFve"}},
      {"A's x's 1s is its", {"W A's", "Space 1", "W x's", "Space 1", "W 1s", "Space 1", "W is",
                             "Space 1", "W its"}},
      {"\u03A9s", {"W \u03A9s"}},
      {"\u03B1\u03B2\u03B3", {"Unlintable \u03B1", "Unlintable \u03B2", "Unlintable \u03B3"}},
      {"a\r\nb", {"W a", "Unlintable \r", "Newline 1", "W b"}},
      {"x\u00A0\U0001F600y", {"W x", "Unlintable \u00A0", "Unlintable \U0001F600", "W y"}},
      {"mp3 B2B", {"W mp3", "Space 1", "W B2B"}},
  });
}

// Tabs count double, and tab runs and space runs stay separate tokens.
TEST(Lexer, WhitespaceRuns) {
  check({
      {"\t \t", {"Space 2", "Space 1", "Space 2"}},
      {"\t\t  ", {"Space 4", "Space 2"}},
      {"\n\n\n", {"Newline 3"}},
  });
}

// The ideographic and fullwidth commas both lex as Comma, and straight and curly double quotes
// both lex as Quote.
TEST(Lexer, PunctuationAndQuotes) {
  check({
      {"\"a\u201C\u201D", {"P Quote", "W a", "P Quote", "P Quote"}},
      {"$5 \u20AC \u00A3\u20B9", {"P Dollar", "N 5 p0 r10", "Space 1", "P Euro", "Space 1",
                                  "P Pound", "P Rupee"}},
      {"\u2026\u2014\u2013\u3001\uFF0C", {"P Ellipsis", "P EmDash", "P EnDash", "P Comma",
                                          "P Comma"}},
      {"\u2018\u2019`\u00B4", {"P OpenSingleQuote", "P Apostrophe", "P Backtick", "P Acute"}},
  });
}

// Anything other than alphanumerics and well-formed ranges between brackets falls back to
// punctuation and words, and the plain lexer never forms a class.
TEST(Lexer, BracketedClasses) {
  check({
      {"[a-z]", {"Regexish [a-z]"}},
      {"[abc] [a-z0-9]", {"Regexish [abc]", "Space 1", "Regexish [a-z0-9]"}},
      {"[]", {"P OpenSquare", "P CloseSquare"}},
      {"[a-]", {"P OpenSquare", "W a", "P Hyphen", "P CloseSquare"}},
      {"[-a]", {"P OpenSquare", "P Hyphen", "W a", "P CloseSquare"}},
      {"[a b]", {"P OpenSquare", "W a", "Space 1", "W b", "P CloseSquare"}},
      {"[ab", {"P OpenSquare", "W ab"}},
      {"[", {"P OpenSquare"}},
  });
  check({{"[a-z]", {"P OpenSquare", "W a", "P Hyphen", "W z", "P CloseSquare"}}},
        lex_next_token_plain);
}

// Overflow, a capital X, a trailing letter, an incomplete exponent or a lone dot each cut a number
// short, and non-ASCII digits are not numbers.
TEST(Lexer, Numbers) {
  check({
      {"0x1F", {"N 31 p0 r16"}},
      {"0X1F", {"N 0 p0 r10", "W X1F"}},
      {"0x1G", {"N 0 p0 r10", "W x1G"}},
      {"0xFFFFFFFFFFFFFFFF", {"N 1.8446744073709552e+19 p0 r16"}},
      {"0x00000000000000000001", {"N 1 p0 r16"}},
      {"0x" + std::string(17, 'F'), {"N 0 p0 r10", "W x" + std::string(17, 'F')}},
      {"3.14", {"N 3.14 p2 r10"}},
      {"1e5", {"N 100000 p0 r10"}},
      {"2.5E-3", {"N 0.0025 p4 r10"}},
      {"5.", {"N 5 p0 r10", "P Period"}},
      {"1.2.3", {"N 1.2 p1 r10", "P Period", "N 3 p0 r10"}},
      {"1e", {"N 1 p0 r10", "W e"}},
      {"1e+", {"N 1 p0 r10", "W e", "P Plus"}},
      {"21st", {"N 21 p0 r10", "W st"}},
      {"-4", {"P Hyphen", "N 4 p0 r10"}},
      {"1e400", {"N inf p0 r10"}},
      {"\u0663", {"Unlintable \u0663"}},
  });
}

// Only 1 or 2, then two digits and a final 0 before "s", make a decade; an apostrophe breaks one.
TEST(Lexer, Decades) {
  check({
      {"1990s", {"Decade 1990s"}},
      {"1890s", {"Decade 1890s"}},
      {"2000sx", {"Decade 2000s", "W x"}},
      {"1990's", {"N 1990 p0 r10", "P Apostrophe", "W s"}},
      {"1995s", {"N 1995 p0 r10", "W s"}},
      {"3000s", {"N 3000 p0 r10", "W s"}},
  });
}

TEST(Lexer, Urls) {
  check({
      {"https://example.com:8080/a-b/c?x=1&y=2#top",
       {"Url https://example.com:8080/a-b/c?x=1&y=2#top"}},
      {"See http://example.com.", {"W See", "Space 1", "Url http://example.com."}},
      {"ftp://", {"Url ftp://"}},
      {"http://user:pw@host.org/", {"Url http://", "W user", "P Colon", "Email pw@host.org",
                                    "P ForwardSlash"}},
      {"http://me%41x@host.org", {"Url http://me%41x@host.org"}},
      {"http://@host.org", {"Url http://@host.org"}},
      {"http://-x", {"Url http://", "P Hyphen", "W x"}},
      {"svn+ssh://h/p%2", {"Url svn+ssh://h/p", "P Percent", "N 2 p0 r10"}},
      {"mailto:ann@example.com", {"W mailto", "P Colon", "Email ann@example.com"}},
      {"a:b", {"W a", "P Colon", "W b"}},
  });
}

TEST(Lexer, UserInfoSearchStopsAtTheAuthority) {
  // An "@" further on (here in an address) does not turn the host into
  // user-info.
  check({
      {"http://example.com/x and me@site.org",
       {"Url http://example.com/x", "Space 1", "W and", "Space 1", "Email me@site.org"}},
      {"http://example.com mail me@site.org",
       {"Url http://example.com", "Space 1", "W mail", "Space 1", "Email me@site.org"}},
  });
}

// The local part allows non-ASCII and up to 64 characters, while the host allows only ASCII. A
// 65-character local part, or a host that starts with '-', is no address.
TEST(Lexer, EmailAddresses) {
  check({
      {"ann.lee+tag@mail.example.com", {"Email ann.lee+tag@mail.example.com"}},
      {"Write to ann@example.com.", {"W Write", "Space 1", "W to", "Space 1",
                                     "Email ann@example.com."}},
      {"ann lee@x.io", {"W ann", "Space 1", "Email lee@x.io"}},
      {"j\u00F6rg@b\u00FCro.de", {"Email j\u00F6rg@b", "W \u00FCro", "P Period", "W de"}},
      {".ann@x.com", {"P Period", "Email ann@x.com"}},
      {"an..n@x.com", {"W an", "P Period", "P Period", "Email n@x.com"}},
      {"ann@-x.com", {"W ann", "P At", "P Hyphen", "Host x.com"}},
      {std::string(64, 'a') + "@x.co", {"Email " + std::string(64, 'a') + "@x.co"}},
      {std::string(65, 'a') + "@x.xyz", {"W " + std::string(65, 'a'), "P At", "W x", "P Period",
                                          "W xyz"}},
  });
}

// The suffix must come from a fixed, case-sensitive list and the name may not end in '.', so
// "name.xyz" and "e.g." lex as words.
TEST(Lexer, Hostnames) {
  check({
      {"notes.txt", {"Host notes.txt"}},
      {"example.de", {"Host example.de"}},
      {"name.xyz", {"W name", "P Period", "W xyz"}},
      {"e.g.", {"W e", "P Period", "W g", "P Period"}},
      {"sub.example.com.", {"W sub", "P Period", "W example", "P Period", "W com", "P Period"}},
      {"x.telecom", {"Host x.telecom"}},
      {"a.COM", {"W a", "P Period", "W COM"}},
  });
}

TEST(Lexer, OtherLexersKeepTheirOwnDriver) {
  // A lexer given by the caller runs through the plain driver.
  const std::u32string source = U"ab";
  // Unary + turns the captureless lambda into the function pointer lex_all takes, so it is neither
  // of the two built-in lexers.
  auto one = [](CharSlice) { return Lexed{Unlintable{}, 1}; };
  const auto tokens = lex_all(source, +one);
  ASSERT_EQ(tokens.size(), 2u);
  EXPECT_EQ(tokens[1].span, (Span{1, 2}));
  // An empty source gives no tokens without calling the lexer.
  EXPECT_TRUE(lex_all(U"").empty());
}

TEST(Lexer, SubLexersOnTheirOwn) {
  EXPECT_EQ(lex_url(U"http://x.org/a b")->length, 14u);
  EXPECT_FALSE(lex_url(U"http:/x"));
  EXPECT_EQ(lex_email_address(U"a@b c")->length, 3u);
  EXPECT_FALSE(lex_email_address(U"a b@c"));
  // '/' is not a host character, so "x-y.co" gives 6.
  EXPECT_EQ(lex_hostname(U"x-y.co/")->length, 6u);
  EXPECT_FALSE(lex_hostname(U"x.co."));
  EXPECT_EQ(lex_word(U"dogs''")->length, 4u);
  EXPECT_FALSE(lex_word(U"''"));
  EXPECT_EQ(lex_hex_number(U"0xff ")->length, 4u);
  // "7.5e2" is 5 characters, and the 'x' is left over.
  EXPECT_EQ(lex_decimal_number(U"7.5e2x")->length, 5u);
  EXPECT_EQ(lex_letter_plural(U"Bs!")->length, 2u);
}

}  // namespace
}  // namespace torvel
