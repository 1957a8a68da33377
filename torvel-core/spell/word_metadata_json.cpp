/*
 * Reads word metadata from JSON values into the structs of the metadata header. Each record has a
 * table of field names with presence rules, and json::record_fields checks a value against that
 * table. It hands back per-field value pointers in table order, which each reader consumes by
 * index. Flag sets come from one string of `|`-separated names or hex literals, and enums from
 * variant-name tables in declaration order. read_word_metadata drives the whole path, calling a
 * sub-record reader for each part of speech and reinserting derived-from ids so that set stays
 * sorted.
 */
#include "torvel-core/spell/word_metadata_json.hpp"

#include <limits>
#include <span>

#include "torvel-core/lexing/chars.hpp"

namespace torvel {

using json::Fields;
using json::FieldSpec;
using json::Presence;
using json::RecordSpec;
using json::Result;
using json::Status;
using json::Value;

namespace {

// Pairs a flag's text name with its bit. The tables below are searched in order by exact,
// case-sensitive name.
template <class Bits>
struct FlagName {
  std::string_view name;
  Bits bit;
};

constexpr FlagName<std::uint32_t> verb_form_names[] = {
    {"LEMMA", verb_form::LEMMA},
    {"PAST", verb_form::PAST},
    {"PRETERITE", verb_form::PRETERITE},
    {"PAST_PARTICIPLE", verb_form::PAST_PARTICIPLE},
    {"PROGRESSIVE", verb_form::PROGRESSIVE},
    {"THIRD_PERSON_SINGULAR", verb_form::THIRD_PERSON_SINGULAR}};
constexpr FlagName<std::uint16_t> orth_names[] = {
    {"LOWERCASE", orth::LOWERCASE},     {"TITLECASE", orth::TITLECASE},
    {"ALLCAPS", orth::ALLCAPS},         {"LOWER_CAMEL", orth::LOWER_CAMEL},
    {"UPPER_CAMEL", orth::UPPER_CAMEL}, {"MULTIWORD", orth::MULTIWORD},
    {"HYPHENATED", orth::HYPHENATED},   {"APOSTROPHE", orth::APOSTROPHE},
    {"ROMAN_NUMERALS", orth::ROMAN_NUMERALS}};
constexpr FlagName<std::uint8_t> dialect_names[] = {{"AMERICAN", dialect::AMERICAN},
                                                    {"CANADIAN", dialect::CANADIAN},
                                                    {"AUSTRALIAN", dialect::AUSTRALIAN},
                                                    {"BRITISH", dialect::BRITISH},
                                                    {"INDIAN", dialect::INDIAN}};

// Trims Unicode white space from both ends.
std::u32string_view trim(std::u32string_view s) {
  while (!s.empty() && is_white_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_white_space(s.back())) s.remove_suffix(1);
  return s;
}

// The empty string or white space alone means no flags. Otherwise each trimmed `|`-separated part
// is a table name or a hex literal, so "PAST | 0x20" gives 0x22 for verb forms.
template <class Set>
Result<Set> read_flags(const Value& value, std::span<const FlagName<decltype(Set::bits)>> names) {
  using Bits = decltype(Set::bits);
  const std::string* text = value.as_string();
  // Only a string is accepted; numbers or arrays are a type error.
  if (text == nullptr) return std::unexpected(json::type_error(value, "a string value of `|` separated flags"));
  // Decoded first so trimming can test Unicode white space.
  const std::u32string chars = decode_utf8(*text);
  std::u32string_view rest = trim(chars);
  Set set;
  if (rest.empty()) return set;
  while (true) {
    const std::size_t bar = rest.find(U'|');
    const std::u32string_view part = trim(rest.substr(0, bar));
    // An empty part, as in "PAST||LEMMA" or a trailing bar, fails the whole read.
    if (part.empty()) return std::unexpected(std::string("encountered empty flag"));
    // The prefix must be a lower-case "0x", but the digits may be either case. Any bits that fit
    // the set's width are accepted, named or not.
    if (part.starts_with(U"0x")) {
      const std::u32string_view digits = part.substr(2);
      std::uint64_t v = 0;
      bool ok = !digits.empty();
      for (char32_t c : digits) {
        if (!is_hex_digit(c)) {
          ok = false;
          break;
        }
        // A letter digit is lower-cased with 0x20 and mapped to 10..15.
        v = v * 16 + (is_ascii_digit(c) ? c - U'0' : (c | 0x20) - U'a' + 10);
        // Checked after each digit, so v cannot overflow 64 bits and a value too wide for the set
        // fails. For example, "0x100" is rejected for dialects, whose bits are eight wide.
        if (v > std::numeric_limits<Bits>::max()) {
          ok = false;
          break;
        }
      }
      if (!ok) return std::unexpected(std::string("invalid hex flag"));
      set.bits = static_cast<Bits>(set.bits | v);
    } else {
      // Names must match exactly, so "past" is unrecognized.
      const std::string name = encode_utf8(part);
      auto it = std::find_if(names.begin(), names.end(), [&](const auto& n) { return n.name == name; });
      if (it == names.end()) return std::unexpected(std::string("unrecognized named flag"));
      set.bits = static_cast<Bits>(set.bits | it->bit);
    }
    // The last part has no bar after it, which ends the loop.
    if (bar == std::u32string_view::npos) break;
    rest = rest.substr(bar + 1);
  }
  return set;
}

// The variant's index becomes the enum value, so names must follow the enum's declaration order.
template <class T>
Status read_enum(const Value& value, std::span<const std::string_view> names, T& out) {
  auto index = json::read_unit_variant(value, names);
  if (!index) return std::unexpected(index.error());
  out = static_cast<T>(*index);
  return {};
}

template <class T>
Status read_optional_enum(const Value* value, std::span<const std::string_view> names,
                          std::optional<T>& out) {
  // Cleared first, so absence and null both leave the value unset.
  out.reset();
  if (value == nullptr || value->is_null()) return {};
  T v{};
  TORVEL_TRY(read_enum(*value, names, v));
  out = v;
  return {};
}

// These follow the Degree, Person and UPOS declaration orders, which read_enum relies on.
constexpr std::string_view degree_names[] = {"Positive", "Comparative", "Superlative"};
constexpr std::string_view person_names[] = {"First", "Second", "Third"};
constexpr std::string_view upos_names[] = {"ADJ",  "ADP",  "ADV",  "AUX",  "CCONJ", "DET",
                                           "INTJ", "NOUN", "NUM",  "PART", "PRON",  "PROPN",
                                           "PUNCT", "SCONJ", "SYM", "VERB"};

// Marks a field that may be missing. Fields with another presence rule give it explicitly below.
#define OPT(name) FieldSpec{name, Presence::Optional}

constexpr FieldSpec noun_fields[] = {OPT("is_proper"),   OPT("is_singular"), OPT("is_plural"),
                                     OPT("is_countable"), OPT("is_mass"),     OPT("is_possessive")};
// The second string states the field count, which matches the table beside it.
constexpr RecordSpec noun_spec{"struct NounData", "struct NounData with 6 elements", noun_fields};

constexpr FieldSpec pronoun_fields[] = {OPT("is_personal"), OPT("is_singular"), OPT("is_plural"),
                                        OPT("is_possessive"), OPT("is_reflexive"), OPT("person"),
                                        OPT("is_subject"),  OPT("is_object")};
constexpr RecordSpec pronoun_spec{"struct PronounData", "struct PronounData with 8 elements",
                                  pronoun_fields};

// verb_form is Defaulted, unlike the other two verb fields.
constexpr FieldSpec verb_fields[] = {OPT("is_linking"), OPT("is_auxiliary"),
                                     {"verb_form", Presence::Defaulted}};
constexpr RecordSpec verb_spec{"struct VerbData", "struct VerbData with 3 elements", verb_fields};

constexpr FieldSpec adjective_fields[] = {OPT("degree")};
constexpr RecordSpec adjective_spec{"struct AdjectiveData", "struct AdjectiveData with 1 element",
                                    adjective_fields};

constexpr FieldSpec adverb_fields[] = {OPT("is_manner"), OPT("is_frequency"), OPT("is_degree")};
constexpr RecordSpec adverb_spec{"struct AdverbData", "struct AdverbData with 3 elements",
                                 adverb_fields};

// Has no fields, so only the record's shape is checked.
constexpr RecordSpec conjunction_spec{"struct ConjunctionData", "struct ConjunctionData", {}};

constexpr FieldSpec determiner_fields[] = {OPT("is_demonstrative"), OPT("is_possessive"),
                                           OPT("is_quantifier")};
constexpr RecordSpec determiner_spec{"struct DeterminerData", "struct DeterminerData with 3 elements",
                                     determiner_fields};

constexpr FieldSpec affix_fields[] = {OPT("is_prefix"), OPT("is_suffix")};
constexpr RecordSpec affix_spec{"struct AffixData", "struct AffixData with 2 elements", affix_fields};

// Required: a DerivedFrom needs its inner list, and an id its hash.
constexpr FieldSpec derived_fields[] = {{"inner", Presence::Required}};
constexpr RecordSpec derived_spec{"struct DerivedFrom", "struct DerivedFrom with 1 element",
                                  derived_fields};

constexpr FieldSpec id_fields[] = {{"hash", Presence::Required}};
constexpr RecordSpec id_spec{"struct CanonicalWordId", "struct CanonicalWordId with 1 element",
                             id_fields};

// This order fixes the indices 0 to 16 that read_word_metadata uses, and follows the struct's
// member order.
constexpr FieldSpec metadata_fields[] = {
    OPT("noun"),        OPT("pronoun"),   OPT("verb"),
    OPT("adjective"),   OPT("adverb"),    OPT("conjunction"),
    OPT("determiner"),  OPT("affix"),     {"preposition", Presence::Defaulted},
    OPT("swear"),       OPT("abbreviation"), {"dialects", Presence::Defaulted},
    {"orth_info", Presence::Defaulted}, {"common", Presence::Defaulted},
    {"derived_from", Presence::Defaulted}, OPT("np_member"), OPT("pos_tag")};
constexpr RecordSpec metadata_spec{"struct DictWordMetadata",
                                   "struct DictWordMetadata with 17 elements", metadata_fields};

#undef OPT

// An optional sub-record: absent and null both leave it absent.
template <class T, class Read>
Status read_optional_record(const Value* value, std::optional<T>& out, Read read) {
  // Reset first, so absent and null both leave the sub-record absent, and a failed read also
  // leaves it absent.
  out.reset();
  if (value == nullptr || value->is_null()) return {};
  auto record = read(*value);
  if (!record) return std::unexpected(record.error());
  out = std::move(*record);
  return {};
}

// Indices 0..5 follow noun_fields, so reordering one without the other would read fields into the
// wrong members.
Result<NounData> read_noun(const Value& value) {
  auto f = json::record_fields(value, noun_spec);
  if (!f) return std::unexpected(f.error());
  NounData d;
  TORVEL_TRY(json::read_optional_bool((*f)[0], d.is_proper));
  TORVEL_TRY(json::read_optional_bool((*f)[1], d.is_singular));
  TORVEL_TRY(json::read_optional_bool((*f)[2], d.is_plural));
  TORVEL_TRY(json::read_optional_bool((*f)[3], d.is_countable));
  TORVEL_TRY(json::read_optional_bool((*f)[4], d.is_mass));
  TORVEL_TRY(json::read_optional_bool((*f)[5], d.is_possessive));
  return d;
}

Result<PronounData> read_pronoun(const Value& value) {
  auto f = json::record_fields(value, pronoun_spec);
  if (!f) return std::unexpected(f.error());
  PronounData d;
  TORVEL_TRY(json::read_optional_bool((*f)[0], d.is_personal));
  TORVEL_TRY(json::read_optional_bool((*f)[1], d.is_singular));
  TORVEL_TRY(json::read_optional_bool((*f)[2], d.is_plural));
  TORVEL_TRY(json::read_optional_bool((*f)[3], d.is_possessive));
  TORVEL_TRY(json::read_optional_bool((*f)[4], d.is_reflexive));
  // person is read by variant name, such as "Third".
  TORVEL_TRY(read_optional_enum((*f)[5], person_names, d.person));
  TORVEL_TRY(json::read_optional_bool((*f)[6], d.is_subject));
  TORVEL_TRY(json::read_optional_bool((*f)[7], d.is_object));
  return d;
}

Result<VerbData> read_verb(const Value& value) {
  auto f = json::record_fields(value, verb_spec);
  if (!f) return std::unexpected(f.error());
  VerbData d;
  TORVEL_TRY(json::read_optional_bool((*f)[0], d.is_linking));
  TORVEL_TRY(json::read_optional_bool((*f)[1], d.is_auxiliary));
  // verb_form is a flag string; null or missing leaves it absent rather than an empty set.
  TORVEL_TRY(read_optional_record((*f)[2], d.verb_form, read_verb_form_flags));
  return d;
}

Result<AdjectiveData> read_adjective(const Value& value) {
  auto f = json::record_fields(value, adjective_spec);
  if (!f) return std::unexpected(f.error());
  AdjectiveData d;
  TORVEL_TRY(read_optional_enum((*f)[0], degree_names, d.degree));
  return d;
}

Result<AdverbData> read_adverb(const Value& value) {
  auto f = json::record_fields(value, adverb_spec);
  if (!f) return std::unexpected(f.error());
  AdverbData d;
  TORVEL_TRY(json::read_optional_bool((*f)[0], d.is_manner));
  TORVEL_TRY(json::read_optional_bool((*f)[1], d.is_frequency));
  TORVEL_TRY(json::read_optional_bool((*f)[2], d.is_degree));
  return d;
}

// Returns an empty record once the shape is valid; presence is all the caller keeps.
Result<ConjunctionData> read_conjunction(const Value& value) {
  auto f = json::record_fields(value, conjunction_spec);
  if (!f) return std::unexpected(f.error());
  return ConjunctionData{};
}

Result<DeterminerData> read_determiner(const Value& value) {
  auto f = json::record_fields(value, determiner_spec);
  if (!f) return std::unexpected(f.error());
  DeterminerData d;
  TORVEL_TRY(json::read_optional_bool((*f)[0], d.is_demonstrative));
  TORVEL_TRY(json::read_optional_bool((*f)[1], d.is_possessive));
  TORVEL_TRY(json::read_optional_bool((*f)[2], d.is_quantifier));
  return d;
}

Result<AffixData> read_affix(const Value& value) {
  auto f = json::record_fields(value, affix_spec);
  if (!f) return std::unexpected(f.error());
  AffixData d;
  TORVEL_TRY(json::read_optional_bool((*f)[0], d.is_prefix));
  TORVEL_TRY(json::read_optional_bool((*f)[1], d.is_suffix));
  return d;
}

Result<DerivedFrom> read_derived_from(const Value& value) {
  auto f = json::record_fields(value, derived_spec);
  if (!f) return std::unexpected(f.error());
  // inner must be a JSON array of id records.
  const json::Array* inner = (*f)[0]->as_array();
  if (inner == nullptr) return std::unexpected(json::type_error(*(*f)[0], "a sequence"));
  DerivedFrom d;
  for (const Value& item : *inner) {
    auto id = read_canonical_word_id(item);
    if (!id) return std::unexpected(id.error());
    // insert sorts and drops repeats, so the input's order and duplicates are not kept.
    d.insert(*id);
  }
  return d;
}

}  // namespace

// These bind read_flags to each name table.
json::Result<VerbFormFlags> read_verb_form_flags(const Value& value) {
  return read_flags<VerbFormFlags>(value, verb_form_names);
}

json::Result<OrthFlags> read_orth_flags(const Value& value) {
  return read_flags<OrthFlags>(value, orth_names);
}

json::Result<DialectFlags> read_dialect_flags(const Value& value) {
  return read_flags<DialectFlags>(value, dialect_names);
}

json::Result<UPOS> read_upos(const Value& value) {
  UPOS tag{};
  TORVEL_TRY(read_enum(value, upos_names, tag));
  return tag;
}

// An id is a record whose one field, hash, is read as an unsigned 64-bit value.
json::Result<CanonicalWordId> read_canonical_word_id(const Value& value) {
  auto f = json::record_fields(value, id_spec);
  if (!f) return std::unexpected(f.error());
  CanonicalWordId id;
  TORVEL_TRY(json::read_u64(*(*f)[0], id.hash));
  return id;
}

// Reads every field by its metadata_fields index into a default-built record.
json::Result<DictWordMetadata> read_word_metadata(const Value& value) {
  auto f = json::record_fields(value, metadata_spec);
  if (!f) return std::unexpected(f.error());
  DictWordMetadata m;
  TORVEL_TRY(read_optional_record((*f)[0], m.noun, read_noun));
  TORVEL_TRY(read_optional_record((*f)[1], m.pronoun, read_pronoun));
  TORVEL_TRY(read_optional_record((*f)[2], m.verb, read_verb));
  TORVEL_TRY(read_optional_record((*f)[3], m.adjective, read_adjective));
  TORVEL_TRY(read_optional_record((*f)[4], m.adverb, read_adverb));
  TORVEL_TRY(read_optional_record((*f)[5], m.conjunction, read_conjunction));
  TORVEL_TRY(read_optional_record((*f)[6], m.determiner, read_determiner));
  TORVEL_TRY(read_optional_record((*f)[7], m.affix, read_affix));
  // Defaulted fields are read only when present; a missing one keeps the struct default, such as
  // false or an empty flag set.
  if ((*f)[8] != nullptr) TORVEL_TRY(json::read_bool(*(*f)[8], m.preposition));
  TORVEL_TRY(json::read_optional_bool((*f)[9], m.swear));
  TORVEL_TRY(json::read_optional_bool((*f)[10], m.abbreviation));
  if ((*f)[11] != nullptr) {
    // Dialect and orth flags use the same string form as verb forms.
    auto d = read_dialect_flags(*(*f)[11]);
    if (!d) return std::unexpected(d.error());
    m.dialects = *d;
  }
  if ((*f)[12] != nullptr) {
    auto o = read_orth_flags(*(*f)[12]);
    if (!o) return std::unexpected(o.error());
    m.orth_info = *o;
  }
  if ((*f)[13] != nullptr) TORVEL_TRY(json::read_bool(*(*f)[13], m.common));
  // A present derived_from replaces the default empty set as a whole.
  if ((*f)[14] != nullptr) {
    auto d = read_derived_from(*(*f)[14]);
    if (!d) return std::unexpected(d.error());
    m.derived_from = std::move(*d);
  }
  TORVEL_TRY(json::read_optional_bool((*f)[15], m.np_member));
  // pos_tag goes through the record helper with read_upos, so null or missing leaves no tag.
  TORVEL_TRY(read_optional_record((*f)[16], m.pos_tag, read_upos));
  return m;
}

}  // namespace torvel
