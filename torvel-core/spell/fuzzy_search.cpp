/*
 * Fuzzy search over a WordTrie. Each spelling of the query drives an edit-distance automaton
 * through the trie, and the hits are merged per word id in a FuzzyHitMap that keeps the smaller
 * distance. The merged hits are then filtered, sorted and cut. lowercase_text supplies the second
 * spelling, through ICU's root-locale lowering unless the text is plain ASCII without capitals.
 */
#include "torvel-core/spell/fuzzy_search.hpp"

#include <algorithm>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "torvel-core/lexing/char_string.hpp"

namespace torvel {

void fuzzy_results_collect(FuzzyHitMap& map, std::vector<std::pair<std::uint64_t, FuzzyHit>> hits) {
  for (const auto& [id, hit] : hits) {
    // try_emplace inserts only on a word's first sighting; a repeat keeps the stored ordinal and
    // lowers the distance if the new one is smaller, so the order of the spellings doesn't matter.
    auto [it, fresh] = map.try_emplace(id, hit.ordinal, hit.edit_distance);
    if (!fresh) it->second.second = std::min(it->second.second, hit.edit_distance);
  }
}

std::u32string lowercase_text(std::u32string_view chars) {
  // ASCII text with no A to Z is already lower-case, so ICU is skipped.
  if (std::all_of(chars.begin(), chars.end(), [](char32_t c) { return c < 0x80 && !(c >= U'A' && c <= U'Z'); }))
    return std::u32string(chars);
  icu::UnicodeString s = icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(chars.data()),
                                                       static_cast<int32_t>(chars.size()));
  s.toLower(icu::Locale::getRoot());
  // Full mappings can change the length ("İ" becomes two chars), so the output is sized from the
  // lowered string, not from the input.
  std::u32string out(static_cast<std::size_t>(s.countChar32()), U'\0');
  UErrorCode status = U_ZERO_ERROR;
  s.toUTF32(reinterpret_cast<UChar32*>(out.data()), static_cast<int32_t>(out.size()), status);
  return out;
}

namespace {
std::vector<std::pair<std::uint64_t, FuzzyHit>> search_one(const WordTrie& trie, std::u32string_view query,
                                                           std::uint8_t max_distance) {
  std::vector<std::pair<std::uint64_t, FuzzyHit>> hits;
  EditAutomaton automaton = edit_distance_automaton_for(max_distance, encode_utf8(query));
  trie.search(automaton, [&](std::uint32_t ordinal, std::uint8_t d) {
    // Each hit is keyed by the trie's stored value for the word, which lets the merge recognise
    // the same word found by both spellings.
    hits.emplace_back(trie.value(ordinal), FuzzyHit{ordinal, d});
  });
  return hits;
}
}  // namespace

std::vector<FuzzyHit> fuzzy_search(const WordTrie& trie, std::u32string_view query, std::uint8_t max_distance,
                                   std::size_t max_results) {
  FuzzyHitMap map;
  fuzzy_results_collect(map, search_one(trie, query, max_distance));
  std::u32string lower = lowercase_text(query);
  // The second walk runs only when lowering changed the query; for a lower-case query it would
  // find the same hits.
  if (lower != query) fuzzy_results_collect(map, search_one(trie, lower, max_distance));

  std::vector<FuzzyHit> out;
  out.reserve(map.size());
  for (const auto& [id, hit] : map)
    if (hit.second != 0) out.push_back(FuzzyHit{hit.first, hit.second});
  // Ordinals follow the words' code-point order, so they break ties.
  std::sort(out.begin(), out.end(), [](const FuzzyHit& a, const FuzzyHit& b) {
    return std::pair(a.edit_distance, a.ordinal) < std::pair(b.edit_distance, b.ordinal);
  });
  // Cutting after the sort keeps the best hits; max_results 0 returns nothing.
  if (out.size() > max_results) out.resize(max_results);
  return out;
}

}  // namespace torvel
