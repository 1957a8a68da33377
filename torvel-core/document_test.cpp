/*
 * Checks the document builder's output by rendering each token with token_line and comparing the
 * lines in order against a table per feature. It also checks sentence and chunk splitting,
 * punctuation_in and remove_token_indices. Each case builds its document from a plain string, and
 * a mismatch reports the input text.
 */
#include <gtest/gtest.h>

#include "torvel-core/document.hpp"
#include "torvel-core/lexing/token_lines.hpp"

namespace torvel {
namespace {

using Lines = std::vector<std::string>;

// Builds the document from the text and renders every token, in order, as one line.
Lines built(std::string_view text) {
  const Document d = document_from_str(text);
  Lines out;
  for (const Token& t : d.tokens) out.push_back(token_line(t, d.chars()));
  return out;
}

struct Case {
  std::string text;
  Lines tokens;
};

void check(std::initializer_list<Case> cases) {
  // EXPECT_EQ lets the remaining cases run after one fails, and the text is printed to show which
  // case it was.
  for (const Case& c : cases) EXPECT_EQ(built(c.text), c.tokens) << "text: " << c.text;
}

// Two CRLF pairs give no ParagraphBreak: each carriage return stays Unlintable and each line feed
// is a separate Newline. Empty text gives no tokens.
TEST(DocumentBuild, WhitespaceAndParagraphs) {
  check({
      {"a \t b", {"W a", "Space 4", "W b"}},
      {"\n\n", {"ParagraphBreak"}},
      {"a\nb", {"W a", "Newline 1", "W b"}},
      {"\n \n", {"Newline 1", "Space 1", "Newline 1"}},
      {"\r\n\r\n", {"Unlintable \r", "Newline 1", "Unlintable \r", "Newline 1"}},
      {"", {}},
  });
}

// "Dr." keeps its period separate while a lone capital as in "B." keeps it. A space or trailing
// letters, as in "21 st" and "3rds", stop the suffix joining the number.
TEST(DocumentBuild, InitialismsAndOrdinals) {
  check({
      {"U.S. and", {"W U.S.", "Space 1", "W and"}},
      {"U.S.", {"W U.S."}},
      {"U.S.A.", {"W U.S.A."}},
      {"I like plan B.", {"W I", "Space 1", "W like", "Space 1", "W plan", "Space 1", "W B."}},
      {"e.g. this", {"W e.g.", "Space 1", "W this"}},
      {"Dr.", {"W Dr", "P Period"}},
      {"a.bc.", {"W a.", "W bc", "P Period"}},
      {"21st", {"N 21 st"}},
      {"1th 2ND", {"N 1 th", "Space 1", "N 2 nd"}},
      {"21 st", {"N 21 p0 r10", "Space 1", "W st"}},
      {"3rds", {"N 3 p0 r10", "W rds"}},
  });
}

TEST(DocumentBuild, EllipsesAndAbbreviations) {
  check({
      {"Wait...", {"W Wait", "P Ellipsis"}},
      {"\u2026", {"P Ellipsis"}},
      {"a....", {"W a.", "P Ellipsis"}},  // the first period joins the initialism
      {". .", {"P Period", "Space 1", "P Period"}},
      {"Etc.", {"W Etc."}},
      {"vs. esp.", {"W vs.", "Space 1", "W esp."}},
      {"et  al.", {"W et  al."}},
      {"et\nal.", {"W et\nal."}},
      {"et al", {"W et", "Space 1", "W al"}},
      {"etc", {"W etc"}},
  });
}

// An extension alone becomes one Unlintable token in lower case or all capitals. After a word, in
// mixed case, or for ".xyz" and ".docx", the period and the word stay apart.
TEST(DocumentBuild, DomainsAndExtensions) {
  check({
      {"the .com era", {"W the", "Space 1", "Unlintable .com", "Space 1", "W era"}},
      {"(.org)", {"P OpenRound", "Unlintable .org", "P CloseRound"}},
      {".COM", {"Unlintable .COM"}},
      {"name.xyz", {"W name", "P Period", "W xyz"}},
      {".xyz,", {"P Period", "W xyz", "P Comma"}},
      {"a .txt file", {"W a", "Space 1", "Unlintable .txt", "Space 1", "W file"}},
      {".PDF .c", {"Unlintable .PDF", "Space 1", "Unlintable .c"}},
      {".Txt", {"P Period", "W Txt"}},
      {".docx", {"P Period", "W docx"}},
  });
}

TEST(DocumentBuild, ShortForms) {
  check({
      {"tl;dr", {"W tl;dr"}},
      {"TL;DRs", {"W TL;DRs"}},
      {"Q&A R&D", {"W Q&A", "Space 1", "W R&D"}},
      {"A&B", {"W A", "P Ampersand", "W B"}},
      {"n/a", {"W n/a"}},
      {"w/o", {"W w", "P ForwardSlash", "W o"}},
  });
}

TEST(DocumentBuild, OverlappingPairsKeepEveryCharacterCovered) {
  check({
      {"a/c/o", {"W a/c", "P ForwardSlash", "W o"}},
      {"r&r&d", {"W r&r", "P Ampersand", "W d"}},
  });
}

// A number after ">" is the index of the token's paired quote, so in the first case the quote at 2
// points to 4 and back.
TEST(DocumentBuild, QuotePairs) {
  check({
      {"say \"hi\" now", {"W say", "Space 1", "P Quote>4", "W hi", "P Quote>2", "Space 1", "W now"}},
      {"\"a\" and \"b\"", {"P Quote>2", "W a", "P Quote>0", "Space 1", "W and", "Space 1",
                           "P Quote>8", "W b", "P Quote>6"}},
      // Nested straight quotes: only the inner pair pairs.
      {"\"x \"y\" z\"", {"P Quote", "W x", "Space 1", "P Quote>5", "W y", "P Quote>3", "Space 1",
                         "W z", "P Quote"}},
      {".\"a\"", {"P Period", "P Quote>3", "W a", "P Quote>1"}},
      {"a\"b\"", {"W a", "P Quote", "W b", "P Quote"}},
      {"(\u201Cno\u201D)", {"P OpenRound", "P Quote>3", "W no", "P Quote>1", "P CloseRound"}},
      // A paragraph break ends the search for a closing quote.
      {"\"a\n\nb\"", {"P Quote", "W a", "ParagraphBreak", "W b", "P Quote"}},
  });
}

// Rebuilds each sentence or chunk's text from its first token's start to its last token's end.
std::vector<std::string> pieces(std::string_view text, bool chunks) {
  const Document d = document_from_str(text);
  std::vector<std::string> out;
  auto add = [&](std::span<const Token> piece) {
    out.push_back(d.get_span_content_string(Span{piece.front().span.start, piece.back().span.end}));
  };
  if (chunks) {
    ChunkIter it(d.tokens);
    while (auto piece = next_chunk(it)) add(*piece);
  } else {
    SentenceIter it(d.tokens);
    while (auto piece = next_sentence(it)) add(*piece);
  }
  return out;
}

TEST(Pieces, SentencesAndChunks) {
  EXPECT_EQ(pieces("One. Two! Three? Four", false),
            (Lines{"One.", " Two!", " Three?", " Four"}));
  EXPECT_EQ(pieces("End.", false), (Lines{"End."}));
  EXPECT_EQ(pieces("No end", false), (Lines{"No end"}));
  EXPECT_EQ(pieces("", false), Lines{});
  EXPECT_EQ(pieces("", true), Lines{});
  // The paragraph break stays with the sentence before it, and the space after a period starts the
  // next sentence.
  EXPECT_EQ(pieces("a\n\nb", false), (Lines{"a\n\n", "b"}));
  EXPECT_EQ(pieces("Hello, world: yes; no.", true), (Lines{"Hello,", " world:", " yes;", " no."}));
  // A chunk ends at the quote whether the quote opens or closes.
  EXPECT_EQ(pieces("He said \"go\" twice", true), (Lines{"He said \"", "go\"", " twice"}));
  EXPECT_EQ(pieces("etc. and U.S. stay", false), (Lines{"etc. and U.S. stay"}));
}

TEST(Pieces, PunctuationIn) {
  using K = PunctuationKind;
  EXPECT_TRUE(punctuation_in(K::Bang, {K::Period, K::Bang, K::Question}));
  EXPECT_FALSE(punctuation_in(K::Comma, {K::Period, K::Bang, K::Question}));
  Punctuation paired(K::Quote);
  paired.twin = 1;
  // A quote with a twin is not counted as in the list, even though Quote is listed.
  EXPECT_FALSE(punctuation_in(paired, {K::Quote, K::Colon, K::Comma}));
}

TEST(RemoveTokenIndices, CompactsInOrder) {
  std::vector<Token> tokens;
  for (std::uint64_t i = 0; i < 6; ++i) tokens.push_back(Token{{i, i + 1}, Word{}});
  // Dropping indices 0, 2, 3 and 5 from six tokens leaves the ones that started at 1 and 4, still
  // in order.
  const std::size_t drop[] = {0, 2, 3, 5};
  remove_token_indices(tokens, drop);
  ASSERT_EQ(tokens.size(), 2u);
  EXPECT_EQ(tokens[0].span.start, 1u);
  EXPECT_EQ(tokens[1].span.start, 4u);
}

}  // namespace
}  // namespace torvel
