// Which indefinite article goes before a word, from its spelling alone.
#pragma once

#include <cstdint>

#include "torvel-core/lexing/char_string.hpp"
#include "torvel-core/spell/word_metadata.hpp"

namespace torvel {

enum class IndefiniteArticle : std::uint8_t {
  An = 0,
  A = 1,
  Either = 2,   // read both ways, such as "URL"
  None = 255,   // the empty word
};

// The dialect is one dialect bit; it matters only for "herb..." words, which
// take "an" in American and Canadian English.
IndefiniteArticle indefinite_article_for(CharSlice word, DialectFlags dialect);

}  // namespace torvel
