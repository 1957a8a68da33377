/*
 * Helpers for building rules: a verb-lemma filter over dictionary lookups, a builder that boxes a
 * pattern into a ReplacementPattern, a UTF-8 to UTF-32 conversion for two texts, and lookups for
 * let statements and scope names.
 */
#include "torvel-core/expr/rule_helpers.hpp"

namespace torvel {

// Applies the same lemma rule as is_verb_lemma: no form flags, an empty flag set, or LEMMA.
// Unknown words and non-verbs are left out of the list.
void push_if_verb_lemma(const Dictionary& dictionary, CharSlice word, std::vector<CharString>& list) {
  const MetadataRef metadata = dictionary.get_metadata(word);
  if (!metadata || !metadata->verb) return;
  const auto& form = metadata->verb->verb_form;
  if (!form || form->empty() || form->has(verb_form::LEMMA)) list.emplace_back(word);
}

void push_replacement_pattern(std::vector<ReplacementPattern>& list, ExprSequence pattern, CharString replacement,
                              std::string_view message) {
  // The pattern moves onto the heap, so each entry owns its own ExprSequence.
  list.push_back({std::move(replacement), message, std::make_unique<ExprSequence>(std::move(pattern))});
}

std::pair<std::u32string, std::u32string> two_texts_to_chars(std::string_view first, std::string_view second,
                                                            bool bare) {
  const auto chars = [bare](std::string_view text) {
    std::u32string out = decode_utf8(text);
    // When bare is false, " being" is appended, so "tired" and "weary" become "tired being" and
    // "weary being".
    if (!bare) out += U" being";
    return out;
  };
  return {chars(first), chars(second)};
}

LetStatement let_statement_new(std::string name, LetValue value) {
  name.shrink_to_fit();
  return {std::move(name), std::move(value)};
}

// Searching from the back makes the last statement with a given name win over earlier ones.
const LetValue* find_let(std::span<const LetStatement> statements, std::string_view name) {
  for (auto it = statements.rbegin(); it != statements.rend(); ++it) {
    if (it->name == name) return &it->value;
  }
  return nullptr;
}

// Names match exactly and case-sensitively; any other name, including "chunk", gives nullopt.
std::optional<Scope> scope_from_name(std::string_view name) {
  if (name == "Chunk") return Scope::Chunk;
  if (name == "Sentence") return Scope::Sentence;
  return std::nullopt;
}

}  // namespace torvel
