/*
 * Maps single characters to punctuation marks and gives each punctuation kind and currency a
 * printable name. Both name functions index a fixed array by the enum's underlying value, so each
 * array must list its names in the same order as its enum. lex_punctuation is a plain switch with
 * no shared state.
 */
#include "torvel-core/lexing/punctuation.hpp"

namespace torvel {

const char* punctuation_name(PunctuationKind kind) {
  // Positions follow the PunctuationKind declaration. Comma has underlying value 11, so names[11]
  // is "Comma". A kind added to the enum needs its name added here at the same position.
  static constexpr const char* names[] = {
      "DegreeSign", "Ellipsis", "EnDash", "EmDash", "Ampersand", "Period", "Bang", "Question",
      "Colon", "Semicolon", "Quote", "Comma", "Hyphen", "OpenSquare", "CloseSquare", "OpenRound",
      "CloseRound", "OpenCurly", "CloseCurly", "Hash", "Apostrophe", "Percent", "ForwardSlash",
      "Backslash", "LessThan", "GreaterThan", "Equal", "Star", "Tilde", "At", "Caret", "Plus",
      "Currency", "Pipe", "Underscore", "Acute", "OpenSingleQuote", "Prime", "DoublePrime",
      "Backtick"};
  return names[static_cast<std::size_t>(kind)];
}

const char* currency_name(Currency currency) {
  // Same scheme for Currency: Euro is value 2, so its name is names[2].
  static constexpr const char* names[] = {"Dollar", "Cent", "Euro", "Ruble", "Lira", "Pound",
                                          "Yen", "Baht", "Won", "Kip", "Rupee"};
  return names[static_cast<std::size_t>(currency)];
}

// Several characters can share a kind, and Quote is never produced here. A currency symbol gives
// kind Currency, with the currency set by Punctuation::of.
std::optional<Punctuation> lex_punctuation(char32_t c) {
  using K = PunctuationKind;
  switch (c) {
    case U'\u00B0': return K::DegreeSign;
    case U'\u2026': return K::Ellipsis;
    case U'\u2013': return K::EnDash;
    case U'\u2014': return K::EmDash;
    case U'&': return K::Ampersand;
    case U'.': return K::Period;
    case U'!': return K::Bang;
    case U'?': return K::Question;
    case U':': return K::Colon;
    case U';': return K::Semicolon;
    // The ASCII comma, the ideographic comma and the fullwidth comma all lex as one Comma.
    case U',': case U'\u3001': case U'\uFF0C': return K::Comma;
    case U'-': return K::Hyphen;
    case U'[': return K::OpenSquare;
    case U']': return K::CloseSquare;
    case U'(': return K::OpenRound;
    case U')': return K::CloseRound;
    case U'{': return K::OpenCurly;
    case U'}': return K::CloseCurly;
    case U'#': return K::Hash;
    // The right single quotation mark counts as an apostrophe, while its opening partner lexes as
    // OpenSingleQuote.
    case U'\'': case U'\u2019': return K::Apostrophe;
    case U'%': return K::Percent;
    case U'/': return K::ForwardSlash;
    case U'\\': return K::Backslash;
    case U'<': return K::LessThan;
    case U'>': return K::GreaterThan;
    case U'=': return K::Equal;
    case U'*': return K::Star;
    case U'~': return K::Tilde;
    case U'@': return K::At;
    case U'^': return K::Caret;
    case U'+': return K::Plus;
    case U'|': return K::Pipe;
    case U'_': return K::Underscore;
    case U'\u00B4': return K::Acute;
    case U'\u2018': return K::OpenSingleQuote;
    case U'\u2032': return K::Prime;
    case U'\u2033': return K::DoublePrime;
    case U'`': return K::Backtick;
    case U'$': return Punctuation::of(Currency::Dollar);
    case U'\u00A2': return Punctuation::of(Currency::Cent);
    case U'\u20AC': return Punctuation::of(Currency::Euro);
    case U'\u20BD': return Punctuation::of(Currency::Ruble);
    case U'\u20BA': return Punctuation::of(Currency::Lira);
    case U'\u00A3': return Punctuation::of(Currency::Pound);
    case U'\u00A5': return Punctuation::of(Currency::Yen);
    case U'\u0E3F': return Punctuation::of(Currency::Baht);
    case U'\u20A9': return Punctuation::of(Currency::Won);
    case U'\u20AD': return Punctuation::of(Currency::Kip);
    case U'\u20B9': return Punctuation::of(Currency::Rupee);
    // Any other character gives no mark, the double quotes among them.
    default: return std::nullopt;
  }
}

}  // namespace torvel
