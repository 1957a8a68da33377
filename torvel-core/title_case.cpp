/*
 * Makes title-case decisions for single tokens, reading the source characters each token spans.
 */
#include "torvel-core/title_case.hpp"

#include <array>
#include <string_view>

#include "torvel-core/lexing/chars.hpp"
#include "torvel-core/lexing/fatal.hpp"

namespace torvel {

bool title_case_word_check(const Token& token, CharSlice source) {
  const Word* word = token.as<Word>();
  // Non-word tokens and words without metadata get a capital.
  if (word == nullptr || !word->metadata) return true;
  const CharSlice chars = span_content(token, source);
  const std::size_t n = chars.size();
  // For prepositions, "all" is capitalized and any other under five letters is not. For example,
  // "into" gives false while "about" goes on to the list check.
  if (word->metadata->preposition) {
    if (n == 3) return chars_match_str(chars, "all");
    if (n < 5) return false;
  } else if (n == 3 && chars_match_str(chars, "all")) {
    return true;
  }
  if (n == 0) return true;
  static constexpr std::array<std::string_view, 9> lower_case_words = {"and", "but", "for", "or", "nor",
                                                                      "as",  "a",   "an",  "the"};
  if (chars_match_any_str(chars, lower_case_words)) return false;
  return chars != U"x";  // the multiplication sign in "2 x 4"
}

bool is_meridiem_after_number(std::uint64_t index, std::span<const Token> tokens, CharSlice source) {
  if (index >= tokens.size()) fatal("token index out of range");
  const CharSlice chars = span_content(tokens[index], source);
  if (index == 0 || !(chars_match_str(chars, "am") || chars_match_str(chars, "pm"))) return false;
  // Walks back over spaces and colons. The j == 0 check ends the loop before the unsigned index
  // would wrap.
  for (std::uint64_t j = index - 1;; --j) {
    const Token& t = tokens[j];
    if (t.is<Number>()) return true;
    if (!t.is<Space>() && !t.is_punctuation(PunctuationKind::Colon)) return false;
    if (j == 0) return false;
  }
}

}  // namespace torvel
