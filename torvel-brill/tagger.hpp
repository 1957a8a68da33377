// Part-of-speech tagging of one sentence: base tags from the frequency table,
// then every patch of the model in order.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "torvel-brill/tagger_model.hpp"

namespace torvel {

using Tag = std::optional<UPOS>;

// The Unicode lower-case form of `text` (full mappings, final sigma).
std::string lower_case(std::string_view text);

// The base tag of a token text, or none when the table does not know it.
Tag freq_dict_lookup(const FreqDict& dict, std::string_view text);

// Whether `criteria` holds at `pos` with the tags as they stand now.
// `noun_phrase_flags` is empty (not known yet) or as long as `texts`.
bool patch_criteria_holds(const PatchCriteria& criteria, std::span<const std::string> texts,
                          std::span<const Tag> tags, const std::vector<bool>& noun_phrase_flags,
                          std::size_t pos);

// Applies one patch over the whole sentence, left to right; a change is seen
// at later positions at once.
void apply_patch(const Patch& patch, std::span<const std::string> texts, std::span<Tag> tags,
                 const std::vector<bool>& noun_phrase_flags);

std::vector<Tag> tag_words(const TaggerModel& model, std::span<const std::string> texts,
                           const std::vector<bool>& noun_phrase_flags);

}  // namespace torvel
