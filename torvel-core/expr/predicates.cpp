/*
 * Implements yes/no tests over dictionary metadata and token kinds. The metadata tests read one
 * part of speech and, for attribute tests, one flag; the token-kind overloads pull a Word's
 * metadata and reuse them. metadata_tests fixes the 45 metadata tests in an order, so
 * metadata_test_differences can count how many of them disagree between two records. Separate
 * helpers check punctuation kinds, find a text in a string list, and join token texts.
 */
#include "torvel-core/expr/predicates.hpp"

#include "torvel-core/lexing/chars.hpp"

namespace torvel {

bool is_noun(const DictWordMetadata& m) { return m.noun.has_value(); }
// Comparing with == true and != true makes an unset attribute count as not true, as the tests
// check with a noun whose plural flag is unknown. A negated test still needs the part itself to be
// present.
bool is_proper_noun(const DictWordMetadata& m) { return m.noun && m.noun->is_proper == true; }
bool is_not_proper_noun(const DictWordMetadata& m) { return m.noun && m.noun->is_proper != true; }
bool is_plural_noun(const DictWordMetadata& m) { return m.noun && m.noun->is_plural == true; }
bool is_not_plural_noun(const DictWordMetadata& m) { return m.noun && m.noun->is_plural != true; }
bool is_mass_noun(const DictWordMetadata& m) { return m.noun && m.noun->is_mass == true; }
bool is_not_mass_noun(const DictWordMetadata& m) { return m.noun && m.noun->is_mass != true; }
bool is_possessive_noun(const DictWordMetadata& m) { return m.noun && m.noun->is_possessive == true; }
bool is_not_possessive_noun(const DictWordMetadata& m) { return m.noun && m.noun->is_possessive != true; }
bool is_pronoun(const DictWordMetadata& m) { return m.pronoun.has_value(); }
bool is_personal_pronoun(const DictWordMetadata& m) { return m.pronoun && m.pronoun->is_personal == true; }
bool is_not_personal_pronoun(const DictWordMetadata& m) { return m.pronoun && m.pronoun->is_personal != true; }
bool is_singular_pronoun(const DictWordMetadata& m) { return m.pronoun && m.pronoun->is_singular == true; }
bool is_not_singular_pronoun(const DictWordMetadata& m) { return m.pronoun && m.pronoun->is_singular != true; }
bool is_plural_pronoun(const DictWordMetadata& m) { return m.pronoun && m.pronoun->is_plural == true; }
bool is_not_plural_pronoun(const DictWordMetadata& m) { return m.pronoun && m.pronoun->is_plural != true; }
bool is_possessive_pronoun(const DictWordMetadata& m) { return m.pronoun && m.pronoun->is_possessive == true; }
bool is_not_possessive_pronoun(const DictWordMetadata& m) { return m.pronoun && m.pronoun->is_possessive != true; }
bool is_reflexive_pronoun(const DictWordMetadata& m) { return m.pronoun && m.pronoun->is_reflexive == true; }
bool is_not_reflexive_pronoun(const DictWordMetadata& m) { return m.pronoun && m.pronoun->is_reflexive != true; }
bool is_subject_pronoun(const DictWordMetadata& m) { return m.pronoun && m.pronoun->is_subject == true; }
bool is_not_subject_pronoun(const DictWordMetadata& m) { return m.pronoun && m.pronoun->is_subject != true; }
bool is_object_pronoun(const DictWordMetadata& m) { return m.pronoun && m.pronoun->is_object == true; }
bool is_not_object_pronoun(const DictWordMetadata& m) { return m.pronoun && m.pronoun->is_object != true; }
// Quantifier tests read the determiner part, so a quantifier is always also a determiner here.
bool is_determiner(const DictWordMetadata& m) { return m.determiner.has_value(); }
bool is_demonstrative_determiner(const DictWordMetadata& m) { return m.determiner && m.determiner->is_demonstrative == true; }
bool is_not_demonstrative_determiner(const DictWordMetadata& m) { return m.determiner && m.determiner->is_demonstrative != true; }
bool is_possessive_determiner(const DictWordMetadata& m) { return m.determiner && m.determiner->is_possessive == true; }
bool is_not_possessive_determiner(const DictWordMetadata& m) { return m.determiner && m.determiner->is_possessive != true; }
bool is_quantifier(const DictWordMetadata& m) { return m.determiner && m.determiner->is_quantifier == true; }
bool is_not_quantifier(const DictWordMetadata& m) { return m.determiner && m.determiner->is_quantifier != true; }
bool is_verb(const DictWordMetadata& m) { return m.verb.has_value(); }
bool is_linking_verb(const DictWordMetadata& m) { return m.verb && m.verb->is_linking == true; }
bool is_not_linking_verb(const DictWordMetadata& m) { return m.verb && m.verb->is_linking != true; }
bool is_auxiliary_verb(const DictWordMetadata& m) { return m.verb && m.verb->is_auxiliary == true; }
bool is_not_auxiliary_verb(const DictWordMetadata& m) { return m.verb && m.verb->is_auxiliary != true; }
bool is_conjunction(const DictWordMetadata& m) { return m.conjunction.has_value(); }
bool is_adjective(const DictWordMetadata& m) { return m.adjective.has_value(); }
bool is_adverb(const DictWordMetadata& m) { return m.adverb.has_value(); }
bool is_manner_adverb(const DictWordMetadata& m) { return m.adverb && m.adverb->is_manner == true; }
bool is_not_manner_adverb(const DictWordMetadata& m) { return m.adverb && m.adverb->is_manner != true; }
bool is_frequency_adverb(const DictWordMetadata& m) { return m.adverb && m.adverb->is_frequency == true; }
bool is_not_frequency_adverb(const DictWordMetadata& m) { return m.adverb && m.adverb->is_frequency != true; }
bool is_degree_adverb(const DictWordMetadata& m) { return m.adverb && m.adverb->is_degree == true; }
bool is_not_degree_adverb(const DictWordMetadata& m) { return m.adverb && m.adverb->is_degree != true; }

// Order matters only to readers of the array; the count of differences does not depend on it. Each
// entry resolves to the metadata overload because the element type is MetadataTest.
const std::array<MetadataTest, 45> metadata_tests = {
    is_noun,
    is_proper_noun,
    is_not_proper_noun,
    is_plural_noun,
    is_not_plural_noun,
    is_mass_noun,
    is_not_mass_noun,
    is_possessive_noun,
    is_not_possessive_noun,
    is_pronoun,
    is_personal_pronoun,
    is_not_personal_pronoun,
    is_singular_pronoun,
    is_not_singular_pronoun,
    is_plural_pronoun,
    is_not_plural_pronoun,
    is_possessive_pronoun,
    is_not_possessive_pronoun,
    is_reflexive_pronoun,
    is_not_reflexive_pronoun,
    is_subject_pronoun,
    is_not_subject_pronoun,
    is_object_pronoun,
    is_not_object_pronoun,
    is_determiner,
    is_demonstrative_determiner,
    is_not_demonstrative_determiner,
    is_possessive_determiner,
    is_not_possessive_determiner,
    is_quantifier,
    is_not_quantifier,
    is_verb,
    is_linking_verb,
    is_not_linking_verb,
    is_auxiliary_verb,
    is_not_auxiliary_verb,
    is_conjunction,
    is_adjective,
    is_adverb,
    is_manner_adverb,
    is_not_manner_adverb,
    is_frequency_adverb,
    is_not_frequency_adverb,
    is_degree_adverb,
    is_not_degree_adverb,
};

// Each disagreement adds one. Example: noun() against empty metadata differs in is_noun and the
// four negated noun tests, giving 5. A plural noun against noun() differs in is_plural_noun and
// is_not_plural_noun, giving 2.
std::size_t metadata_test_differences(const DictWordMetadata& a, const DictWordMetadata& b) {
  std::size_t n = 0;
  for (MetadataTest test : metadata_tests) n += test(a) != test(b);
  return n;
}

namespace {

// Returns null for a token that is not a Word or a Word without metadata. The pointer points into
// kind, so it is valid only while kind lives.
const DictWordMetadata* word_metadata(const TokenType& kind) {
  const Word* word = std::get_if<Word>(&kind);
  return word != nullptr && word->metadata ? &*word->metadata : nullptr;
}

bool word_holds(const TokenType& kind, MetadataTest test) {
  const DictWordMetadata* m = word_metadata(kind);
  return m != nullptr && test(*m);
}

// Needs the verb part and its form flags to be present; a verb with no form flags never passes a
// form test.
bool verb_form_has(const TokenType& kind, std::uint32_t flag) {
  const DictWordMetadata* m = word_metadata(kind);
  return m != nullptr && m->verb && m->verb->verb_form && m->verb->verb_form->has(flag);
}

bool punctuation_is(const TokenType& kind, PunctuationKind k) {
  const Punctuation* p = std::get_if<Punctuation>(&kind);
  return p != nullptr && p->kind == k;
}

}  // namespace

// Passing is_noun resolves to the DictWordMetadata overload because word_holds takes a
// MetadataTest.
bool is_noun(const TokenType& kind) { return word_holds(kind, is_noun); }
bool is_proper_noun(const TokenType& kind) { return word_holds(kind, is_proper_noun); }
bool is_pronoun(const TokenType& kind) { return word_holds(kind, is_pronoun); }
bool is_verb(const TokenType& kind) { return word_holds(kind, is_verb); }
bool is_auxiliary_verb(const TokenType& kind) { return word_holds(kind, is_auxiliary_verb); }
// The tests show "goes", which has empty form flags, counting as a lemma, while "went", which has
// only PRETERITE, does not. Unlike the form tests, a missing flag set counts as a lemma here.
bool is_verb_lemma(const TokenType& kind) {
  const DictWordMetadata* m = word_metadata(kind);
  if (m == nullptr || !m->verb) return false;
  const auto& form = m->verb->verb_form;
  return !form || form->empty() || form->has(verb_form::LEMMA);
}
bool is_verb_progressive_form(const TokenType& kind) { return verb_form_has(kind, verb_form::PROGRESSIVE); }
bool is_verb_preterite_form(const TokenType& kind) { return verb_form_has(kind, verb_form::PRETERITE); }
bool is_verb_past_participle_form(const TokenType& kind) {
  return verb_form_has(kind, verb_form::PAST_PARTICIPLE);
}
bool is_verb_third_person_singular_form(const TokenType& kind) {
  return verb_form_has(kind, verb_form::THIRD_PERSON_SINGULAR);
}
bool is_adjective(const TokenType& kind) { return word_holds(kind, is_adjective); }
bool is_adverb(const TokenType& kind) { return word_holds(kind, is_adverb); }
bool is_degree_adverb(const TokenType& kind) { return word_holds(kind, is_degree_adverb); }
bool is_determiner(const TokenType& kind) { return word_holds(kind, is_determiner); }
bool is_quantifier(const TokenType& kind) { return word_holds(kind, is_quantifier); }
bool is_conjunction(const TokenType& kind) { return word_holds(kind, is_conjunction); }
bool is_preposition(const TokenType& kind) {
  const DictWordMetadata* m = word_metadata(kind);
  // A metadata record with a preposition part passes; the check reads only whether the part is
  // present.
  return m != nullptr && m->preposition;
}
bool is_word_without_metadata(const TokenType& kind) {
  const Word* word = std::get_if<Word>(&kind);
  // Holds only for a Word whose metadata is absent; every non-word kind fails.
  return word != nullptr && !word->metadata;
}
// Per the tests, a URL is not word-like, while "example.com" (a host name) and "1990s" (a decade)
// are.
bool is_word_like(const TokenType& kind) {
  return std::holds_alternative<Word>(kind) || std::holds_alternative<Decade>(kind) ||
         std::holds_alternative<Number>(kind) || std::holds_alternative<EmailAddress>(kind) ||
         std::holds_alternative<Hostname>(kind);
}
// A paragraph break counts as a terminator; other punctuation such as "…" or ";" does not.
bool is_sentence_terminator(const TokenType& kind) {
  return std::holds_alternative<ParagraphBreak>(kind) || punctuation_is(kind, PunctuationKind::Period) ||
         punctuation_is(kind, PunctuationKind::Bang) || punctuation_is(kind, PunctuationKind::Question);
}
bool is_comma(const TokenType& kind) { return punctuation_is(kind, PunctuationKind::Comma); }
bool is_quote(const TokenType& kind) { return punctuation_is(kind, PunctuationKind::Quote); }
bool is_apostrophe(const TokenType& kind) { return punctuation_is(kind, PunctuationKind::Apostrophe); }
bool is_open_single_quote(const TokenType& kind) { return punctuation_is(kind, PunctuationKind::OpenSingleQuote); }
bool is_prime(const TokenType& kind) { return punctuation_is(kind, PunctuationKind::Prime); }

// Returns the list's own text, not the input's, and the first match wins. The tests show input
// "The" finds "the", while a list entry "The" matches nothing.
std::optional<std::string_view> str_list_find_chars(std::span<const std::string_view> list, CharSlice chars) {
  for (std::string_view text : list) {
    if (chars_match_str(chars, text)) return text;
  }
  return std::nullopt;
}

// Each kept token adds its source text in order, so joining "a b" with the space marked Unlintable
// gives "ab".
std::string token_text_pieces(std::span<const Token> tokens, CharSlice source) {
  std::string out;
  for (const Token& t : tokens) {
    if (!t.is<Unlintable>()) out += span_content_string(t.span, source);
  }
  return out;
}

}  // namespace torvel
