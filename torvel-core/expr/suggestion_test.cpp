/*
 * Checks the letter-case copying behind match-case replacements: whole texts through
 * replace_with_match_case_str, single full case mappings, the raw character stream, and the
 * mapping of a candidate list. Texts are written in UTF-8 and converted at the edges.
 */
#include "torvel-core/expr/suggestion.hpp"

#include <gtest/gtest.h>

#include "torvel-core/lexing/char_string.hpp"

namespace torvel {
namespace {

// Decodes the matched text, requires a ReplaceWith suggestion and encodes its characters back to
// UTF-8 for comparison.
std::string replaced(std::string_view templ, std::string_view matched) {
  const Suggestion s = replace_with_match_case_str(templ, decode_utf8(matched));
  EXPECT_EQ(s.kind, SuggestionKind::ReplaceWith);
  return encode_utf8(s.chars);
}

TEST(MatchCase, CopiesTheMatchedLetterCase) {
  struct Case {
    std::string_view templ, matched, want;
  };
  // When the matched text runs out, the last case taken carries on: "hI" ends on an upper 'I', so
  // "Hello" becomes "hELLO". An empty or caseless matched text leaves the starting lower case.
  // "straße" grows to "STRASSE" through the full mapping of ß.
  const Case cases[] = {
      {"a bit", "abit", "a bit"},
      {"a bit", "ABIT", "A BIT"},
      {"a bit", "Abit", "A bit"},
      {"further ado", "Further Adieu", "Further Ado"},
      {"awhile", "A While", "AWhile"},
      {"iphone", "iPhone", "iPhone"},
      {"can't", "CANT", "CAN'T"},
      {"e-mail", "Email", "E-mail"},
      {"Hello", "hI", "hELLO"},
      {"Ok", "", "ok"},
      {"One", "123", "one"},
      {"straße", "STRASSE", "STRASSE"},
      {"their", "There", "Their"},
      {"its", "IT'S", "ITS"},
      {"a lot", "Alot", "A lot"},
      // Non-ASCII matched letters count for their case.
      {"ecole", "ÉCOLE", "ECOLE"},
      // The rest of a longer matched text is ignored.
      {"ab", "aBCDEF", "aB"},
      {"", "Anything", ""},
      {"LOUD", "...", "loud"},
  };
  for (const Case& c : cases) EXPECT_EQ(replaced(c.templ, c.matched), c.want) << c.templ << " over " << c.matched;
}

TEST(MatchCase, FullCaseMappings) {
  struct Case {
    CaseTarget target;
    char32_t c;
    std::u32string want;
  };
  // Some mappings change length or leave ASCII: U+0130 lowers to 'i' plus a combining dot, and
  // U+00B5 uppercases to Greek capital mu.
  const Case cases[] = {
      {CaseTarget::Upper, U'ß', U"SS"},         {CaseTarget::Lower, U'\u0130', U"i\u0307"},
      {CaseTarget::Upper, U'\u00B5', U"\u039C"}, {CaseTarget::Upper, U'\u00FF', U"\u0178"},
      {CaseTarget::Upper, U'7', U"7"},           {CaseTarget::Lower, U'Q', U"q"},
  };
  for (const Case& c : cases) EXPECT_EQ(char_case_map(c.target, c.c).view(), c.want) << int(c.c);
}

// "ß" takes upper from 'A' and yields two characters, then "a" takes upper from 'B'. A further
// call after the end still returns nothing.
TEST(MatchCase, StreamEndsAfterTheLastMappedCharacter) {
  const std::u32string templ = U"ßa";
  const std::u32string matched = U"AB";
  MatchCaseChars stream(templ, matched);
  std::u32string out;
  while (auto c = match_case_chars_next(stream)) out.push_back(*c);
  EXPECT_EQ(out, U"SSA");
  EXPECT_FALSE(match_case_chars_next(stream));
}

// Each candidate gets its own stream over the same matched text. "wait for" takes 'W' from "A" and
// lower case afterwards, giving "Wait for".
TEST(MatchCase, EachCandidateInOrder) {
  const auto out = replace_each_with_match_case({U"await", U"wait for"}, U"Await for");
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].chars, U"Await");
  EXPECT_EQ(out[1].chars, U"Wait for");
}

}  // namespace
}  // namespace torvel
