// What the engine knows about a word: its possible parts of speech with
// their features, dialect and spelling-shape marks, the words it derives
// from, and two marks of one occurrence (noun-phrase membership, tag).
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "torvel-core/lexing/char_string.hpp"
#include "torvel-core/spell/word_id.hpp"

namespace torvel {

// Part-of-speech tags; the order is significant.
enum class UPOS : std::uint8_t {
  ADJ, ADP, ADV, AUX, CCONJ, DET, INTJ, NOUN, NUM, PART, PRON, PROPN, PUNCT, SCONJ, SYM, VERB,
};
inline constexpr std::size_t upos_count = 16;
// Where a byte holds a tag or says there is none.
inline constexpr std::uint8_t no_upos = 255;
std::string_view upos_name(UPOS tag);

enum class Degree : std::uint8_t { Positive, Comparative, Superlative };
enum class Person : std::uint8_t { First, Second, Third };

// Sets of named bits; unnamed bits are kept too.
template <class Bits, class Tag>
struct FlagSet {
  Bits bits = 0;

  constexpr bool has(Bits flag) const { return (bits & flag) == flag; }
  constexpr bool any(Bits flags) const { return (bits & flags) != 0; }
  constexpr bool empty() const { return bits == 0; }
  constexpr FlagSet& operator|=(FlagSet other) {
    bits = static_cast<Bits>(bits | other.bits);
    return *this;
  }
  friend constexpr FlagSet operator|(FlagSet a, FlagSet b) { return a |= b; }
  friend constexpr bool operator==(FlagSet, FlagSet) = default;
};

struct VerbFormTag {};
struct OrthTag {};
struct DialectTag {};
using VerbFormFlags = FlagSet<std::uint32_t, VerbFormTag>;
using OrthFlags = FlagSet<std::uint16_t, OrthTag>;
using DialectFlags = FlagSet<std::uint8_t, DialectTag>;

namespace verb_form {
inline constexpr std::uint32_t LEMMA = 0x01, PAST = 0x02, PRETERITE = 0x04, PAST_PARTICIPLE = 0x08,
                               PROGRESSIVE = 0x10, THIRD_PERSON_SINGULAR = 0x20;
}
namespace orth {
inline constexpr std::uint16_t LOWERCASE = 0x001, TITLECASE = 0x002, ALLCAPS = 0x004,
                               LOWER_CAMEL = 0x008, UPPER_CAMEL = 0x010, MULTIWORD = 0x020,
                               HYPHENATED = 0x040, APOSTROPHE = 0x080, ROMAN_NUMERALS = 0x100;
}
namespace dialect {
inline constexpr std::uint8_t AMERICAN = 0x01, CANADIAN = 0x02, AUSTRALIAN = 0x04, BRITISH = 0x08,
                              INDIAN = 0x10;
}

// The display name of the lowest dialect bit set; American for none.
std::string_view dialect_name(DialectFlags dialect);

struct NounData {
  std::optional<bool> is_proper{}, is_singular{}, is_plural{}, is_countable{}, is_mass{}, is_possessive{};
  friend bool operator==(const NounData&, const NounData&) = default;
};

struct PronounData {
  std::optional<bool> is_personal{}, is_singular{}, is_plural{}, is_possessive{}, is_reflexive{};
  std::optional<Person> person{};
  std::optional<bool> is_subject{}, is_object{};
  friend bool operator==(const PronounData&, const PronounData&) = default;
};

struct VerbData {
  std::optional<bool> is_linking{}, is_auxiliary{};
  std::optional<VerbFormFlags> verb_form{};
  friend bool operator==(const VerbData&, const VerbData&) = default;
};

struct AdjectiveData {
  std::optional<Degree> degree{};
  friend bool operator==(const AdjectiveData&, const AdjectiveData&) = default;
};

struct AdverbData {
  std::optional<bool> is_manner{}, is_frequency{}, is_degree{};
  friend bool operator==(const AdverbData&, const AdverbData&) = default;
};

struct ConjunctionData {
  friend bool operator==(const ConjunctionData&, const ConjunctionData&) = default;
};

struct DeterminerData {
  std::optional<bool> is_demonstrative{}, is_possessive{}, is_quantifier{};
  friend bool operator==(const DeterminerData&, const DeterminerData&) = default;
};

struct AffixData {
  std::optional<bool> is_prefix{}, is_suffix{};
  friend bool operator==(const AffixData&, const AffixData&) = default;
};

// A set of word ids, kept sorted by hash without repeats.
struct DerivedFrom {
  std::vector<CanonicalWordId> inner;

  void insert(CanonicalWordId id) {
    auto at = std::lower_bound(inner.begin(), inner.end(), id);
    if (at == inner.end() || *at != id) inner.insert(at, id);
  }
  bool contains(CanonicalWordId id) const { return std::binary_search(inner.begin(), inner.end(), id); }
  friend bool operator==(const DerivedFrom&, const DerivedFrom&) = default;
};

struct DictWordMetadata {
  std::optional<NounData> noun{};
  std::optional<PronounData> pronoun{};
  std::optional<VerbData> verb{};
  std::optional<AdjectiveData> adjective{};
  std::optional<AdverbData> adverb{};
  std::optional<ConjunctionData> conjunction{};
  std::optional<DeterminerData> determiner{};
  std::optional<AffixData> affix{};
  bool preposition = false;
  std::optional<bool> swear{};
  std::optional<bool> abbreviation{};
  DialectFlags dialects;
  OrthFlags orth_info;
  bool common = false;
  DerivedFrom derived_from;
  std::optional<bool> np_member{};
  std::optional<UPOS> pos_tag{};

  friend bool operator==(const DictWordMetadata&, const DictWordMetadata&) = default;
};

// The one tag the record implies: a stored tag, else the single candidate
// part of speech; absent with none or several.
std::optional<UPOS> metadata_upos(const DictWordMetadata& metadata);
// Merges `other` into `self`: self's set values win, sets and flags unite.
void metadata_merge(DictWordMetadata& self, const DictWordMetadata& other);
DictWordMetadata metadata_merge_into(const DictWordMetadata& self, const DictWordMetadata& other);
inline bool metadata_eq(const DictWordMetadata& a, const DictWordMetadata& b) { return a == b; }
// The shape of a spelling (case pattern, spaces, hyphens, apostrophes,
// roman numerals).
OrthFlags orth_flags_of_word(CharSlice word);

}  // namespace torvel
