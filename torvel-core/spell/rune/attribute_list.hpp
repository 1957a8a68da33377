// The attribute file (what each word-list flag means) and the affix
// expansion that turns one word-list entry into dictionary entries.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "torvel-core/spell/rune/matcher.hpp"
#include "torvel-core/spell/rune/word_list.hpp"
#include "torvel-core/spell/word_map.hpp"

namespace torvel {

struct MetadataExpansion {
  DictWordMetadata metadata;
  // The target applies only when the base word's metadata holds this.
  std::optional<DictWordMetadata> if_base;
};

struct Property {
  bool propagate = false;  // carried on to words derived from the entry
  DictWordMetadata metadata;
};

// The attribute file as written: conditions still text.
struct HumanReadableAffixReplacement {
  std::string remove, add, condition;
};
// One affix rule; `Replacement` is the written or the compiled form.
template <class Replacement>
struct BasicExpansion {
  AffixKind kind = AffixKind::Suffix;
  bool cross_product = false;  // derived words are expanded again
  std::vector<Replacement> replacements;
  std::vector<MetadataExpansion> target;
  DictWordMetadata base_metadata;
};
using HumanReadableExpansion = BasicExpansion<HumanReadableAffixReplacement>;
struct HumanReadableAttributeList {
  std::unordered_map<char32_t, HumanReadableExpansion> affixes;
  std::unordered_map<char32_t, Property> properties;
};

// Reads the JSON text; the error is the whole MalformedJson fault.
std::expected<HumanReadableAttributeList, RuneError> read_attribute_file(std::string_view text);

struct AffixReplacement {
  std::u32string remove, add;
  Matcher condition;
};
using Expansion = BasicExpansion<AffixReplacement>;

struct AttributeList {
  std::unordered_map<char32_t, Expansion> affixes;
  std::unordered_map<char32_t, Property> properties;

  static std::expected<AttributeList, MatcherError> from_human_readable(HumanReadableAttributeList list);
};

// Stores the entry's word with the metadata of its properties and affix
// rules, and every word its affix rules derive, each derived word linked
// back to the word it came from. Words already stored keep their values
// and gain what they lacked.
void attribute_list_expand(const AttributeList& attributes, WordListEntry entry, WordMap& words);

}  // namespace torvel
