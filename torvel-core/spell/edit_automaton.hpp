// Edit-distance automata for fuzzy lookup. The distance is the restricted
// Damerau-Levenshtein one (optimal string alignment): inserting, deleting or
// substituting a char, or swapping two adjacent chars, is one edit each, and
// no substring is edited twice. Chars are Unicode scalar values.
//
// A state is one row of the alignment table: the cost of turning each
// prefix of the query into the text read so far. Rows are stepped one
// char at a time, so a trie walk shares the rows of common prefixes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace torvel {

class EditAutomaton {
 public:
  EditAutomaton(std::u32string query, std::uint8_t max_distance);

  // Row width: one more than the query's length.
  std::size_t width() const { return query_.size() + 1; }
  std::uint8_t max_distance() const { return max_; }

  void start(std::span<std::uint8_t> row) const;
  // Reads `c` after `prev_c`: `row` from the row before it (`prev`) and the
  // one before that (`prev2`, empty at the first char). Gives false when no
  // continuation can end within the maximum distance.
  bool step(std::span<const std::uint8_t> prev2, std::span<const std::uint8_t> prev, char32_t prev_c, char32_t c,
            std::span<std::uint8_t> row) const;
  // The distance of the text read so far, when it is within the maximum.
  bool accepts(std::span<const std::uint8_t> row) const { return row.back() <= max_; }

  // The whole-text distance, capped at max_distance + 1.
  std::uint8_t distance(std::u32string_view text) const;

 private:
  std::u32string query_;
  std::uint8_t max_;
};

// Makes automata for one maximum distance.
class EditAutomatonBuilder {
 public:
  explicit EditAutomatonBuilder(std::uint8_t max_distance) : max_(max_distance) {}
  std::uint8_t max_distance() const { return max_; }
  EditAutomaton build(std::string_view query_utf8) const;

 private:
  std::uint8_t max_;
};

// The automaton for `query` from this thread's builder for `max_distance`.
// A thread's first call makes its distance-3 builder; other distances get
// a builder of their own the first time they are asked for.
EditAutomaton edit_distance_automaton_for(std::uint8_t max_distance, std::string_view query_utf8);

// How many builders this thread holds (for tests of the cache).
std::size_t edit_automaton_builder_count();

}  // namespace torvel
