// The built-in irregular noun plurals and verb forms: forms no suffix rule
// produces. Each table is built once per process from its embedded list.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "torvel-core/lexing/char_string.hpp"

namespace torvel {

struct IrregularNoun {
  std::string singular, plural;
  friend bool operator==(const IrregularNoun&, const IrregularNoun&) = default;
};
struct IrregularVerb {
  std::string lemma, preterite, past_participle;
  friend bool operator==(const IrregularVerb&, const IrregularVerb&) = default;
};
using IrregularNouns = std::vector<IrregularNoun>;
using IrregularVerbs = std::vector<IrregularVerb>;

// A JSON array whose entries are arrays of two (nouns) or three (verbs)
// strings; every other element, such as the "// ..." comment strings, is
// skipped. The error is the JSON reader's, for a text that is no array.
std::expected<IrregularNouns, std::string> irregular_nouns_from_json(std::string_view text);
std::expected<IrregularVerbs, std::string> irregular_verbs_from_json(std::string_view text);

// The shared tables, built from the embedded lists on first use; a broken
// list stops the program.
std::shared_ptr<const IrregularNouns> irregular_nouns_load();
std::shared_ptr<const IrregularVerbs> irregular_verbs_load();

// Lookups scan the shared table in order and answer the first match's
// stored (lower-case) form. A word matches a stored form when they are equal
// after lowering only A to Z in the word: "Geese" finds goose.
std::optional<CharString> plural_for_singular(CharSlice word);
std::optional<CharString> singular_for_plural(CharSlice word);
std::optional<CharString> lemma_for_preterite(CharSlice word);
std::optional<CharString> past_participle_for_preterite(CharSlice word);
std::optional<CharString> preterite_for_lemma(CharSlice word);
std::optional<CharString> past_participle_for_lemma(CharSlice word);

std::optional<std::string> plural_for_singular(std::string_view word);
std::optional<std::string> singular_for_plural(std::string_view word);
std::optional<std::string> lemma_for_preterite(std::string_view word);
std::optional<std::string> past_participle_for_preterite(std::string_view word);
std::optional<std::string> preterite_for_lemma(std::string_view word);
std::optional<std::string> past_participle_for_lemma(std::string_view word);

}  // namespace torvel
