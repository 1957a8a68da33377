/*
 * Builds a word map from a word list and an attribute file, and keeps one process-wide copy built
 * from the embedded texts. `attribute_list_parse` reads the list, then the attribute file, then
 * compiles the conditions, returning the first error it meets, and expands entries in list order.
 * `curated_dictionary` builds once through `curated_dictionary_load`, which ends the process on
 * any error.
 */
#include "torvel-core/spell/mutable_dictionary.hpp"

#include "embedded/dictionary_data.hpp"
#include "torvel-core/lexing/fatal.hpp"
#include "torvel-core/spell/rune/attribute_list.hpp"

namespace torvel {

std::expected<MutableDictionary, RuneError> attribute_list_parse(std::string_view word_list,
                                                                 std::string_view attribute_file) {
  auto entries = read_word_list(word_list);
  // Errors are checked in this order, so a bad word list is reported even when the attribute file
  // is also broken.
  if (!entries) return std::unexpected(std::move(entries).error());
  auto readable = read_attribute_file(attribute_file);
  if (!readable) return std::unexpected(std::move(readable).error());
  auto attributes = AttributeList::from_human_readable(std::move(*readable));
  if (!attributes) return std::unexpected(RuneError{attributes.error()});

  MutableDictionary dictionary;
  // An entry of the curated list expands to about two and a half forms.
  dictionary.words.reserve(entries->size() * 5 / 2);
  for (WordListEntry& entry : *entries) attribute_list_expand(*attributes, std::move(entry), dictionary.words);
  return dictionary;
}

void curated_dictionary_load_failed(const RuneError& error) {
  fatal("Failed to load curated dictionary: " + error.text());
}

std::shared_ptr<const MutableDictionary> curated_dictionary_load() {
  // A missing embedded file becomes empty text, so the parse below reports it as a normal error.
  auto built = attribute_list_parse(embedded::dictionary_data("data/words.dict").value_or(""),
                                    embedded::dictionary_data("data/affixes.json").value_or(""));
  if (!built) curated_dictionary_load_failed(built.error());
  // `curated_dictionary_load_failed` does not return, so `*built` is reached only on success.
  return std::make_shared<const MutableDictionary>(std::move(*built));
}

std::shared_ptr<const MutableDictionary> curated_dictionary() {
  // A function-local static is initialised once, on the first call, and C++ makes that
  // thread-safe, so every caller shares this one pointer.
  static const std::shared_ptr<const MutableDictionary> dictionary = curated_dictionary_load();
  return dictionary;
}

}  // namespace torvel
