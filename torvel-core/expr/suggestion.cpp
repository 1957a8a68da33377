/*
 * Builds replacement suggestions whose letters copy the case of the text they replace.
 * MatchCaseChars walks the template one character at a time. For each letter it scans the matched
 * text forward to its next cased character and takes that character's case; when the matched text
 * runs out, it keeps the last case taken. A full case mapping may turn one character into several,
 * so the extras wait in a pending buffer for the following calls. The replace functions drain the
 * stream into a ReplaceWith suggestion.
 */
#include "torvel-core/expr/suggestion.hpp"

#include "torvel-core/lexing/chars.hpp"

namespace torvel {

namespace {

bool is_template_letter(char32_t c) { return is_ascii_letter(c) || (c > 0xA9 && is_alphabetic(c)); }

}  // namespace

CharString char_case_map(CaseTarget target, char32_t c) {
  CharString out;
  append_full_case(out, c, target == CaseTarget::Upper);
  return out;
}

std::optional<char32_t> MatchCaseChars::next() {
  // Characters left over from an earlier multi-character mapping are returned before the template
  // advances.
  if (pending_at_ < pending_.size()) return pending_[pending_at_++];
  if (t_ == templ_.size()) return std::nullopt;
  const char32_t t = templ_[t_++];
  // Non-letters in the template leave m_ and target_ alone, and uncased matched characters such as
  // spaces or digits are skipped. Example: "awhile" over "A While" takes A for "a", skips the
  // space and takes W for "w", then lower case for the rest, giving "AWhile".
  if (is_template_letter(t)) {
    while (m_ < matched_.size()) {
      const char32_t m = matched_[m_++];
      if ((m >= U'A' && m <= U'Z') || (m >= 0x80 && has_uppercase_property(m))) {
        target_ = CaseTarget::Upper;
        break;
      }
      if ((m >= U'a' && m <= U'z') || (m >= 0x80 && has_lowercase_property(m))) {
        target_ = CaseTarget::Lower;
        break;
      }
    }
  }
  // Every template character goes through the case map; uncased ones such as '7' map to
  // themselves. Element 0 is returned now, so reading resumes at 1. For example, ß towards upper
  // gives "SS": 'S' now and 'S' on the next call.
  pending_ = char_case_map(target_, t);
  pending_at_ = 1;
  return pending_[0];
}

Suggestion replace_with_match_case(std::u32string templ, std::u32string_view matched) {
  MatchCaseChars stream(templ, matched);
  CharString buffer;
  while (auto c = stream.next()) buffer.push_back(*c);
  return Suggestion::replace_with(std::u32string(buffer.view()));
}

Suggestion replace_with_match_case_str(std::string_view templ, std::u32string_view matched) {
  return replace_with_match_case(decode_utf8(templ), matched);
}

std::vector<Suggestion> replace_each_with_match_case(const std::vector<std::u32string>& candidates,
                                                     std::u32string_view matched) {
  std::vector<Suggestion> out;
  out.reserve(candidates.size());
  for (const auto& c : candidates) out.push_back(replace_with_match_case(c, matched));
  return out;
}

}  // namespace torvel
