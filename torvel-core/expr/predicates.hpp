// Small questions rules ask about a word's metadata and a token's kind.
// Plain functions, so that rules keep fixed lists of their addresses.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "torvel-core/lexing/token.hpp"
#include "torvel-core/spell/word_metadata.hpp"

namespace torvel {

using MetadataTest = bool (*)(const DictWordMetadata&);
using TokenKindTest = bool (*)(const TokenType&);

// A part test holds when the part is present; an attribute test when it is
// present with the attribute true; a negated test when it is present with
// the attribute false or absent.
bool is_noun(const DictWordMetadata& m);
bool is_proper_noun(const DictWordMetadata& m);
bool is_not_proper_noun(const DictWordMetadata& m);
bool is_plural_noun(const DictWordMetadata& m);
bool is_not_plural_noun(const DictWordMetadata& m);
bool is_mass_noun(const DictWordMetadata& m);
bool is_not_mass_noun(const DictWordMetadata& m);
bool is_possessive_noun(const DictWordMetadata& m);
bool is_not_possessive_noun(const DictWordMetadata& m);
bool is_pronoun(const DictWordMetadata& m);
bool is_personal_pronoun(const DictWordMetadata& m);
bool is_not_personal_pronoun(const DictWordMetadata& m);
bool is_singular_pronoun(const DictWordMetadata& m);
bool is_not_singular_pronoun(const DictWordMetadata& m);
bool is_plural_pronoun(const DictWordMetadata& m);
bool is_not_plural_pronoun(const DictWordMetadata& m);
bool is_possessive_pronoun(const DictWordMetadata& m);
bool is_not_possessive_pronoun(const DictWordMetadata& m);
bool is_reflexive_pronoun(const DictWordMetadata& m);
bool is_not_reflexive_pronoun(const DictWordMetadata& m);
bool is_subject_pronoun(const DictWordMetadata& m);
bool is_not_subject_pronoun(const DictWordMetadata& m);
bool is_object_pronoun(const DictWordMetadata& m);
bool is_not_object_pronoun(const DictWordMetadata& m);
bool is_determiner(const DictWordMetadata& m);
bool is_demonstrative_determiner(const DictWordMetadata& m);
bool is_not_demonstrative_determiner(const DictWordMetadata& m);
bool is_possessive_determiner(const DictWordMetadata& m);
bool is_not_possessive_determiner(const DictWordMetadata& m);
bool is_quantifier(const DictWordMetadata& m);
bool is_not_quantifier(const DictWordMetadata& m);
bool is_verb(const DictWordMetadata& m);
bool is_linking_verb(const DictWordMetadata& m);
bool is_not_linking_verb(const DictWordMetadata& m);
bool is_auxiliary_verb(const DictWordMetadata& m);
bool is_not_auxiliary_verb(const DictWordMetadata& m);
bool is_conjunction(const DictWordMetadata& m);
bool is_adjective(const DictWordMetadata& m);
bool is_adverb(const DictWordMetadata& m);
bool is_manner_adverb(const DictWordMetadata& m);
bool is_not_manner_adverb(const DictWordMetadata& m);
bool is_frequency_adverb(const DictWordMetadata& m);
bool is_not_frequency_adverb(const DictWordMetadata& m);
bool is_degree_adverb(const DictWordMetadata& m);
bool is_not_degree_adverb(const DictWordMetadata& m);

// The 45 tests above in their order; a rule compares two words by how many
// of them answer differently.
extern const std::array<MetadataTest, 45> metadata_tests;
// How many of metadata_tests give different answers for the two records.
std::size_t metadata_test_differences(const DictWordMetadata& a, const DictWordMetadata& b);

// Word tests hold only for a word with metadata.
bool is_noun(const TokenType& kind);
bool is_proper_noun(const TokenType& kind);
bool is_pronoun(const TokenType& kind);
bool is_verb(const TokenType& kind);
bool is_auxiliary_verb(const TokenType& kind);
// A verb with no form flags, or with LEMMA among them.
bool is_verb_lemma(const TokenType& kind);
bool is_verb_progressive_form(const TokenType& kind);
bool is_verb_preterite_form(const TokenType& kind);
bool is_verb_past_participle_form(const TokenType& kind);
bool is_verb_third_person_singular_form(const TokenType& kind);
bool is_adjective(const TokenType& kind);
bool is_adverb(const TokenType& kind);
bool is_degree_adverb(const TokenType& kind);
bool is_determiner(const TokenType& kind);
bool is_quantifier(const TokenType& kind);
bool is_conjunction(const TokenType& kind);
bool is_preposition(const TokenType& kind);
bool is_word_without_metadata(const TokenType& kind);
// Words, decades, numbers, e-mail addresses and host names (not URLs).
bool is_word_like(const TokenType& kind);
// A paragraph break, ".", "!" or "?".
bool is_sentence_terminator(const TokenType& kind);
bool is_comma(const TokenType& kind);
bool is_quote(const TokenType& kind);
bool is_apostrophe(const TokenType& kind);
bool is_open_single_quote(const TokenType& kind);
bool is_prime(const TokenType& kind);

// The first text of the list equal to the characters with their A-Z lowered.
std::optional<std::string_view> str_list_find_chars(std::span<const std::string_view> list, CharSlice chars);
// The tokens' texts joined, Unlintable tokens left out.
std::string token_text_pieces(std::span<const Token> tokens, CharSlice source);

}  // namespace torvel
