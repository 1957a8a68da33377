/*
 * Reads the JSON attribute file into written-form rules, compiles their condition texts into
 * matchers, and expands word-list entries into a word map. The readers check each JSON record
 * against a field spec and report the first fault as text. `read_attribute_file` turns that text
 * into a `MalformedJson` error with a line and column. Expansion merges property and rule metadata
 * into the entry's base record, derives words through each rule's replacements, and re-expands
 * cross-product results with a reduced flag set. Targets that depend on the base are applied only
 * once the base record is stored.
 */
#include "torvel-core/spell/rune/attribute_list.hpp"

#include <algorithm>
#include <cstdio>

#include "torvel-core/json/record.hpp"
#include "torvel-core/spell/word_metadata_json.hpp"

namespace torvel {

namespace {

using json::Fields;
using json::FieldSpec;
using json::Presence;
using json::RecordSpec;
using json::Result;
using json::Status;
using json::Value;

// Readers index the fields by their position in these arrays, so reordering entries here breaks
// them. Optional fields come back as null pointers when absent.
constexpr FieldSpec root_fields[] = {{"affixes", Presence::Required}, {"properties", Presence::Required}};
constexpr RecordSpec root_spec{"struct HumanReadableAttributeList",
                               "struct HumanReadableAttributeList with 2 elements", root_fields};
constexpr FieldSpec expansion_fields[] = {{"kind", Presence::Required},
                                          {"cross_product", Presence::Required},
                                          {"replacements", Presence::Required},
                                          {"target", Presence::Required},
                                          {"base_metadata", Presence::Required}};
constexpr RecordSpec expansion_spec{"struct HumanReadableExpansion", "struct HumanReadableExpansion with 5 elements",
                                    expansion_fields};
constexpr FieldSpec replacement_fields[] = {
    {"remove", Presence::Required}, {"add", Presence::Required}, {"condition", Presence::Required}};
constexpr RecordSpec replacement_spec{"struct HumanReadableAffixReplacement",
                                      "struct HumanReadableAffixReplacement with 3 elements", replacement_fields};
constexpr FieldSpec target_fields[] = {{"metadata", Presence::Required}, {"if_base", Presence::Optional}};
constexpr RecordSpec target_spec{"struct MetadataExpansion", "struct MetadataExpansion with 2 elements",
                                 target_fields};
constexpr FieldSpec property_fields[] = {{"propagate", Presence::Optional}, {"metadata", Presence::Required}};
constexpr RecordSpec property_spec{"struct Property", "struct Property with 2 elements", property_fields};

template <class T, class F>
Status read_list(const Value& value, std::vector<T>& out, F&& read_one) {
  // A non-array is a type error. An item that fails stops the read, leaving the items read so far
  // in `out`.
  const json::Array* array = value.as_array();
  if (array == nullptr) return std::unexpected(json::type_error(value, "a sequence"));
  for (const Value& v : *array) {
    auto item = read_one(v);
    if (!item) return std::unexpected(std::move(item).error());
    out.push_back(std::move(*item));
  }
  return {};
}

Result<MetadataExpansion> read_target(const Value& value) {
  auto fields = json::record_fields(value, target_spec);
  if (!fields) return std::unexpected(fields.error());
  MetadataExpansion t;
  auto metadata = read_word_metadata(*(*fields)[0]);
  if (!metadata) return std::unexpected(metadata.error());
  t.metadata = std::move(*metadata);
  // An explicit JSON null counts as absent, so the target is then unconditional.
  if (const Value* if_base = (*fields)[1]; if_base != nullptr && !if_base->is_null()) {
    auto m = read_word_metadata(*if_base);
    if (!m) return std::unexpected(m.error());
    t.if_base = std::move(*m);
  }
  return t;
}

Result<HumanReadableAffixReplacement> read_replacement(const Value& value) {
  auto fields = json::record_fields(value, replacement_spec);
  if (!fields) return std::unexpected(fields.error());
  HumanReadableAffixReplacement r;
  TORVEL_TRY(json::read_string(*(*fields)[0], r.remove));
  TORVEL_TRY(json::read_string(*(*fields)[1], r.add));
  TORVEL_TRY(json::read_string(*(*fields)[2], r.condition));
  return r;
}

Result<HumanReadableExpansion> read_expansion(const Value& value) {
  auto fields = json::record_fields(value, expansion_spec);
  if (!fields) return std::unexpected(fields.error());
  HumanReadableExpansion e;
  // The variant index follows this array: 0 is suffix, 1 is prefix.
  static constexpr std::string_view kinds[] = {"suffix", "prefix"};
  auto kind = json::read_unit_variant(*(*fields)[0], kinds);
  if (!kind) return std::unexpected(kind.error());
  e.kind = *kind == 0 ? AffixKind::Suffix : AffixKind::Prefix;
  TORVEL_TRY(json::read_bool(*(*fields)[1], e.cross_product));
  TORVEL_TRY(read_list(*(*fields)[2], e.replacements, read_replacement));
  TORVEL_TRY(read_list(*(*fields)[3], e.target, read_target));
  auto base = read_word_metadata(*(*fields)[4]);
  if (!base) return std::unexpected(base.error());
  e.base_metadata = std::move(*base);
  return e;
}

Result<Property> read_property(const Value& value) {
  auto fields = json::record_fields(value, property_spec);
  if (!fields) return std::unexpected(fields.error());
  Property p;
  // When absent, `propagate` keeps its default of false.
  if (const Value* propagate = (*fields)[0]) TORVEL_TRY(json::read_bool(*propagate, p.propagate));
  auto metadata = read_word_metadata(*(*fields)[1]);
  if (!metadata) return std::unexpected(metadata.error());
  p.metadata = std::move(*metadata);
  return p;
}

// A map keyed by one-char flags; a flag given twice keeps the later value.
template <class T, class F>
Status read_flag_map(const Value& value, std::unordered_map<char32_t, T>& out, F&& read_one) {
  const json::Object* object = value.as_object();
  if (object == nullptr) return std::unexpected(json::type_error(value, "a map"));
  for (const json::Member& member : *object) {
    // The key is measured in decoded characters, so a multibyte UTF-8 flag such as "é" passes as
    // one character.
    std::u32string key = decode_utf8(member.key);
    // The reader's status carries text, so the flag error is stored as its message.
    if (key.size() != 1) return std::unexpected(RuneError{RuneError::AffixFlag{}}.text());
    auto item = read_one(member.value);
    if (!item) return std::unexpected(std::move(item).error());
    out.insert_or_assign(key[0], std::move(*item));
  }
  return {};
}

Result<HumanReadableAttributeList> read_root(const Value& value) {
  auto fields = json::record_fields(value, root_spec);
  if (!fields) return std::unexpected(fields.error());
  HumanReadableAttributeList list;
  TORVEL_TRY(read_flag_map(*(*fields)[0], list.affixes, read_expansion));
  TORVEL_TRY(read_flag_map(*(*fields)[1], list.properties, read_property));
  return list;
}

// Where the reader stopped: the position it names for a syntax fault, else
// the end of the text, since record faults are found after the whole text
// has been read.
std::pair<std::size_t, std::size_t> fault_position(std::string_view text, const std::string& message) {
  std::size_t line = 0, column = 0;
  // Parser messages that name " at line L column C" give the position directly, and `sscanf` must
  // read both numbers for it to be used.
  if (auto at = message.find(" at line "); at != std::string::npos &&
                                           std::sscanf(message.c_str() + at, " at line %zu column %zu", &line,
                                                       &column) == 2)
    return {line, column};
  line = 1;
  column = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      ++column;
    }
  }
  return {line, column};
}

}  // namespace

// Both syntax faults and record faults go through the same `fail`, so both become `MalformedJson`.
std::expected<HumanReadableAttributeList, RuneError> read_attribute_file(std::string_view text) {
  auto fail = [&](std::string message) {
    auto [line, column] = fault_position(text, message);
    return std::unexpected(RuneError{RuneError::MalformedJson{std::move(message), line, column}});
  };
  auto value = json::parse(text);
  if (!value) return fail(std::move(value).error());
  auto list = read_root(*value);
  if (!list) return fail(std::move(list).error());
  return std::move(*list);
}

// Properties pass through unchanged, and only conditions are compiled. The first bad condition
// aborts the whole list, and with several bad ones, which is reported depends on the map's
// iteration order.
std::expected<AttributeList, MatcherError> AttributeList::from_human_readable(HumanReadableAttributeList list) {
  AttributeList out;
  out.properties = std::move(list.properties);
  for (auto& [flag, h] : list.affixes) {
    Expansion e{h.kind, h.cross_product, {}, std::move(h.target), std::move(h.base_metadata)};
    for (const auto& r : h.replacements) {
      auto condition = Matcher::parse(r.condition);
      if (!condition) return std::unexpected(condition.error());
      // Remove and add texts are decoded to UTF-32 so they compare with words character by
      // character.
      e.replacements.push_back({decode_utf8(r.remove), decode_utf8(r.add), std::move(*condition)});
    }
    out.affixes.emplace(flag, std::move(e));
  }
  return out;
}

namespace {

// `target` points into a rule held by the `AttributeList`, so it is valid only while that list
// lives. The word is held by value.
struct PendingTarget {
  CharString word;
  const MetadataExpansion* target;
};

WordMapEntry entry_with(CharSlice word, DictWordMetadata metadata) {
  WordMapEntry e = WordMap::entry_new(CharString(word));
  e.metadata = std::move(metadata);
  return e;
}

// The condition is tested on the word before anything is removed. Example: suffix remove "y", add
// "ier" on "happy" yields "happ" + "ier" = "happier".
std::optional<CharString> derive(CharSlice word, const AffixReplacement& r, AffixKind kind) {
  if (!r.condition.matches(word, kind)) return std::nullopt;
  CharString out;
  if (kind == AffixKind::Suffix) {
    // A remove text that is not at the word's end derives nothing, even when the condition fits.
    if (!word.ends_with(r.remove)) return std::nullopt;
    out.append(word.substr(0, word.size() - r.remove.size()));
    out.append(r.add);
  } else {
    if (!word.starts_with(r.remove)) return std::nullopt;
    out.append(r.add);
    out.append(word.substr(r.remove.size()));
  }
  return out;
}

}  // namespace

namespace {

// `extra` is what the caller merges into the entry's stored record once
// the expansion is done (the derived word's own targets), with the stored
// values winning.
void expand(const AttributeList& attributes, WordListEntry entry, WordMap& words, DictWordMetadata* extra) {
  // No reserve here: room for a few more entries each time would make the
  // map's storage grow one step at a time. The build reserves once instead.
  const CharSlice word = entry.word.view();
  // `base` starts with the entry's orthography flags, then gains property metadata, then each
  // fitting affix rule's base metadata.
  DictWordMetadata base;
  base.orth_info = orth_flags_of_word(word);
  const CanonicalWordId base_id{word_hash(word)};

  // All properties are merged before any affix rule runs, so rule base metadata comes after them.
  // The same flag may be both a property and an affix.
  for (char32_t flag : entry.flags)
    if (auto p = attributes.properties.find(flag); p != attributes.properties.end())
      metadata_merge(base, p->second.metadata);

  std::vector<PendingTarget> pending;
  for (char32_t flag : entry.flags) {
    auto found = attributes.affixes.find(flag);
    if (found == attributes.affixes.end()) continue;
    const Expansion& rule = found->second;
    // The rule marks the base even if none of its replacements fit the word.
    metadata_merge(base, rule.base_metadata);

    // Few replacements per rule, so a list keyed by word does.
    std::vector<std::pair<CharString, DictWordMetadata>> derived;
    for (const AffixReplacement& r : rule.replacements) {
      std::optional<CharString> w = derive(word, r, rule.kind);
      if (!w) continue;
      // Replacements that produce the same word share one record, so their targets merge together.
      auto at = std::find_if(derived.begin(), derived.end(), [&](const auto& d) { return d.first == *w; });
      if (at == derived.end()) {
        derived.emplace_back(*w, DictWordMetadata{});
        at = derived.end() - 1;
      }
      for (const MetadataExpansion& t : rule.target) {
        // Unconditional targets apply at once. Conditional ones wait, because the base record is
        // only final once stored.
        if (!t.if_base)
          metadata_merge(at->second, t.metadata);
        else
          pending.push_back({at->first, &t});
      }
    }

    // Nested calls receive the properties that propagate (all properties for a prefix rule) and
    // only the affix flags of the other kind. So after a prefix, the suffix level passes on no
    // affix flags, and nesting stops by the third level.
    if (rule.cross_product) {
      std::u32string next;
      for (char32_t f : entry.flags)
        if (auto p = attributes.properties.find(f);
            p != attributes.properties.end() && (p->second.propagate || rule.kind == AffixKind::Prefix))
          next.push_back(f);
      for (char32_t f : entry.flags)
        if (auto a = attributes.affixes.find(f); a != attributes.affixes.end() && a->second.kind != rule.kind)
          next.push_back(f);
      for (auto& [w, r] : derived) {
        // The link is set before recursing, so `r`, passed as the caller's extra, carries it into
        // the stored record.
        r.derived_from.insert(base_id);
        // The nested expansion stores w; what it stores wins over r.
        expand(attributes, WordListEntry{w, next}, words, &r);
      }
    } else {
      for (auto& [w, r] : derived) {
        r.derived_from.insert(base_id);
        // Without cross product, the derived word is stored with only its targets and the link: no
        // properties and no orthography flags.
        words.insert(entry_with(w, std::move(r)));
      }
    }
  }

  // The stored values win over the base metadata; merged either way round
  // the same fields and flags are set, and that is all the if_base test
  // looks at, so the stored record after the insert serves for it.
  if (pending.empty()) {
    // Nothing tests the record any more, so the caller's part can go in
    // with it: stored values first, then the base, then the caller's.
    if (extra != nullptr) metadata_merge(base, *extra);
    words.insert(entry_with(word, std::move(base)));
    return;
  }
  words.insert(entry_with(word, std::move(base)));
  // This is a copy, since the inserts below may change the stored record.
  const DictWordMetadata a = *words.get_exact_metadata(word);
  for (const PendingTarget& p : pending)
    if (metadata_merge_into(a, *p.target->if_base) == a) words.insert(entry_with(p.word, p.target->metadata));
  // The caller's part goes in last, after the `if_base` checks have used the stored record.
  if (extra != nullptr) words.insert(entry_with(word, std::move(*extra)));
}

}  // namespace

// A top-level entry has no caller record to merge.
void attribute_list_expand(const AttributeList& attributes, WordListEntry entry, WordMap& words) {
  expand(attributes, std::move(entry), words, nullptr);
}

}  // namespace torvel
