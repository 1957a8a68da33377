/*
 * Builds the irregular noun and verb tables from embedded JSON lists and answers lookups between
 * their columns. The JSON text must parse to an array. Each element that is an array of exactly N
 * strings becomes an entry, and every other element is skipped. Each table is built once, on first
 * load, and then shared. Every lookup goes through the load call and scans the table in order,
 * answering the first matching entry's other column.
 */
#include "torvel-core/spell/irregular_forms.hpp"

#include <array>
#include <cstddef>

#include "embedded/irregular_forms.hpp"
#include "torvel-core/json/value.hpp"
#include "torvel-core/lexing/chars.hpp"
#include "torvel-core/lexing/fatal.hpp"

namespace torvel {
namespace {

// The strings of an element that is an array of exactly N strings.
template <std::size_t N>
std::optional<std::array<std::string, N>> string_tuple(const json::Value& element) {
  const json::Array* items = element.as_array();
  // A wrong shape or length means the element is no entry; it is not an error.
  if (items == nullptr || items->size() != N) return std::nullopt;
  std::array<std::string, N> out;
  for (std::size_t i = 0; i < N; ++i) {
    const std::string* s = (*items)[i].as_string();
    // One non-string item, as in ["a", 1], rejects the whole element.
    if (s == nullptr) return std::nullopt;
    out[i] = *s;
  }
  return out;
}

template <std::size_t N, class Entry, class Make>
std::expected<std::vector<Entry>, std::string> entries_from_json(std::string_view text, Make make) {
  auto parsed = json::parse(text);
  // Parse errors pass through unchanged.
  if (!parsed) return std::unexpected(parsed.error());
  const json::Array* elements = parsed->as_array();
  // Only the top level must be an array; bad elements are skipped below.
  if (elements == nullptr) return std::unexpected("expected a sequence, found " + json::describe(*parsed));
  std::vector<Entry> out;
  for (const json::Value& element : *elements) {
    // Entries keep the file's order and duplicates stay, which matters because lookups take the
    // first match.
    if (auto strings = string_tuple<N>(element)) out.push_back(make(std::move(*strings)));
  }
  return out;
}

std::string_view embedded_list(std::string_view path) {
  // A list that isn't embedded reads as empty text; empty text fails to parse, so the load
  // functions then stop the program.
  return embedded::irregular_forms(path).value_or("");
}

// Column `column` of the first entry whose column `key` matches the word.
template <class Table, class Key, class Column>
std::optional<CharString> lookup(const Table& table, CharSlice word, Key key, Column column) {
  for (const auto& entry : table) {
    // The first match wins, so when two entries share a key the earlier one decides ("genii" gives
    // genie); the stored UTF-8 column is decoded into the answer.
    if (chars_match_str(word, entry.*key)) return CharString::from_utf8(entry.*column);
  }
  return std::nullopt;
}

std::optional<std::string> as_text(std::optional<CharString> found) {
  if (!found) return std::nullopt;
  return found->to_utf8();
}

}  // namespace

std::expected<IrregularNouns, std::string> irregular_nouns_from_json(std::string_view text) {
  return entries_from_json<2, IrregularNoun>(text, [](std::array<std::string, 2> s) {
    return IrregularNoun{std::move(s[0]), std::move(s[1])};
  });
}

std::expected<IrregularVerbs, std::string> irregular_verbs_from_json(std::string_view text) {
  return entries_from_json<3, IrregularVerb>(text, [](std::array<std::string, 3> s) {
    return IrregularVerb{std::move(s[0]), std::move(s[1]), std::move(s[2])};
  });
}

std::shared_ptr<const IrregularNouns> irregular_nouns_load() {
  // As a function-local static, the lambda runs once, on the first call, and later calls return
  // the same pointer; the language makes that first initialisation thread-safe.
  static const std::shared_ptr<const IrregularNouns> table = [] {
    auto built = irregular_nouns_from_json(embedded_list("data/irregular_nouns.json"));
    // fatal stops the program, so the table is only ever built from a parsed list.
    if (!built) fatal("Failed to parse irregular nouns JSON: " + built.error());
    return std::make_shared<const IrregularNouns>(std::move(*built));
  }();
  return table;
}

std::shared_ptr<const IrregularVerbs> irregular_verbs_load() {
  static const std::shared_ptr<const IrregularVerbs> table = [] {
    auto built = irregular_verbs_from_json(embedded_list("data/irregular_verbs.json"));
    if (!built) fatal("Failed to parse irregular verbs JSON: " + built.error());
    return std::make_shared<const IrregularVerbs>(std::move(*built));
  }();
  return table;
}

std::optional<CharString> plural_for_singular(CharSlice word) {
  return lookup(*irregular_nouns_load(), word, &IrregularNoun::singular, &IrregularNoun::plural);
}
std::optional<CharString> singular_for_plural(CharSlice word) {
  return lookup(*irregular_nouns_load(), word, &IrregularNoun::plural, &IrregularNoun::singular);
}
std::optional<CharString> lemma_for_preterite(CharSlice word) {
  return lookup(*irregular_verbs_load(), word, &IrregularVerb::preterite, &IrregularVerb::lemma);
}
std::optional<CharString> past_participle_for_preterite(CharSlice word) {
  // Keyed on the preterite, so the first entry with that preterite decides: "lay" gives lain.
  return lookup(*irregular_verbs_load(), word, &IrregularVerb::preterite,
                &IrregularVerb::past_participle);
}
std::optional<CharString> preterite_for_lemma(CharSlice word) {
  return lookup(*irregular_verbs_load(), word, &IrregularVerb::lemma, &IrregularVerb::preterite);
}
std::optional<CharString> past_participle_for_lemma(CharSlice word) {
  return lookup(*irregular_verbs_load(), word, &IrregularVerb::lemma,
                &IrregularVerb::past_participle);
}

std::optional<std::string> plural_for_singular(std::string_view word) {
  // The text overloads decode UTF-8, run the CharSlice lookup and encode its answer back; nothing
  // found stays nullopt.
  return as_text(plural_for_singular(CharSlice(decode_utf8(word))));
}
std::optional<std::string> singular_for_plural(std::string_view word) {
  return as_text(singular_for_plural(CharSlice(decode_utf8(word))));
}
std::optional<std::string> lemma_for_preterite(std::string_view word) {
  return as_text(lemma_for_preterite(CharSlice(decode_utf8(word))));
}
std::optional<std::string> past_participle_for_preterite(std::string_view word) {
  return as_text(past_participle_for_preterite(CharSlice(decode_utf8(word))));
}
std::optional<std::string> preterite_for_lemma(std::string_view word) {
  return as_text(preterite_for_lemma(CharSlice(decode_utf8(word))));
}
std::optional<std::string> past_participle_for_lemma(std::string_view word) {
  return as_text(past_participle_for_lemma(CharSlice(decode_utf8(word))));
}

}  // namespace torvel
