/*
 * Derives and combines word metadata: display names for tags and dialects, a part-of-speech tag
 * inferred from which sub-records are present, spelling-shape flags, and a merge. In the merge,
 * the receiving record's set values win, while flag sets and booleans unite. metadata_merge does
 * the merging and metadata_merge_into applies it to a copy. orth_flags_of_word makes one pass over
 * the characters for case and punctuation marks, then runs a separate roman-numeral check on the
 * whole word.
 */
#include "torvel-core/spell/word_metadata.hpp"

#include <array>

#include "torvel-core/lexing/chars.hpp"

namespace torvel {

// Indexed by the enum's value, so this table must follow the UPOS declaration order.
std::string_view upos_name(UPOS tag) {
  static constexpr std::string_view names[] = {"ADJ",  "ADP", "ADV",  "AUX",   "CCONJ", "DET",
                                               "INTJ", "NOUN", "NUM", "PART",  "PRON",  "PROPN",
                                               "PUNCT", "SCONJ", "SYM", "VERB"};
  return names[static_cast<std::size_t>(tag)];
}

std::string_view dialect_name(DialectFlags d) {
  // x & -x keeps only the lowest set bit: 0x0A (Canadian and British) gives 0x02, Canadian. No
  // bits, or only bits past the named ones such as 0x20, fall to American.
  const std::uint8_t lowest = static_cast<std::uint8_t>(d.bits & -d.bits);
  switch (lowest) {
    case dialect::CANADIAN: return "Canadian";
    case dialect::AUSTRALIAN: return "Australian";
    case dialect::BRITISH: return "British";
    case dialect::INDIAN: return "Indian";
    default: return "American";
  }
}

std::optional<UPOS> metadata_upos(const DictWordMetadata& m) {
  // A stored tag overrides inference.
  if (m.pos_tag) return m.pos_tag;
  // A bit per tag stands for the sorted, repeat-free candidate list.
  std::uint32_t candidates = 0;
  auto add = [&](UPOS tag) { candidates |= 1u << static_cast<unsigned>(tag); };
  // A proper noun also sets NOUN below, so it has two candidates and yields no tag unless pos_tag
  // is stored.
  if (m.noun && m.noun->is_proper == true) add(UPOS::PROPN);
  if (m.pronoun) add(UPOS::PRON);
  if (m.noun) add(UPOS::NOUN);
  if (m.verb) add(m.verb->is_auxiliary == true ? UPOS::AUX : UPOS::VERB);
  if (m.adjective) add(UPOS::ADJ);
  if (m.adverb) add(UPOS::ADV);
  if (m.conjunction) add(UPOS::CCONJ);
  if (m.determiner) add(UPOS::DET);
  if (m.preposition) add(UPOS::ADP);
  // c & (c - 1) clears the lowest bit, so a non-zero result means more than one candidate. None or
  // several give no tag.
  if (candidates == 0 || (candidates & (candidates - 1)) != 0) return std::nullopt;
  // The single bit's index is the tag's enum value: a record with only an adjective sets bit 0,
  // which is ADJ.
  return static_cast<UPOS>(__builtin_ctz(candidates));
}

namespace {

// Only an absent value is filled, so a false already set in self is kept over a true in other.
template <class T>
void keep_or_take(std::optional<T>& self, const std::optional<T>& other) {
  if (!self) self = other;
}

// Merges a sub-record: absent on one side takes the other whole; both
// present merge leaf by leaf.
template <class Record, class Leaves>
void merge_record(std::optional<Record>& self, const std::optional<Record>& other, Leaves leaves) {
  // Nothing to add, so self stays as it was, absent or not.
  if (!other) return;
  if (!self) {
    self = other;
    return;
  }
  leaves(*self, *other);
}

}  // namespace

void metadata_merge(DictWordMetadata& self, const DictWordMetadata& other) {
  merge_record(self.noun, other.noun, [](NounData& s, const NounData& o) {
    keep_or_take(s.is_proper, o.is_proper);
    keep_or_take(s.is_singular, o.is_singular);
    keep_or_take(s.is_plural, o.is_plural);
    keep_or_take(s.is_countable, o.is_countable);
    keep_or_take(s.is_mass, o.is_mass);
    keep_or_take(s.is_possessive, o.is_possessive);
  });
  merge_record(self.pronoun, other.pronoun, [](PronounData& s, const PronounData& o) {
    keep_or_take(s.is_personal, o.is_personal);
    keep_or_take(s.is_singular, o.is_singular);
    keep_or_take(s.is_plural, o.is_plural);
    keep_or_take(s.is_possessive, o.is_possessive);
    keep_or_take(s.is_reflexive, o.is_reflexive);
    keep_or_take(s.person, o.person);
    keep_or_take(s.is_subject, o.is_subject);
    keep_or_take(s.is_object, o.is_object);
  });
  merge_record(self.verb, other.verb, [](VerbData& s, const VerbData& o) {
    keep_or_take(s.is_linking, o.is_linking);
    keep_or_take(s.is_auxiliary, o.is_auxiliary);
    // Verb forms unite instead of keeping self's value. An absent self starts from no bits, so
    // PAST in self and LEMMA in other give both.
    if (o.verb_form) s.verb_form = s.verb_form.value_or(VerbFormFlags{}) | *o.verb_form;
  });
  merge_record(self.adjective, other.adjective,
               [](AdjectiveData& s, const AdjectiveData& o) { keep_or_take(s.degree, o.degree); });
  merge_record(self.adverb, other.adverb, [](AdverbData& s, const AdverbData& o) {
    keep_or_take(s.is_manner, o.is_manner);
    keep_or_take(s.is_frequency, o.is_frequency);
    keep_or_take(s.is_degree, o.is_degree);
  });
  // The record has no fields, so its presence is all that merges.
  if (other.conjunction) self.conjunction = ConjunctionData{};
  merge_record(self.determiner, other.determiner, [](DeterminerData& s, const DeterminerData& o) {
    keep_or_take(s.is_demonstrative, o.is_demonstrative);
    keep_or_take(s.is_possessive, o.is_possessive);
    keep_or_take(s.is_quantifier, o.is_quantifier);
  });
  merge_record(self.affix, other.affix, [](AffixData& s, const AffixData& o) {
    keep_or_take(s.is_prefix, o.is_prefix);
    keep_or_take(s.is_suffix, o.is_suffix);
  });
  // preposition, dialects, orth_info and common only ever gain: if either side has one set, the
  // result has it set.
  self.preposition = self.preposition || other.preposition;
  keep_or_take(self.swear, other.swear);
  keep_or_take(self.abbreviation, other.abbreviation);
  self.dialects |= other.dialects;
  self.orth_info |= other.orth_info;
  self.common = self.common || other.common;
  // insert keeps derived_from sorted and drops repeats, whatever order other holds.
  for (CanonicalWordId id : other.derived_from.inner) self.derived_from.insert(id);
  keep_or_take(self.np_member, other.np_member);
  keep_or_take(self.pos_tag, other.pos_tag);
}

DictWordMetadata metadata_merge_into(const DictWordMetadata& self, const DictWordMetadata& other) {
  // Works on a copy so both inputs stay unchanged.
  DictWordMetadata merged = self;
  metadata_merge(merged, other);
  return merged;
}

namespace {

bool is_roman_letter(char32_t c) {
  // OR with 0x20 lower-cases an ASCII letter, so either case matches.
  switch (c | 0x20) {
    case U'm': case U'd': case U'c': case U'l': case U'x': case U'v': case U'i': return true;
    default: return false;
  }
}

bool is_roman_numeral(CharSlice word) {
  if (word.empty()) return false;
  // The first character fixes the case and every letter must share it, so "XIV" and "xiv" pass but
  // "Xiv" fails.
  const bool upper = word[0] < U'a';
  for (char32_t c : word) {
    // The 'A'..'z' range check runs first, so the 0x20 folding only ever sees ASCII.
    if (c < U'A' || c > U'z' || !is_roman_letter(c) || (c < U'a') != upper) return false;
  }
  // All ASCII: lower-casing is one bit.
  CharString lower;
  for (char32_t c : word) lower.push_back(c | 0x20);
  CharSlice rest = lower.view();
  // Up to four leading m's are taken as thousands.
  for (int k = 0; k < 4 && !rest.empty() && rest.front() == U'm'; ++k) rest.remove_prefix(1);
  // Hundreds, tens and ones, each given its one, five and ten letters; the word is a numeral only
  // if the three calls leave nothing in rest.
  roman_digit_group(rest, U'c', U'd', U'm');
  roman_digit_group(rest, U'x', U'l', U'c');
  roman_digit_group(rest, U'i', U'v', U'x');
  return rest.empty();
}

}  // namespace

OrthFlags orth_flags_of_word(CharSlice word) {
  OrthFlags flags;
  if (word.empty()) return flags;
  // n counts the word characters other than space, apostrophe and hyphen, and only those shape the
  // case flags.
  std::size_t n = 0;
  bool all_lower = true, all_upper = true, first_lower = false, first_upper = false;
  bool lower_later = false, upper_later = false, first = true;
  for (char32_t c : word) {
    switch (c) {
      case U' ': flags.bits |= orth::MULTIWORD; continue;
      case U'\'': case 0x2018: case 0x2019: case 0x02BC: case 0xFF07:
        flags.bits |= orth::APOSTROPHE;
        continue;
      case U'-': flags.bits |= orth::HYPHENATED; continue;
      default: break;
    }
    // A skipped character leaves every case mark as it was.
    if (!is_word_char(c)) continue;
    ++n;
    // The Unicode property checks run only beyond ASCII, from 0xAA and 0xC0.
    const bool lower = (c >= U'a' && c <= U'z') || (c >= 0xAA && has_lowercase_property(c));
    const bool upper = (c >= U'A' && c <= U'Z') || (c >= 0xC0 && has_uppercase_property(c));
    if (lower) {
      (first ? first_lower : lower_later) = true;
      all_upper = false;
    } else if (upper) {
      (first ? first_upper : upper_later) = true;
      all_lower = false;
    } else {
      // An uncased word character clears both first-letter marks wherever it appears, so
      // TITLECASE, LOWER_CAMEL and UPPER_CAMEL then need no such character. all_lower and
      // all_upper stay true, so a word with only uncased counted characters gets both LOWERCASE
      // and ALLCAPS.
      first_lower = first_upper = false;
    }
    first = false;
  }
  if (n > 0) {
    if (all_lower) flags.bits |= orth::LOWERCASE;
    if (all_upper) flags.bits |= orth::ALLCAPS;
    // "Cat" is title case, but a single capital like "A" is not, since n must exceed one.
    if (first_upper && !upper_later && n != 1) flags.bits |= orth::TITLECASE;
    // "fooBar" gets LOWER_CAMEL and "FooBar" gets UPPER_CAMEL; the latter also needs a lower-case
    // letter after the first.
    if (first_lower && upper_later) flags.bits |= orth::LOWER_CAMEL;
    if (first_upper && upper_later && lower_later) flags.bits |= orth::UPPER_CAMEL;
  }
  // Checked on the whole word, so any space, hyphen or apostrophe rules a numeral out.
  if (is_roman_numeral(word)) flags.bits |= orth::ROMAN_NUMERALS;
  return flags;
}

}  // namespace torvel
