/*
 * Checks an answer against two named house-style packs. Each pack id maps to its own fixed table
 * of banned terms. pack_flags lower-cases the text once and reports every table term that occurs
 * as a substring. It then adds an em-dash message (product pack only), an exclamation-mark message
 * (both packs) and, for the product pack, a reminder to name the product in full. Any other id
 * gives no messages.
 */
#include "core/pack_checks.hpp"

#include <array>

#include "core/text.hpp"

namespace core {

namespace {

constexpr std::array<std::string_view, 24> kProductTerms = {
    "seamless",      "leverage",     "robust",          "powerful",      "cutting-edge",    "revolutionary",
    "world-class",   "effortless",   "unlock",          "supercharge",   "best-in-class",   "game-changing",
    "frictionless",  "turnkey",      "next-generation", "military-grade", "ai-powered",     "estate",
    "empower",       "ethical ai",   "one-click",       "compliant",     "endpoints",       "every ai app",
};

constexpr std::array<std::string_view, 9> kFirmTerms = {
    "ethical ai",    "revolutionary", "game-changing", "next-generation",         "best-in-class",
    "leverage",      "synergize",     "harness the power of ai", "empower",
};

constexpr std::string_view kEmDash = "\u2014";
// At 161 characters the first-mention reminder applies; at 160 it does not.
constexpr std::size_t kFirstMentionMinChars = 161;

}  // namespace

std::span<const std::string_view> pack_banned_terms(std::string_view pack_id) {
  if (pack_id == "vantorix") return kProductTerms;
  if (pack_id == "brisken_ai") return kFirmTerms;
  return {};
}

std::vector<std::string> pack_flags(std::string_view text, std::string_view pack_id) {
  const bool product = pack_id == "vantorix";
  // Pack ids are compared exactly, so "Vantorix" has no rules.
  if (!product && pack_id != "brisken_ai") return {};
  const std::string lower = to_lower(text);
  std::vector<std::string> flags;
  for (const std::string_view term : pack_banned_terms(pack_id)) {
    // This is a plain substring test, so "unlock" is found inside "unlocked". Each term gives at
    // most one message, in table order, however often it occurs.
    if (lower.find(term) != std::string::npos) flags.push_back("Avoid \u201C" + std::string(term) + "\u201D");
  }
  // The em dash is searched in the original bytes; an en dash (U+2013) does not match.
  if (product && text.find(kEmDash) != std::string_view::npos) flags.emplace_back("Remove em dash");
  // Only the ASCII '!' counts, and any number of them gives a single message.
  if (text.find('!') != std::string_view::npos) flags.emplace_back("No exclamation marks");
  // The reminder needs four things: the product name appears, neither the full name nor "the" plus
  // the tagline appears in any case, and the text is at least 161 characters long by char_count,
  // so a two-byte character counts once.
  if (product && lower.find("vantorix") != std::string::npos &&
      lower.find("brisken ai vantorix") == std::string::npos &&
      lower.find("the " + std::string(kProductTaglineLower)) == std::string::npos &&
      char_count(text) >= kFirstMentionMinChars) {
    flags.push_back("First mention: \u201CBrisken AI Vantorix, the " + std::string(kProductTagline) + "\u201D");
  }
  return flags;
}

}  // namespace core
