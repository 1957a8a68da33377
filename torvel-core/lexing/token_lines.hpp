// Tokens as short lines ("W word", "P Comma", "Space 2"), which make tables
// of expected tokens easy to read in tests.
#pragma once

#include <fmt/format.h>

#include <string>

#include "torvel-core/lexing/token.hpp"

namespace torvel {

// One short line per token: the kind, its payload and its text.
inline std::string token_line(const Token& t, CharSlice source) {
  // Computed for every kind, so even a Space or ParagraphBreak token stops the program if its span
  // falls outside the source.
  const std::string text = span_content_string(t.span, source);
  // One overload per TokenType alternative. std::visit needs them all, so a new token kind must
  // get a line here.
  struct Visitor {
    const std::string& text;
    std::string operator()(const Word&) const { return "W " + text; }
    std::string operator()(const Punctuation& p) const {
      // Currency marks print their currency rather than the kind, as in "P Euro".
      if (p.kind == PunctuationKind::Currency) return fmt::format("P {}", currency_name(p.currency));
      // Checked before the kind name, so a mark with a twin prints its partner's index, as in "P
      // Quote>7".
      if (p.twin) return fmt::format("P Quote>{}", *p.twin);
      return fmt::format("P {}", punctuation_name(p.kind));
    }
    std::string operator()(const Decade&) const { return "Decade " + text; }
    std::string operator()(const Number& n) const {
      static constexpr const char* suffixes[] = {"th", "st", "nd", "rd"};
      // The suffixes array follows OrdinalSuffix order. An ordinal prints only its value and
      // suffix, as "N 4 th", while other numbers print precision and radix, as "N 3.5 p1 r10".
      if (n.suffix) return fmt::format("N {} {}", n.value, suffixes[static_cast<int>(*n.suffix)]);
      return fmt::format("N {} p{} r{}", n.value, n.precision, n.radix);
    }
    std::string operator()(const Space& s) const { return fmt::format("Space {}", s.count); }
    std::string operator()(const Newline& s) const { return fmt::format("Newline {}", s.count); }
    std::string operator()(const EmailAddress&) const { return "Email " + text; }
    std::string operator()(const Url&) const { return "Url " + text; }
    std::string operator()(const Hostname&) const { return "Host " + text; }
    std::string operator()(const Unlintable&) const { return "Unlintable " + text; }
    std::string operator()(const ParagraphBreak&) const { return "ParagraphBreak"; }
    std::string operator()(const Regexish&) const { return "Regexish " + text; }
  };
  return std::visit(Visitor{text}, t.kind);
}

}  // namespace torvel
