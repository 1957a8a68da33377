/*
 * Produces candidate plural and singular spellings by regular English suffix rules, without
 * consulting any dictionary. Endings are matched case-insensitively through `fold`, but only for
 * ASCII letters. The stem keeps its own case, and added letters are always lower case.
 */
#include "torvel-core/noun_forms.hpp"

namespace torvel {
namespace {

// Only ASCII capitals are folded; every other code point passes through unchanged.
char32_t fold(char32_t c) { return c >= U'A' && c <= U'Z' ? c + 0x20 : c; }

// `ending` must already be lower case, because only the word's letters are folded.
bool ends_with(CharSlice word, std::u32string_view ending) {
  if (word.size() < ending.size()) return false;
  const CharSlice tail = word.substr(word.size() - ending.size());
  for (std::size_t i = 0; i < ending.size(); ++i) {
    if (fold(tail[i]) != ending[i]) return false;
  }
  return true;
}

// `drop` must not exceed the word's length; every caller checks the length first.
CharString stem_plus(CharSlice word, std::size_t drop, std::u32string_view ending) {
  CharString out(word.substr(0, word.size() - drop));
  out.append(ending);
  return out;
}

}  // namespace

std::vector<CharString> plural_candidates(CharSlice word) {
  std::vector<CharString> out;
  const std::size_t n = word.size();
  if (n == 0) return out;
  const char32_t last = fold(word[n - 1]);
  // "city" gives "cities"; a lone "y" gets no "ies" form because of the length check.
  if (last == U'y' && n >= 2) out.push_back(stem_plus(word, 1, U"ies"));
  // "knife" gives "knives"; "wolf" takes the next branch and gives "wolves".
  if (n >= 2 && fold(word[n - 2]) == U'f' && last == U'e') out.push_back(stem_plus(word, 2, U"ves"));
  if (last == U'f') out.push_back(stem_plus(word, 1, U"ves"));
  // The plain "s" and "es" forms are always added, even when an earlier branch already produced a
  // form.
  out.push_back(stem_plus(word, 0, U"s"));
  out.push_back(stem_plus(word, 0, U"es"));
  return out;
}

std::vector<CharString> singular_candidates(CharSlice word) {
  std::vector<CharString> out;
  const std::size_t n = word.size();
  if (n == 0) return out;
  if (n == 1) {
    // A lone "s" or "S" yields one empty candidate; any other single letter yields none.
    if (fold(word[0]) == U's') out.emplace_back();
    return out;
  }
  // "wolves" gives "wolfe" and "wolf" here, then "wolv" and "wolve" from the two checks below.
  if (n >= 3 && ends_with(word, U"ves")) {
    out.push_back(stem_plus(word, 3, U"fe"));
    out.push_back(stem_plus(word, 3, U"f"));
  } else if (n >= 3 && ends_with(word, U"ies")) {
    out.push_back(stem_plus(word, 3, U"y"));
  }
  // With `n >= 3`, a bare "es" is never stripped to an empty string.
  if (n >= 3 && ends_with(word, U"es")) out.push_back(stem_plus(word, 2, U""));
  // A final "ss" blocks stripping the last letter, so "glass" gives nothing, while "boxes" gives
  // "box" and "boxe".
  if (fold(word[n - 1]) == U's' && fold(word[n - 2]) != U's') out.push_back(stem_plus(word, 1, U""));
  return out;
}

}  // namespace torvel
