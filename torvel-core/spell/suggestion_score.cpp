/*
 * Scores a spelling suggestion against the misspelling: ten per edit, lowered or raised by a few
 * patterns of how the two words differ. The small predicates compare chars after folding only
 * ASCII capitals, and most need words of equal length or lengths one apart.
 * suggestion_score(CharSlice, ...) reads the candidate's metadata into CandidateFacts.
 * order_suggestions sorts candidates by (score, position), so lower scores come first.
 */
#include "torvel-core/spell/suggestion_score.hpp"

#include <algorithm>

namespace torvel {

namespace {

// Lowers only ASCII A–Z by adding 32; every other char compares as is.
char32_t fold(char32_t c) { return c >= U'A' && c <= U'Z' ? c + 32 : c; }
bool is_apostrophe(char32_t c) { return c == U'\'' || c == U'\u2019'; }
bool is_vowel(char32_t c) {
  c = fold(c);
  return c == U'a' || c == U'e' || c == U'i' || c == U'o' || c == U'u';
}

// Counts only a, e, i, o and u as vowels; y is not one.
bool has_vowel(std::u32string_view w) { return std::any_of(w.begin(), w.end(), is_vowel); }

bool contains_th(std::u32string_view w) {
  for (std::size_t i = 0; i + 1 < w.size(); ++i)
    if (fold(w[i]) == U't' && fold(w[i + 1]) == U'h') return true;
  return false;
}

// The candidate for "t written as th": the misspelling has a t and the
// candidate, at least two chars long, a "th".
bool th_for_t(std::u32string_view m, std::u32string_view c) {
  // Positions are not compared. Any t in the misspelling and any "th" in the candidate are enough.
  bool has_t = std::any_of(m.begin(), m.end(), [](char32_t x) { return fold(x) == U't'; });
  return has_t && c.size() > 1 && contains_th(c);
}

// The shorter word is the longer with its first apostrophe taken out.
bool apostrophe_dropped(std::u32string_view longer, std::u32string_view shorter) {
  auto it = std::find_if(longer.begin(), longer.end(), is_apostrophe);
  if (it == longer.end()) return false;
  std::size_t k = it - longer.begin();
  // The comparison is exact, with no folding. "don't" against "dont": k is 3, "don" matches and
  // "t" matches the tail after the apostrophe.
  return shorter.substr(0, k) == longer.substr(0, k) && shorter.substr(k) == longer.substr(k + 1);
}

// Equal ignoring case except for one extra `extra` right after an `at` in
// the longer word ("colour"/"color" with o and u, "travelled"/"traveled"
// with l and l).
bool one_letter_inserted_after(std::u32string_view a, std::u32string_view b, char32_t at, char32_t extra) {
  // The lengths must differ by exactly one.
  if (a.size() + 1 != b.size() && b.size() + 1 != a.size()) return false;
  bool a_longer = a.size() > b.size();
  std::size_t i = 0, j = 0;
  bool skipped = false;
  while (i < a.size() && j < b.size()) {
    if (fold(a[i]) != fold(b[j])) return false;
    if (fold(a[i]) == at && !skipped) {
      char32_t an = i + 1 < a.size() ? fold(a[i + 1]) : 0;
      char32_t bn = j + 1 < b.size() ? fold(b[j + 1]) : 0;
      // Skips the extra char only in the longer word and only once. "colour"/"color": at the
      // second o the next chars are u and r, so the u is skipped and r meets r.
      if (an != bn) {
        if (a_longer && an == extra) {
          ++i;
          skipped = true;
        } else if (!a_longer && bn == extra) {
          ++j;
          skipped = true;
        }
      }
    }
    ++i;
    ++j;
  }
  // Both words must be used up, so a mismatch after the skip already returned false, and no skip
  // means no match.
  return skipped && i == a.size() && j == b.size();
}

// The positions where two words of equal length differ ignoring case: the
// count, and the first one.
std::pair<std::size_t, std::size_t> differences(std::u32string_view a, std::u32string_view b) {
  std::size_t count = 0, first = 0;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (fold(a[k]) != fold(b[k]) && count++ == 0) first = k;
  return {count, first};
}

bool near_homophone(std::u32string_view m, std::u32string_view c) {
  // The first letters must agree, so "kat"/"cat" fails even though k/c is in the table.
  if (m.size() != c.size() || fold(m[0]) != fold(c[0])) return false;
  auto [count, k] = differences(m, c);
  if (count != 1) return false;
  static constexpr std::pair<char32_t, char32_t> pairs[] = {{U's', U'z'}, {U'z', U's'}, {U's', U'c'},
                                                            {U'k', U'c'}, {U'c', U'k'}, {U'c', U's'}};
  std::pair<char32_t, char32_t> p{fold(m[k]), fold(c[k])};
  // The table holds s/z, s/c and k/c in both directions, misspelling char first.
  return std::find(std::begin(pairs), std::end(pairs), p) != std::end(pairs);
}

bool ey_for_ay(std::u32string_view m, std::u32string_view c) {
  if (m.size() != c.size()) return false;
  auto [count, k] = differences(m, c);
  // A difference at the last position has no following y and is rejected.
  if (count != 1 || k + 1 >= m.size()) return false;
  char32_t a = fold(m[k]), b = fold(c[k]);
  bool ea = (a == U'e' && b == U'a') || (a == U'a' && b == U'e');
  return ea && fold(m[k + 1]) == U'y' && fold(c[k + 1]) == U'y';
}

bool ie_for_ei(std::u32string_view m, std::u32string_view c) {
  if (m.size() != c.size()) return false;
  auto [count, k] = differences(m, c);
  // Two differences in which the first pair is swapped put the second at k + 1. "ieie"/"eiei" has
  // four differences and fails.
  if (count != 2 || k + 1 >= m.size()) return false;
  char32_t a0 = fold(m[k]), a1 = fold(m[k + 1]), b0 = fold(c[k]), b1 = fold(c[k + 1]);
  bool swapped = a0 == b1 && a1 == b0;
  return swapped && ((a0 == U'i' && a1 == U'e') || (a0 == U'e' && a1 == U'i'));
}

bool er_for_re(std::u32string_view m, std::u32string_view c) {
  std::size_t n = m.size();
  // "centre"/"center": the lengths match, the first four chars agree, and "re" faces "er".
  if (n != c.size() || n < 5) return false;
  for (std::size_t k = 0; k + 2 < n; ++k)
    if (fold(m[k]) != fold(c[k])) return false;
  char32_t m0 = fold(m[n - 2]), m1 = fold(m[n - 1]), c0 = fold(c[n - 2]), c1 = fold(c[n - 1]);
  return (m0 == U'e' && m1 == U'r' && c0 == U'r' && c1 == U'e') ||
         (m0 == U'r' && m1 == U'e' && c0 == U'e' && c1 == U'r');
}

}  // namespace

std::int32_t suggestion_score(std::u32string_view m, std::u32string_view c, std::uint8_t d, CandidateFacts facts) {
  // Empty words get no_score, which sorts after every real score.
  if (m.empty() || c.empty()) return no_score;
  std::int32_t score = 10 * d;
  if (fold(m[0]) == fold(c[0])) score -= 10;
  // Only a lowercase s counts, so "DOGS" earns nothing here.
  if (m.back() == U's' && c.back() == U's') score -= 5;
  if (c.size() == m.size() + 1 && facts.apostrophe_orth && apostrophe_dropped(c, m)) score -= 8;
  if (m.size() == c.size() + 1 && apostrophe_dropped(m, c)) score -= 8;
  if (facts.common_root) score -= 4;
  // Only a straight apostrophe is counted, and only when there is exactly one.
  if (std::count(c.begin(), c.end(), U'\'') == 1) score -= 5;
  bool th = th_for_t(m, c);
  if (th) score -= 6;
  // Neither word has a, e, i, o or u, as in "brr" against "grr".
  if (!has_vowel(m) && !has_vowel(c)) score += 10;
  // At distance 1 the th case earns 6 more, on top of the 6 above. "tat"/"that": 10 − 10 − 6 − 6 =
  // −12.
  if (d == 1 && (near_homophone(m, c) || one_letter_inserted_after(m, c, U'o', U'u') ||
                 one_letter_inserted_after(m, c, U'l', U'l') || ey_for_ay(m, c) || th))
    score -= 6;
  // "recieve"/"receive" at distance 1: 10 − 10 − 11 = −11.
  if (d <= 2) {
    if (ie_for_ei(m, c)) score -= 11;
    if (er_for_re(m, c)) score -= 15;
  }
  return score;
}

std::int32_t suggestion_score(CharSlice misspelled, const FuzzyMatchResult& candidate) {
  CandidateFacts facts;
  // Without metadata both facts stay false.
  if (const DictWordMetadata* m = candidate.metadata) {
    facts.apostrophe_orth = m->orth_info.has(orth::APOSTROPHE);
    facts.common_root = m->common && m->derived_from.inner.empty();
  }
  return suggestion_score(misspelled, candidate.word, candidate.edit_distance, facts);
}

std::vector<CharSlice> order_suggestions(CharSlice misspelled, std::vector<FuzzyMatchResult> candidates) {
  std::vector<std::pair<std::int32_t, std::size_t>> order;
  order.reserve(candidates.size());
  // A single candidate is not scored at all; it gets 0.
  for (std::size_t i = 0; i < candidates.size(); ++i)
    order.emplace_back(candidates.size() > 1 ? suggestion_score(misspelled, candidates[i]) : 0, i);
  // The position breaks ties, which keeps the lookup's order among equals.
  std::sort(order.begin(), order.end());
  std::vector<CharSlice> out;
  out.reserve(order.size());
  for (const auto& [score, i] : order) out.push_back(candidates[i].word);
  return out;
}

}  // namespace torvel
