// The word list of the curated dictionary: an item-count line, then one
// entry a line, "word/flags", with "#" comments. See data/words.dict.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "torvel-core/lexing/char_string.hpp"
#include "torvel-core/spell/rune/matcher.hpp"

namespace torvel {

struct WordListEntry {
  CharString word;       // exactly as written
  std::u32string flags;  // one flag a char, in order, possibly repeated
  bool operator==(const WordListEntry&) const = default;
};

// The error of a dictionary build, with its text for the fatal message.
struct RuneError {
  struct MalformedItemCount {};
  struct AffixFlag {};
  struct BooleanOption {};
  struct IntegerOption {};
  struct EndOfLine {};
  struct MalformedJson {
    std::string message;
    std::size_t line = 0, column = 0;
  };
  std::variant<MalformedItemCount, AffixFlag, BooleanOption, IntegerOption, EndOfLine, MalformedJson, MatcherError>
      kind;

  std::string text() const;
};

// Reads every entry, in file order. Fails only on an empty text or a bad
// count line (digits with at most one leading "+", within 64 bits).
std::expected<std::vector<WordListEntry>, RuneError> read_word_list(std::string_view text);

}  // namespace torvel
