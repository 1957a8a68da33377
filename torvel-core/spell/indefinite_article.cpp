/*
 * Picks "a" or "an" from a word's spelling in three stages. First, a few exact words are read
 * either way. Next comes a reading of the leading capitals: a leading run of one case is cut off,
 * and all-capital words are spoken as words or letter by letter. Last, a cascade of lower-case
 * prefix exceptions falls back to a vowel test. Only by_prefix looks at the dialect.
 */
#include "torvel-core/spell/indefinite_article.hpp"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "torvel-core/lexing/chars.hpp"

namespace torvel {
namespace {

enum class CaseClass : std::uint8_t { Upper, Lower, Other };

CaseClass case_class(char32_t c) {
  // ASCII is tested directly, before the Unicode property lookup.
  if ((c >= U'A' && c <= U'Z') || has_uppercase_property(c)) return CaseClass::Upper;
  if ((c >= U'a' && c <= U'z') || has_lowercase_property(c)) return CaseClass::Lower;
  return CaseClass::Other;
}

bool is_letter(char32_t c) { return is_ascii_letter(c) || (c > 0xA9 && is_alphabetic(c)); }

bool is_vowel(char32_t c) {
  // OR-ing 0x20 folds A to Z onto a to z, so both cases match; y never counts as a vowel here.
  switch (c | 0x20) {
    case U'a': case U'e': case U'i': case U'o': case U'u': return true;
    default: return false;
  }
}

// How the letter's name begins when a word is spelt out: "an F", "a B".
IndefiniteArticle letter_name_article(char32_t c) {
  switch (c) {
    case U'A': case U'E': case U'F': case U'H': case U'I': case U'L':
    case U'M': case U'N': case U'O': case U'R': case U'S': case U'X':
    case U'a': case U'e': case U'f': case U'h': case U'i': case U'l':
    case U'm': case U'n': case U'o': case U'r': case U's': case U'x':
      return IndefiniteArticle::An;
    default:
      return IndefiniteArticle::A;
  }
}

bool starts(CharSlice p, std::u32string_view prefix) { return p.starts_with(prefix); }
bool starts_any(CharSlice p, std::initializer_list<std::u32string_view> prefixes) {
  for (auto prefix : prefixes) {
    if (p.starts_with(prefix)) return true;
  }
  return false;
}

constexpr auto an = IndefiniteArticle::An;
constexpr auto a = IndefiniteArticle::A;

// The prefix exceptions, on the lower-case word of two chars or more.
IndefiniteArticle by_prefix(CharSlice p, DialectFlags dialect) {
  // Each branch tests longer or more specific prefixes before the shorter ones they contain, so
  // the order decides results: "unim" must come before "uni", or "unimportant" would get "a".
  switch (p[0]) {
    case U'm':
      // The size test guards p[2]; "mp" alone falls through to the vowel test and gets "a".
      if (p.size() > 2 && starts(p, U"mp") && is_ascii_digit(p[2])) return an;
      break;
    case U'u':
      if (starts(p, U"ubi")) return IndefiniteArticle::Either;
      if (starts_any(p, {U"ude", U"uk"})) return a;
      if (starts_any(p, {U"unim", U"unin", U"una", U"unu"})) return an;
      if (starts(p, U"uni")) return a;
      if (starts(p, U"un")) return an;
      if (starts_any(p, {U"urb", U"urg"})) return an;
      if (starts(p, U"ur")) return a;
      if (starts(p, U"utt")) return an;
      if (starts(p, U"ut")) return a;
      if (starts_any(p, {U"usa", U"use", U"usi", U"usu"})) return a;
      if (starts(p, U"us")) return an;
      if (starts(p, U"uw")) return a;
      return an;
    case U'e':
      // Checked before "eul", so "Euler" takes "an" while "eulogy" takes "a".
      if (starts(p, U"eule")) return an;
      if (starts_any(p, {U"euph", U"euc", U"eug", U"eul", U"eur"})) return a;
      return an;
    case U'o':
      // "once" is matched whole, so "oncer" keeps "an".
      if (starts(p, U"one") || p == U"once") return a;
      return an;
    case U'h':
      if (starts_any(p, {U"hour", U"heir"})) return an;
      // The dialect value is compared numerically; the tests put American and Canadian within the
      // bound and British, Australian and Indian beyond it.
      if (starts(p, U"herb") && dialect.bits <= dialect::CANADIAN) return an;
      // "hone" is too short for "hones", so it takes "a".
      if (starts_any(p, {U"hones", U"honor"})) return an;
      return a;
    case U'n':
      if (p == U"npm" || starts_any(p, {U"ng", U"nv"})) return an;
      return a;
    case U'r':
      return starts(p, U"rz") ? an : a;
    case U'x':
      if (p == U"xbox") return an;
      // p[1] exists because by_prefix only sees words of two chars or more.
      switch (p[1]) {
        case U'\'': case U'-': case U'.': case U'o': case U's': return an;
        default: return a;
      }
    case U's':
      return p == U"sos" ? an : a;
    default:
      break;
  }
  // Only ASCII vowels count, so "élan" and "ñandú" get "a".
  return is_vowel(p[0]) ? an : a;
}

}  // namespace

IndefiniteArticle indefinite_article_for(CharSlice word, DialectFlags dialect) {
  if (word.empty()) return IndefiniteArticle::None;
  // The match is exact and case-sensitive, so "Url" goes on to the prefix rules.
  if (word == U"URL" || word == U"SQL" || word == U"LED") return IndefiniteArticle::Either;

  // A run of one case before a capital is read on its own: "iPhone" as "i",
  // "HTMLElement" as "HTMLE", "NASA's" as "NASA".
  if (word.size() >= 2) {
    const CaseClass first = case_class(word[0]);
    // The cut comes after the exact-word check: "SQLite" becomes "SQL" here and is read letter by
    // letter, taking "an" rather than "either".
    if (first != CaseClass::Other && case_class(word[1]) == CaseClass::Upper) {
      std::size_t n = 1;
      while (n < word.size() && case_class(word[n]) == first) ++n;
      word = word.substr(0, n);
    }
  }

  // Non-letters are ignored, so "U.S.", "3D" and "X11" count as all capitals.
  const bool all_capitals = std::ranges::all_of(
      word, [](char32_t c) { return !is_letter(c) || case_class(c) == CaseClass::Upper; });
  if (all_capitals) {
    // Pronounceable initialisms ("NASA", "FAQ") are read as words; the
    // others letter by letter ("FBI", "UFO").
    const bool pronounceable = word.size() >= 3 && is_letter(word[0]) && is_letter(word[1]) &&
                               is_letter(word[2]) && word.find(U"VC") == CharSlice::npos &&
                               is_vowel(word[1]) && !is_vowel(word[0]);
    // "UFO" fails because U is a vowel, and "NAVCO" fails because of "VC". A digit first, as in
    // "3D", also fails, and the digit, outside the letter list, gets "a".
    if (!pronounceable) return letter_name_article(word[0]);
  } else if (word.size() == 1) {
    // One lower-case letter is read by its name: "x" takes "an", "u" takes "a".
    return letter_name_article(word[0]);
  }

  // Pronounceable initialisms and mixed-case words of two chars or more reach the prefix rules in
  // lower case: "NASA" becomes "nasa" and takes "a".
  const auto lower = lowercase_chars(word);
  return by_prefix(lower.view(), dialect);
}

}  // namespace torvel
