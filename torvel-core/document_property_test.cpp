// Whatever the text, lexing and building give non-empty, contiguous tokens
// that cover the source exactly, and paired quotes point at each other.
#include <gtest/gtest.h>

#include <random>

#include "torvel-core/document.hpp"
#include "torvel-core/lexing/lexer.hpp"

namespace torvel {
namespace {

// Walks the tokens in order. Each must start where the previous one ended (the first at 0), none
// may be empty, and the last must end at length, so an empty list passes only when length is 0. A
// failed ASSERT returns from this helper alone, and expect_sound goes on.
void expect_cover(const std::vector<Token>& tokens, std::size_t length, const std::string& label) {
  std::uint64_t at = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Span s = tokens[i].span;
    ASSERT_EQ(s.start, at) << label << ": gap or overlap at token " << i;
    ASSERT_GT(s.end, s.start) << label << ": empty token " << i;
    at = s.end;
  }
  ASSERT_EQ(at, length) << label << ": the tokens do not reach the end";
}

// Checks both lexers' raw output, then the built document. There, every quote twin must be a valid
// index of a Quote token whose own twin points back. The sentences must all be non-empty and must
// add up to exactly the token count.
void expect_sound(const std::u32string& chars, const std::string& label) {
  expect_cover(lex_all(chars, lex_next_token), chars.size(), label + " (lexer)");
  expect_cover(lex_all(chars, lex_next_token_plain), chars.size(), label + " (plain lexer)");
  Document d;
  d.source = std::make_shared<const std::u32string>(chars);
  d.tokens = lex_all(chars);
  document_build(d);
  expect_cover(d.tokens, chars.size(), label + " (document)");
  for (std::size_t i = 0; i < d.tokens.size(); ++i) {
    const Punctuation* p = d.tokens[i].as<Punctuation>();
    if (p == nullptr || !p->twin) continue;
    // The index is bounded before it is used to read the twin token.
    ASSERT_LT(*p->twin, d.tokens.size()) << label;
    const Punctuation* twin = d.tokens[*p->twin].as<Punctuation>();
    ASSERT_TRUE(twin != nullptr && twin->kind == PunctuationKind::Quote) << label;
    ASSERT_EQ(twin->twin, i) << label;
  }
  std::size_t covered = 0;
  SentenceIter sentences(d.tokens);
  while (auto s = next_sentence(sentences)) {
    ASSERT_FALSE(s->empty()) << label;
    covered += s->size();
  }
  ASSERT_EQ(covered, d.tokens.size()) << label;
}

// Reserving one extra unit allows for the loop's overshoot by part of a unit, which resize then
// cuts back to exactly length characters.
std::u32string repeat(std::u32string_view unit, std::size_t length) {
  std::u32string out;
  out.reserve(length + unit.size());
  while (out.size() < length) out += unit;
  out.resize(length);
  return out;
}

TEST(DocumentProperty, RandomScalarValues) {
  std::mt19937 rng(20261216);
  // Draws from a range 0x800 short of the top, then shifts every value at or above 0xD800 up by
  // 0x800. For example, 0xD800 becomes 0xE000 and 0x10F7FF becomes 0x10FFFF, so surrogates never
  // appear and every other scalar value can.
  std::uniform_int_distribution<std::uint32_t> any(0, 0x10FFFF - 0x800);
  for (int round = 0; round < 200; ++round) {
    // Lengths run from 0, so an empty text is among the cases.
    std::u32string chars(std::uniform_int_distribution<int>(0, 300)(rng), U' ');
    for (char32_t& c : chars) {
      c = any(rng);
      if (c >= 0xD800) c += 0x800;  // skip the surrogates
    }
    expect_sound(chars, "random scalars round " + std::to_string(round));
  }
}

TEST(DocumentProperty, MixedScriptsAndMarks) {
  // Pieces that make the sub-lexers start and stop: scripts, marks, quotes,
  // URL, address and number fragments.
  const std::u32string_view pieces[] = {
      U"a",  U"Z", U"\u00E9", U"\u03B1", U"\u0436", U"\u4E2D", U"\uAC00", U"\u0301", U"\U0001F600",
      U" ",  U"\t", U"\n", U"\r", U"\u00A0", U".", U",", U"\"", U"\u201C", U"\u201D", U"'",
      U"\u2019", U"@", U":", U"//", U"/", U"[", U"]", U"-", U"&", U"%", U"0", U"7", U"x", U"e",
      U"s", U"com", U"http", U"1990", U"tl;dr", U"et", U"al", U"...", U"(", U")", U"?", U"#"};
  std::mt19937 rng(42);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  for (int round = 0; round < 500; ++round) {
    std::u32string chars;
    const int n = std::uniform_int_distribution<int>(0, 80)(rng);
    for (int i = 0; i < n; ++i) chars += pieces[pick(rng)];
    expect_sound(chars, "mixed round " + std::to_string(round));
  }
}

TEST(DocumentProperty, LongRunsAndOneMegabyteOfOneCharacter) {
  const std::size_t mb = 1 << 20;
  const std::u32string_view units[] = {
      U"a",  U".", U" ", U"\n", U"\"", U"@", U"[", U"0", U"\u00E9", U"\u4E2D", U"-", U"\t",
      U"a.", U"a-", U"a@", U"[a", U"0x", U"http://", U"a/c/", U"r&", U"\" ", U"1.", U"e.g. "};
  for (std::u32string_view unit : units) {
    // One-character units fill 1 << 20 = 1,048,576 characters; longer units fill a quarter of
    // that.
    const std::size_t length = unit.size() == 1 ? mb : mb / 4;
    expect_sound(repeat(unit, length), "run of " + encode_utf8(unit));
  }
  std::u32string punctuation;
  // The punctuation is collected one character at a time into a string, which repeat then tiles to
  // 100,000 characters.
  for (char32_t c : std::u32string_view(U".,;:!?\"'()[]{}<>-\u2014\u2026/\\&*#%$@")) punctuation += c;
  expect_sound(repeat(punctuation, 100000), "punctuation runs");
}

}  // namespace
}  // namespace torvel
