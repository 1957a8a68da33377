#pragma once

#include <cstdint>
#include <optional>

namespace torvel {

enum class Currency : std::uint8_t {
  Dollar, Cent, Euro, Ruble, Lira, Pound, Yen, Baht, Won, Kip, Rupee,
};

enum class PunctuationKind : std::uint8_t {
  DegreeSign, Ellipsis, EnDash, EmDash, Ampersand, Period, Bang, Question, Colon, Semicolon,
  Quote, Comma, Hyphen, OpenSquare, CloseSquare, OpenRound, CloseRound, OpenCurly, CloseCurly,
  Hash, Apostrophe, Percent, ForwardSlash, Backslash, LessThan, GreaterThan, Equal, Star, Tilde,
  At, Caret, Plus, Currency, Pipe, Underscore, Acute, OpenSingleQuote, Prime, DoublePrime,
  Backtick,
};

// A punctuation mark. Only Quote (its paired quote's token index) and
// Currency carry data; equality compares that data for those two kinds.
struct Punctuation {
  PunctuationKind kind = PunctuationKind::Period;
  Currency currency = Currency::Dollar;  // Currency only
  std::optional<std::uint64_t> twin;     // Quote only

  constexpr Punctuation() = default;
  constexpr Punctuation(PunctuationKind k) : kind(k) {}
  static constexpr Punctuation of(Currency c) {
    Punctuation p(PunctuationKind::Currency);
    p.currency = c;
    return p;
  }

  friend constexpr bool operator==(const Punctuation& a, const Punctuation& b) {
    if (a.kind != b.kind) return false;
    if (a.kind == PunctuationKind::Quote) return a.twin == b.twin;
    if (a.kind == PunctuationKind::Currency) return a.currency == b.currency;
    return true;
  }
};

// Variant names, as the developer tool prints them.
const char* punctuation_name(PunctuationKind kind);
const char* currency_name(Currency currency);

// The punctuation mark of one character; the three double quotes are not
// in this table (the lexer makes them quotes itself).
std::optional<Punctuation> lex_punctuation(char32_t c);

}  // namespace torvel
