// The curated dictionary: every form that the embedded word list and
// attribute file give, built once per process.
#pragma once

#include <expected>
#include <memory>
#include <string_view>

#include "torvel-core/spell/rune/word_list.hpp"
#include "torvel-core/spell/word_map.hpp"

namespace torvel {

struct MutableDictionary {
  WordMap words;
};

// The whole build: the word list is read first, then the attribute file,
// then every entry is expanded in file order.
std::expected<MutableDictionary, RuneError> attribute_list_parse(std::string_view word_list,
                                                                 std::string_view attribute_file);

// Built from the embedded texts on the first call; broken built-in data is
// a fatal internal error.
std::shared_ptr<const MutableDictionary> curated_dictionary();
std::shared_ptr<const MutableDictionary> curated_dictionary_load();

// Ends the process: "Failed to load curated dictionary: " and the error.
[[noreturn]] void curated_dictionary_load_failed(const RuneError& error);

}  // namespace torvel
