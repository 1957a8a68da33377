// The tagger's model: a most-frequent-tag table and an ordered list of
// transformation patches over a word's neighbourhood.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "torvel-core/spell/word_metadata.hpp"

namespace torvel {

struct FreqDict {
  // Lower-case text to the tag it carries most often.
  std::unordered_map<std::string, UPOS> mapping;
};

struct PatchCriteria;

// The token at the offset carries the tag.
struct WordIsTaggedWith {
  std::int64_t relative = 0;
  UPOS is_tagged = UPOS::ADJ;
};

// Some token between the current position and the offset carries the tag.
struct AnyWordIsTaggedWith {
  std::int64_t max_relative = 0;
  UPOS is_tagged = UPOS::ADJ;
};

// The previous token carries the first tag and the next token the second.
struct SandwichTaggedWith {
  UPOS prev_word_tagged = UPOS::ADJ;
  UPOS post_word_tagged = UPOS::ADJ;
};

// The text at the offset and `word` agree, ignoring ASCII case, over the
// shorter of the two.
struct WordIs {
  std::int64_t relative = 0;
  std::string word;
};

// The noun-phrase flag at the offset equals `is_np`.
struct NounPhraseAt {
  bool is_np = false;
  std::int64_t relative = 0;
};

// Both halves hold; `a` is evaluated first. The halves are shared and
// immutable, so copying a criterion is cheap.
struct Combined {
  std::shared_ptr<const PatchCriteria> a;
  std::shared_ptr<const PatchCriteria> b;
};

struct PatchCriteria {
  std::variant<WordIsTaggedWith, AnyWordIsTaggedWith, SandwichTaggedWith, WordIs, NounPhraseAt, Combined> kind;
};

Combined combine(PatchCriteria a, PatchCriteria b);

struct Patch {
  UPOS from = UPOS::ADJ;
  UPOS to = UPOS::ADJ;
  PatchCriteria criteria;
};

struct TaggerModel {
  FreqDict base;
  std::vector<Patch> patches;  // in order of application
};

// Reads a model from its JSON form; the error names what is wrong.
std::expected<TaggerModel, std::string> tagger_model_read(std::string_view json);

// The built-in model, read once per process on first use and shared. A model
// that does not read is broken built-in data and stops the process.
std::shared_ptr<const TaggerModel> tagger_model_load();

}  // namespace torvel
