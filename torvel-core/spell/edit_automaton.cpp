/*
 * Computes the restricted Damerau-Levenshtein distance one row at a time. A caller fills a first
 * row with start, then calls step for each text char with the two rows before it; the third row is
 * needed for swaps. distance runs this over a whole text by rotating three buffers. Automata are
 * made by per-thread builders, one for each maximum distance, found by a linear search.
 */
#include "torvel-core/spell/edit_automaton.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "torvel-core/lexing/char_string.hpp"

namespace torvel {

namespace {
// Row cells saturate here, which keeps them in a byte for any query length.
constexpr std::uint8_t cap = 250;

// At the cap the value stays put instead of growing toward the byte's limit.
std::uint8_t sat_add1(std::uint8_t v) { return v >= cap ? cap : static_cast<std::uint8_t>(v + 1); }
}  // namespace

EditAutomaton::EditAutomaton(std::u32string query, std::uint8_t max_distance)
    : query_(std::move(query)), max_(std::min<std::uint8_t>(max_distance, cap - 1)) {}

void EditAutomaton::start(std::span<std::uint8_t> row) const {
  // Against empty text, a query prefix of length j costs j deletions.
  for (std::size_t j = 0; j < row.size(); ++j) row[j] = static_cast<std::uint8_t>(std::min<std::size_t>(j, cap));
}

bool EditAutomaton::step(std::span<const std::uint8_t> prev2, std::span<const std::uint8_t> prev, char32_t prev_c,
                         char32_t c, std::span<std::uint8_t> row) const {
  // The empty query prefix against the text so far costs one insertion per char read.
  row[0] = sat_add1(prev[0]);
  std::uint8_t best = row[0];
  for (std::size_t j = 1; j < row.size(); ++j) {
    char32_t q = query_[j - 1];
    // A deletion from the row above or an insertion from the cell to the left, each costing one.
    std::uint8_t v = std::min(sat_add1(prev[j]), sat_add1(row[j - 1]));
    std::uint8_t diag = q == c ? prev[j - 1] : sat_add1(prev[j - 1]);
    v = std::min(v, diag);
    // A swap: the last two text chars are query chars j-2 and j-1 in reverse. For query "ab" and
    // text "ba", reading 'a' after 'b' at j=2 gives prev2[0] + 1 = 1.
    if (!prev2.empty() && j > 1 && q == prev_c && query_[j - 2] == c) v = std::min(v, sat_add1(prev2[j - 2]));
    row[j] = v;
    best = std::min(best, v);
  }
  // A swap reaching the next row starts from a cell of this one plus one, so
  // a row wholly above the maximum has no continuation within it.
  return best <= max_;
}

std::uint8_t EditAutomaton::distance(std::u32string_view text) const {
  std::size_t w = width();
  // Three rows in one buffer; after each step the swaps leave the newest row in r1 and the one
  // before it in r2.
  std::vector<std::uint8_t> rows(3 * w);
  std::span<std::uint8_t> r2(rows.data(), w), r1(rows.data() + w, w), r0(rows.data() + 2 * w, w);
  start(r1);
  std::span<const std::uint8_t> none;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // step's early-out result is ignored here, so the whole text is always scored.
    step(i == 0 ? none : r2, r1, i == 0 ? 0 : text[i - 1], text[i], r0);
    std::swap(r2, r1);
    std::swap(r1, r0);
  }
  // For empty text no step runs, and the result is the query length, capped.
  return std::min<std::uint8_t>(r1.back(), static_cast<std::uint8_t>(max_ + 1));
}

EditAutomaton EditAutomatonBuilder::build(std::string_view query_utf8) const {
  return EditAutomaton(decode_utf8(query_utf8), max_);
}

namespace {
std::vector<EditAutomatonBuilder>& thread_builders() {
  // Each thread has its own list, so no locking is needed; it starts with a distance-3 builder.
  thread_local std::vector<EditAutomatonBuilder> builders{EditAutomatonBuilder(3)};
  return builders;
}
}  // namespace

EditAutomaton edit_distance_automaton_for(std::uint8_t max_distance, std::string_view query_utf8) {
  auto& builders = thread_builders();
  auto it = std::find_if(builders.begin(), builders.end(),
                         [&](const EditAutomatonBuilder& b) { return b.max_distance() == max_distance; });
  if (it == builders.end()) {
    builders.emplace_back(max_distance);
    // Taken again after emplace_back, because growing the vector may reallocate and invalidate the
    // old iterator.
    it = builders.end() - 1;
  }
  return it->build(query_utf8);
}

std::size_t edit_automaton_builder_count() { return thread_builders().size(); }

}  // namespace torvel
