// The literal-word tests of patterns: one word with a case mode, a word
// or any form derived from it, a set of words, and a set of tags.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "torvel-core/lexing/char_string.hpp"
#include "torvel-core/lexing/token.hpp"
#include "torvel-core/spell/word_id.hpp"
#include "torvel-core/spell/word_metadata.hpp"

namespace torvel {

enum class WordCaseMode : std::uint8_t { AnyCase = 0, ExactCase = 1, UniformCase = 2 };

struct WordMatcher {
  CharString word;
  WordCaseMode mode = WordCaseMode::AnyCase;

  static WordMatcher of(std::string_view text, WordCaseMode mode = WordCaseMode::AnyCase) {
    return {CharString::from_utf8(text), mode};
  }
};

// Equal length and equal characters once ASCII A-Z is folded on both sides.
bool ascii_fold_equal(CharSlice a, CharSlice b);

// The source characters from start to end. An empty range gives nothing
// wherever it lies; a range outside the source stops the program.
CharSlice span_content_chars(std::uint64_t start, std::uint64_t end, CharSlice source);

bool word_matches(const WordMatcher& matcher, const Token& token, CharSlice source);

// A word or any word whose metadata lists it among the words it derives from.
struct WordOrDerived {
  CanonicalWordId target;
  static WordOrDerived of(std::string_view text);
};

bool word_or_derived_matches(const WordOrDerived& target, const Token& token, CharSlice source);

// A set of words in the order of first addition; an addition equal to a
// held word up to ASCII case changes nothing.
class WordGroup {
 public:
  WordGroup() = default;
  WordGroup(std::initializer_list<std::string_view> words) {
    for (std::string_view w : words) add(w);
  }
  void add(std::string_view text) { add_chars(CharString::from_utf8(text)); }
  void add_chars(CharString word);
  bool contains(std::string_view text) const { return contains_chars(decode_utf8(text)); }
  bool contains_chars(CharSlice word) const;
  std::size_t size() const { return words_.size(); }
  bool empty() const { return words_.empty(); }
  const std::vector<CharString>& words() const { return words_; }

 private:
  std::vector<CharString> words_;
};

WordGroup word_set_from_words(std::span<const std::string_view> texts);
inline WordGroup word_set_from_words(std::initializer_list<std::string_view> texts) {
  return word_set_from_words(std::span<const std::string_view>(texts.begin(), texts.size()));
}

// A word token, with or without metadata, spelling one of the words.
bool word_set_matches(const WordGroup& group, const Token& token, CharSlice source);

// A small set of part-of-speech tags.
class UposSet {
 public:
  UposSet() = default;
  UposSet(std::initializer_list<UPOS> tags) : tags_(tags) {}
  bool contains(UPOS tag) const;
  // A word with metadata whose tag is set and in the set.
  bool matches(const Token& token) const;

 private:
  std::vector<UPOS> tags_;
};

// How a rule-language rule writes its replacement.
enum class ReplacementStrategy : std::uint8_t { MatchCase, Exact };
std::optional<ReplacementStrategy> strategy_from_name(std::string_view name);

}  // namespace torvel
