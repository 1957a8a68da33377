// Hides secrets and personal data behind numbered placeholders before text
// goes to a cloud model, and puts them back into the answer.
#pragma once

#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "core/regex.hpp"

namespace redact {

// Placeholder ("[EMAIL_0]") to the text it hides. One map serves one model
// request: every text sent with it and every answer restored through it.
using RedactionMap = std::map<std::string, std::string, std::less<>>;

struct RedactionPattern {
  std::string_view category;  // "SECRET", "EMAIL", "IBAN" or "CARD"
  core::Regex regex;
};

// The patterns in the order they are applied, built once per process.
std::span<const RedactionPattern> redaction_patterns();

// Replaces every match by "[CATEGORY_n]", n being the map's size at that
// moment, and records it. Placeholders this call has put in are never
// matched again by a later pattern.
std::string redact_text(std::string_view text, RedactionMap& map);

// Puts the hidden text back for every placeholder of the map, in one pass:
// restored text is never searched again, so each placeholder is replaced
// exactly once whatever the map holds. Placeholders the model altered stay.
std::string restore_placeholders(std::string_view text, const RedactionMap& map);

}  // namespace redact
