/*
 * Tests title-case checks, noun plural and singular candidates, and number and currency
 * formatting. Title-case tokens are made by hand over a shared source string, while meridiem
 * tokens come from the lexer. Formatting results are compared as UTF-8 strings.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "torvel-core/lexing/lexer.hpp"
#include "torvel-core/noun_forms.hpp"
#include "torvel-core/number.hpp"
#include "torvel-core/title_case.hpp"

namespace torvel {
namespace {

// Spans the first occurrence of word in source. A match inside a longer word, such as "in" within
// "into", still spans just those characters. Known words get an empty metadata record with only
// preposition set.
Token word_token(CharSlice source, std::u32string_view word, bool known, bool preposition = false) {
  const std::size_t at = source.find(word);
  Word kind;
  if (known) {
    kind.metadata = DictWordMetadata{};
    kind.metadata->preposition = preposition;
  }
  return Token{Span{at, at + word.size()}, kind};
}

TEST(TitleCase, WordCheck) {
  const std::u32string source = U"the The AND of into about all ALL X x cat in among , ";
  // The listed words match in any case ("The", "AND"), but only a lower-case lone x is kept small.
  // Prepositions of five letters or more keep their capital.
  const struct {
    std::u32string_view word;
    bool preposition, expected;
  } rows[] = {
      {U"the", false, false}, {U"The", false, false}, {U"AND", false, false},  {U"of", true, false},
      {U"into", true, false}, {U"in", true, false},   {U"about", true, true},  {U"among", true, true},
      {U"all", true, true},   {U"ALL", false, true},  {U"X", false, true},     {U"x", false, false},
      {U"cat", false, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(encode_utf8(row.word));
    EXPECT_EQ(title_case_word_check(word_token(source, row.word, true, row.preposition), source),
              row.expected);
  }
  EXPECT_TRUE(title_case_word_check(word_token(source, U"the", false), source));  // no metadata
  const std::size_t comma = source.find(U',');
  // A punctuation token is not a Word, so it counts as capitalized.
  EXPECT_TRUE(title_case_word_check(Token{Span{comma, comma + 1}, Punctuation(PunctuationKind::Comma)}, source));
}

TEST(TitleCase, MeridiemAfterNumber) {
  // Spaces and colons may sit between the number and the word, as in "10: pm", but a comma may
  // not. A longer word like "pmx" does not count, and " pm" has no number before it.
  const struct {
    const char32_t* text;
    std::u32string_view word;
    bool expected;
  } rows[] = {
      {U"10: pm", U"pm", true},  {U"5:30 pm", U"pm", true}, {U"10 am", U"am", true},
      {U"7:00 PM", U"PM", true}, {U"I am", U"am", false},   {U"at pm", U"pm", false},
      {U"5, am", U"am", false},  {U"5 pmx", U"pmx", false}, {U" pm", U"pm", false},
  };
  for (const auto& row : rows) {
    const std::u32string source = row.text;
    SCOPED_TRACE(encode_utf8(source));
    const std::vector<Token> tokens = lex_all(source);
    std::uint64_t index = 0;
    while (index < tokens.size() && span_content(tokens[index], source) != row.word) ++index;
    ASSERT_LT(index, tokens.size());
    EXPECT_EQ(is_meridiem_after_number(index, tokens, source), row.expected);
  }
  const std::u32string am = U"am now";
  // A first token has nothing before it.
  EXPECT_FALSE(is_meridiem_after_number(0, lex_all(am), am));
}

std::vector<std::string> texts(const std::vector<CharString>& words) {
  std::vector<std::string> out;
  for (const auto& w : words) out.push_back(w.to_utf8());
  return out;
}
using Texts = std::vector<std::string>;

// Candidates follow the ending. -y gives ies, ys and yes, though a bare "y" has no ies form. -f
// gives ves, fs and fes, and -fe drops fe for ves. Other words get s and es. The replaced ending
// is lower case even after capitals, as in CALves.
TEST(NounForms, PluralCandidates) {
  const struct {
    const char32_t* word;
    Texts expected;
  } rows[] = {
      {U"city", {"cities", "citys", "cityes"}},   {U"knife", {"knives", "knifes", "knifees"}},
      {U"leaf", {"leaves", "leafs", "leafes"}},   {U"y", {"ys", "yes"}},
      {U"f", {"ves", "fs", "fes"}},               {U"Baby", {"Babies", "Babys", "Babyes"}},
      {U"CALF", {"CALves", "CALFs", "CALFes"}},   {U"box", {"boxs", "boxes"}},
      {U"", {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(encode_utf8(row.word));
    EXPECT_EQ(texts(plural_candidates(row.word)), row.expected);
  }
}

// Each -ves, -ies or -es word yields its candidates in a fixed order, such as wolfe, wolf, wolv,
// wolve. A bare final s is dropped, even when that leaves an empty word, but -ss words and words
// without a final s give none.
TEST(NounForms, SingularCandidates) {
  const struct {
    const char32_t* word;
    Texts expected;
  } rows[] = {
      {U"wolves", {"wolfe", "wolf", "wolv", "wolve"}},
      {U"flies", {"fly", "fli", "flie"}},
      {U"boxes", {"box", "boxe"}},
      {U"glass", {}},
      {U"s", {""}},
      {U"S", {""}},
      {U"x", {}},
      {U"is", {"i"}},
      {U"ss", {}},
      {U"ves", {"fe", "f", "v", "ve"}},
      {U"WOLVES", {"WOLfe", "WOLf", "WOLV", "WOLVE"}},
      {U"cat", {}},
      {U"", {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(encode_utf8(row.word));
    EXPECT_EQ(texts(singular_candidates(row.word)), row.expected);
  }
}

// The defaults give a whole decimal number with no ordinal suffix.
Number number(double value, std::uint64_t precision = 0, std::uint32_t radix = 10,
              std::optional<OrdinalSuffix> suffix = std::nullopt) {
  return Number{value, precision, radix, suffix};
}

TEST(NumberText, FormatNumber) {
  const struct {
    Number n;
    const char* expected;
  } rows[] = {
      {number(255, 0, 16), "0xFF"},
      {number(255.9, 3, 16), "0xFF"},  // the fraction is dropped, the precision unused
      {number(-3, 0, 16), "0x0"},
      {number(std::nan(""), 0, 16), "0x0"},
      {number(1e30, 0, 16), "0xFFFFFFFFFFFFFFFF"},
      {number(3.5, 2), "3.50"},
      {number(1, 0, 10, OrdinalSuffix::St), "1st"},
      {number(22, 0, 10, OrdinalSuffix::Nd), "22nd"},
      {number(3, 0, 10, OrdinalSuffix::Rd), "3rd"},
      {number(11, 0, 10, OrdinalSuffix::Th), "11th"},
      {number(0.1, 20), "0.10000000000000000555"},  // the stored value, exactly
      {number(2.5, 0), "2"},                          // nearest, ties to even
      {number(1e21, 0), "1000000000000000000000"},    // never an exponent
      {number(-0.125, 2), "-0.12"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.expected);
    EXPECT_EQ(format_number(row.n), row.expected);
  }
}

TEST(NumberText, PrecisionFromTheTextHasALimit) {
  const auto widest = format_number(number(1, max_format_precision));
  ASSERT_TRUE(widest.has_value());
  EXPECT_EQ(*widest, "1." + std::string(max_format_precision, '0'));
  // Hundreds of places keep every digit of the stored value.
  const auto long_tenth = format_number(number(0.1, 1100));
  ASSERT_TRUE(long_tenth.has_value());
  // 1102 is the two characters "0." plus 1100 places.
  EXPECT_EQ(long_tenth->size(), 1102u);
  EXPECT_TRUE(long_tenth->starts_with("0.1000000000000000055511151231257827021181583404541015625000"));
  // Beyond max_format_precision there is no result. The currency formatter likewise gives none for
  // 70000 places.
  EXPECT_EQ(format_number(number(1, max_format_precision + 1)), std::nullopt);
  EXPECT_EQ(format_number(number(1, std::numeric_limits<std::uint64_t>::max())), std::nullopt);
  EXPECT_EQ(format_currency_amount(Currency::Euro, number(1, 70000)), std::nullopt);
}

// Some currencies put the symbol before the amount and others put it after with a space. An
// unlisted value such as 200 formats as dollars, and precision 0 prints no fraction.
TEST(NumberText, CurrencyAmount) {
  const Number amount = number(3.5, 2);
  const struct {
    Currency currency;
    const char* expected;
  } rows[] = {
      {Currency::Dollar, "$3.50"}, {Currency::Cent, "¢3.50"},    {Currency::Euro, "€3.50"},
      {Currency::Ruble, "3.50 ₽"}, {Currency::Lira, "3.50 ₺"},   {Currency::Pound, "£3.50"},
      {Currency::Yen, "¥3.50"},    {Currency::Baht, "3.50 ฿"},   {Currency::Won, "3.50 ₩"},
      {Currency::Kip, "₭3.50"},    {Currency::Rupee, "₹3.50"},   {static_cast<Currency>(200), "$3.50"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.expected);
    EXPECT_EQ(format_currency_amount(row.currency, amount), row.expected);
  }
  EXPECT_EQ(format_currency_amount(Currency::Dollar, number(12)), "$12");
}

}  // namespace
}  // namespace torvel
