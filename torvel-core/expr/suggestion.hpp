// Proposed fixes of a finding, and the copying of a matched text's letter
// case onto a replacement.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "torvel-core/lexing/char_string.hpp"

namespace torvel {

// The tags are fixed: ReplaceWith 0, InsertAfter 1, Remove 2.
enum class SuggestionKind : std::uint8_t { ReplaceWith = 0, InsertAfter = 1, Remove = 2 };

// One fix; the span it applies to is the span of the lint that carries it.
struct Suggestion {
  SuggestionKind kind = SuggestionKind::Remove;
  std::u32string chars;  // empty for Remove

  static Suggestion replace_with(std::u32string chars) { return {SuggestionKind::ReplaceWith, std::move(chars)}; }
  static Suggestion insert_after(std::u32string chars) { return {SuggestionKind::InsertAfter, std::move(chars)}; }
  static Suggestion remove() { return {}; }
  friend bool operator==(const Suggestion&, const Suggestion&) = default;
};

enum class CaseTarget : std::uint8_t { Lower, Upper };

// The full Unicode case mapping of one character towards the target: one to
// three characters; a character without a mapping comes back unchanged.
CharString char_case_map(CaseTarget target, char32_t c);

// The lazy stream behind replace_with_match_case: each template letter
// takes the case of the matched text's next cased character; other
// template characters consume nothing.
class MatchCaseChars {
 public:
  MatchCaseChars(std::u32string_view templ, std::u32string_view matched) : templ_(templ), matched_(matched) {}
  // The next output character, or nothing at the end.
  std::optional<char32_t> next();

 private:
  std::u32string_view templ_;
  std::u32string_view matched_;
  std::size_t t_ = 0;
  std::size_t m_ = 0;
  CaseTarget target_ = CaseTarget::Lower;
  CharString pending_;
  std::size_t pending_at_ = 0;
};

inline std::optional<char32_t> match_case_chars_next(MatchCaseChars& stream) { return stream.next(); }

// The template with the letter case of the matched text applied.
Suggestion replace_with_match_case(std::u32string templ, std::u32string_view matched);
Suggestion replace_with_match_case_str(std::string_view templ, std::u32string_view matched);
std::vector<Suggestion> replace_each_with_match_case(const std::vector<std::u32string>& candidates,
                                                     std::u32string_view matched);

}  // namespace torvel
