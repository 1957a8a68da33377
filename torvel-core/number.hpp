// Number tokens and currency amounts written back as text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "torvel-core/lexing/punctuation.hpp"
#include "torvel-core/lexing/token.hpp"

namespace torvel {

// More digits after the point than this are not written; the precision
// comes from the user's text, so such a number has no text form.
inline constexpr std::uint64_t max_format_precision = 65535;

// "0xFF" for radix 16 (the value cut to an unsigned 64-bit integer);
// otherwise the decimal value with exactly `precision` digits after the
// point, then the ordinal suffix. None when the precision is above
// max_format_precision.
std::optional<std::string> format_number(const Number& number);

// The number with its currency symbol on the side the currency writes it:
// "$12", "€3.50", "3.50 ₽". None when the number has no text form.
std::optional<std::string> format_currency_amount(Currency currency, const Number& number);

}  // namespace torvel
