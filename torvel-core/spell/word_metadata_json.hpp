// Word metadata read from the engine's built-in JSON: each record as an
// object or as an array of its fields, flag sets as "A|B|0x40" strings and
// enumerations by name.
#pragma once

#include "torvel-core/json/record.hpp"
#include "torvel-core/spell/word_metadata.hpp"

namespace torvel {

json::Result<DictWordMetadata> read_word_metadata(const json::Value& value);
json::Result<CanonicalWordId> read_canonical_word_id(const json::Value& value);
json::Result<UPOS> read_upos(const json::Value& value);
json::Result<VerbFormFlags> read_verb_form_flags(const json::Value& value);
json::Result<OrthFlags> read_orth_flags(const json::Value& value);
json::Result<DialectFlags> read_dialect_flags(const json::Value& value);

}  // namespace torvel
