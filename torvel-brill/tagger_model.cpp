/*
 * Reads a tagger model from JSON text and loads the built-in model once. tagger_model_read parses
 * the document, checks the record shape against the RecordSpec tables, then reads the base table
 * and each patch in turn. A patch's criteria are read recursively through read_criteria and
 * read_variant_fields, whose variant number is a position in kVariantNames and kVariants. The
 * readers report a failure as an error string in the result instead of throwing. tagger_model_load
 * reads the embedded model on its first call and hands the same shared instance to every caller.
 */
#include "torvel-brill/tagger_model.hpp"

#include <fmt/format.h>

#include <array>
#include <limits>

#include "embedded/tagger_model.hpp"
#include "torvel-core/json/record.hpp"
#include "torvel-core/lexing/fatal.hpp"

namespace torvel {

namespace {

using json::Fields;
using json::Presence;
using json::RecordSpec;
using json::Result;
using json::Status;
using json::Value;

// read_tag casts the position of the matched name to UPOS, so this order fixes which code each tag
// name stands for.
constexpr std::array<std::string_view, upos_count> kTagNames = {
    "ADJ", "ADP", "ADV", "AUX", "CCONJ", "DET", "INTJ", "NOUN", "NUM", "PART", "PRON", "PROPN", "PUNCT", "SCONJ", "SYM", "VERB"};

// A name's position is the variant number that read_variant_fields switches on and the index into
// kVariants, so these three must stay in the same order.
constexpr std::array<std::string_view, 6> kVariantNames = {
    "WordIsTaggedWith", "AnyWordIsTaggedWith", "SandwichTaggedWith", "WordIs", "NounPhraseAt", "Combined"};

constexpr json::FieldSpec kFreqDictFields[] = {{"mapping", Presence::Required}};
constexpr RecordSpec kFreqDict{"struct FreqDict", "struct FreqDict with 1 element", kFreqDictFields};

// The readers take fields by position in these lists: read_patch reads from, to and criteria as
// fields 0, 1 and 2, and the model's base and patches are fields 0 and 1.
constexpr json::FieldSpec kPatchFields[] = {
    {"from", Presence::Required}, {"to", Presence::Required}, {"criteria", Presence::Required}};
constexpr RecordSpec kPatch{"struct Patch", "struct Patch with 3 elements", kPatchFields};

constexpr json::FieldSpec kModelFields[] = {{"base", Presence::Required}, {"patches", Presence::Required}};
constexpr RecordSpec kModel{"struct TaggerModel", "struct TaggerModel with 2 elements", kModelFields};

// The fields of each variant, in declaration order.
constexpr json::FieldSpec kWordIsTaggedWithFields[] = {{"relative", Presence::Required}, {"is_tagged", Presence::Required}};
constexpr json::FieldSpec kAnyWordIsTaggedWithFields[] = {{"max_relative", Presence::Required},
                                                          {"is_tagged", Presence::Required}};
constexpr json::FieldSpec kSandwichFields[] = {{"prev_word_tagged", Presence::Required},
                                               {"post_word_tagged", Presence::Required}};
constexpr json::FieldSpec kWordIsFields[] = {{"relative", Presence::Required}, {"word", Presence::Required}};
constexpr json::FieldSpec kNounPhraseAtFields[] = {{"is_np", Presence::Required}, {"relative", Presence::Required}};
constexpr json::FieldSpec kCombinedFields[] = {{"a", Presence::Required}, {"b", Presence::Required}};

// Each entry belongs to the variant of the same index, and its field list fixes what f[0] and f[1]
// mean in read_variant_fields: NounPhraseAt, for one, has is_np first and relative second.
constexpr std::array<RecordSpec, 6> kVariants = {{
    {"struct variant PatchCriteria::WordIsTaggedWith", "struct variant PatchCriteria::WordIsTaggedWith with 2 elements",
     kWordIsTaggedWithFields},
    {"struct variant PatchCriteria::AnyWordIsTaggedWith",
     "struct variant PatchCriteria::AnyWordIsTaggedWith with 2 elements", kAnyWordIsTaggedWithFields},
    {"struct variant PatchCriteria::SandwichTaggedWith",
     "struct variant PatchCriteria::SandwichTaggedWith with 2 elements", kSandwichFields},
    {"struct variant PatchCriteria::WordIs", "struct variant PatchCriteria::WordIs with 2 elements", kWordIsFields},
    {"struct variant PatchCriteria::NounPhraseAt", "struct variant PatchCriteria::NounPhraseAt with 2 elements",
     kNounPhraseAtFields},
    {"struct variant PatchCriteria::Combined", "struct variant PatchCriteria::Combined with 2 elements",
     kCombinedFields},
}};

Status read_tag(const Value& value, UPOS& out) {
  // The index of the matched name becomes the UPOS code.
  auto index = json::read_unit_variant(value, kTagNames);
  if (!index) return std::unexpected(index.error());
  out = static_cast<UPOS>(*index);
  return {};
}

// A JSON integer in the signed 64-bit range; fractions and exponents are not integers.
Status read_i64(const Value& value, std::int64_t& out) {
  // An integer may arrive as the signed or the unsigned alternative; an unsigned value above the
  // signed maximum, such as 9223372036854775808, is a value error, and anything else is a type
  // error.
  if (const auto* i = std::get_if<std::int64_t>(&value.data)) {
    out = *i;
    return {};
  }
  if (const auto* u = std::get_if<std::uint64_t>(&value.data)) {
    if (*u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return std::unexpected(json::value_error(value, "i64"));
    out = static_cast<std::int64_t>(*u);
    return {};
  }
  return std::unexpected(json::type_error(value, "i64"));
}

// Declared ahead because a Combined's two fields are themselves criteria, which makes the two
// readers call each other.
Result<PatchCriteria> read_criteria(const Value& value, std::size_t depth);

Result<PatchCriteria> read_variant_fields(std::size_t variant, const Value& payload, std::size_t depth) {
  // The payload must be a record with exactly the fields of this variant; f[i] then gives the i-th
  // field of its list.
  auto fields = json::record_fields(payload, kVariants[variant]);
  if (!fields) return std::unexpected(fields.error());
  const Fields& f = *fields;
  switch (variant) {
    case 0: {
      WordIsTaggedWith c;
      TORVEL_TRY(read_i64(*f[0], c.relative));
      TORVEL_TRY(read_tag(*f[1], c.is_tagged));
      return PatchCriteria{c};
    }
    case 1: {
      AnyWordIsTaggedWith c;
      TORVEL_TRY(read_i64(*f[0], c.max_relative));
      TORVEL_TRY(read_tag(*f[1], c.is_tagged));
      return PatchCriteria{c};
    }
    case 2: {
      SandwichTaggedWith c;
      TORVEL_TRY(read_tag(*f[0], c.prev_word_tagged));
      TORVEL_TRY(read_tag(*f[1], c.post_word_tagged));
      return PatchCriteria{c};
    }
    case 3: {
      WordIs c;
      TORVEL_TRY(read_i64(*f[0], c.relative));
      TORVEL_TRY(json::read_string(*f[1], c.word));
      // WordIs is moved because it holds a string.
      return PatchCriteria{std::move(c)};
    }
    case 4: {
      NounPhraseAt c;
      TORVEL_TRY(json::read_bool(*f[0], c.is_np));
      TORVEL_TRY(read_i64(*f[1], c.relative));
      return PatchCriteria{c};
    }
    default: {
      // Each half is read one level deeper, so every Combined level counts toward the limit
      // checked in read_criteria.
      auto a = read_criteria(*f[0], depth + 1);
      if (!a) return std::unexpected(a.error());
      auto b = read_criteria(*f[1], depth + 1);
      if (!b) return std::unexpected(b.error());
      return PatchCriteria{combine(std::move(*a), std::move(*b))};
    }
  }
}

Result<PatchCriteria> read_criteria(const Value& value, std::size_t depth) {
  // A patch's criteria start at depth 0 and each Combined level adds one; past json::max_depth the
  // whole read fails.
  if (depth > json::max_depth) return std::unexpected(std::string("criteria nested too deeply"));
  // Only the one-key object form names a variant: a bare name carries no fields.
  if (value.is_string()) return std::unexpected(json::type_error(value, "map with a single key"));
  auto variant = json::read_variant(value, kVariantNames);
  if (!variant) return std::unexpected(variant.error());
  // variant->first is the position of the variant name, and variant->second is the value holding
  // its fields.
  return read_variant_fields(variant->first, *variant->second, depth);
}

Status read_freq_dict(const Value& value, FreqDict& out) {
  auto fields = json::record_fields(value, kFreqDict);
  if (!fields) return std::unexpected(fields.error());
  // The mapping must be a JSON object whose keys are the words and whose values are tag names.
  const json::Object* mapping = (*fields)[0]->as_object();
  if (mapping == nullptr) return std::unexpected(json::type_error(*(*fields)[0], "a map"));
  out.mapping.reserve(mapping->size());
  for (const json::Member& m : *mapping) {
    UPOS tag{};
    TORVEL_TRY(read_tag(m.value, tag));
    out.mapping.insert_or_assign(m.key, tag);  // a repeated word keeps its later tag
  }
  return {};
}

Status read_patch(const Value& value, Patch& out) {
  auto fields = json::record_fields(value, kPatch);
  if (!fields) return std::unexpected(fields.error());
  TORVEL_TRY(read_tag(*(*fields)[0], out.from));
  TORVEL_TRY(read_tag(*(*fields)[1], out.to));
  // A patch's criteria start at depth 0.
  auto criteria = read_criteria(*(*fields)[2], 0);
  if (!criteria) return std::unexpected(criteria.error());
  out.criteria = std::move(*criteria);
  return {};
}

}  // namespace

std::expected<TaggerModel, std::string> tagger_model_read(std::string_view text) {
  auto doc = json::parse(text);
  if (!doc) return std::unexpected(doc.error());
  auto fields = json::record_fields(*doc, kModel);
  if (!fields) return std::unexpected(fields.error());
  TaggerModel model;
  TORVEL_TRY(read_freq_dict(*(*fields)[0], model.base));
  // Patches are kept in file order, which is the order in which tag_words applies them, so
  // reordering the file changes the tagging.
  const json::Array* patches = (*fields)[1]->as_array();
  if (patches == nullptr) return std::unexpected(json::type_error(*(*fields)[1], "a sequence"));
  model.patches.reserve(patches->size());
  for (const Value& p : *patches) {
    Patch patch;
    TORVEL_TRY(read_patch(p, patch));
    model.patches.push_back(std::move(patch));
  }
  return model;
}

std::shared_ptr<const TaggerModel> tagger_model_load() {
  // C++ runs this local static's initializer once, even when first calls come from several
  // threads, so the embedded JSON is parsed at most once.
  static const std::shared_ptr<const TaggerModel> model = [] {
    auto bytes = embedded::tagger_model("data/tagger-model.json");
    if (!bytes) fatal("the built-in tagger model is missing");
    // Built as mutable, filled, then returned as a pointer to const, so callers cannot change the
    // shared model.
    auto model = std::make_shared<TaggerModel>();
    auto read = tagger_model_read(*bytes);
    if (!read) fatal(fmt::format("the built-in tagger model does not read: {}", read.error()));
    *model = std::move(*read);
    return std::shared_ptr<const TaggerModel>(std::move(model));
  }();
  return model;
}

}  // namespace torvel
