// torvel spell WORD...: for each word, whether the dictionary knows it and
// its ordered suggestions, one JSON object a line.
#include <fmt/format.h>

#include <iostream>
#include <nlohmann/json.hpp>

#include "tools/torvel/command.hpp"
#include "torvel-core/lexing/chars.hpp"
#include "torvel-core/spell/fst_dictionary.hpp"
#include "torvel-core/spell/suggestion_score.hpp"

namespace torvel::tool {
namespace {

constexpr std::size_t shown = 10;

// Known as written, with plain punctuation, or in lower case: the forms the
// spelling check accepts.
bool knows(const FstDictionary& d, CharSlice word) {
  if (d.contains_exact(word)) return true;
  auto normal = normalize_word_chars(word);
  if (d.contains_exact(normal.view())) return true;
  return d.contains_exact(lowercase_chars(normal.view()).view());
}

// The nearest ring of candidates, as the spelling check looks for them.
std::vector<CharSlice> suggestions(const FstDictionary& d, CharSlice word) {
  for (std::uint8_t distance : {2, 3, 4}) {
    std::vector<CharSlice> ordered = order_suggestions(word, d.fuzzy_lookup(word, distance, 200));
    if (!ordered.empty()) return ordered;
  }
  return {};
}

int run_spell(std::span<const std::string> args) {
  if (args.empty()) {
    fmt::print(stderr, "torvel spell: give one or more words\n");
    return 2;
  }
  auto dictionary = shared_fst_dictionary();
  for (const std::string& text : args) {
    const std::u32string word = decode_utf8(text);
    nlohmann::ordered_json j;
    j["word"] = encode_utf8(word);
    j["known"] = knows(*dictionary, word);
    j["suggestions"] = nlohmann::ordered_json::array();
    std::vector<CharSlice> found = suggestions(*dictionary, word);
    for (std::size_t i = 0; i < found.size() && i < shown; ++i) j["suggestions"].push_back(encode_utf8(found[i]));
    std::cout << j.dump() << '\n';
  }
  return 0;
}

const Registration spell{
    {"spell", "spell WORD...", "whether each word is known, and its best suggestions, as JSON", run_spell}};

}  // namespace
}  // namespace torvel::tool
