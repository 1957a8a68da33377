#include "torvel-core/number.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <system_error>

#include "torvel-core/lexing/fatal.hpp"

namespace torvel {
namespace {

// Drops the fraction; negative and not-a-number values give 0, values
// beyond the type its largest value.
std::uint64_t saturating_u64(double value) {
  if (!(value > 0)) return 0;
  if (value >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(value);
}

std::string_view suffix_text(OrdinalSuffix suffix) {
  switch (suffix) {
    case OrdinalSuffix::Th: return "th";
    case OrdinalSuffix::St: return "st";
    case OrdinalSuffix::Nd: return "nd";
    case OrdinalSuffix::Rd: return "rd";
  }
  return "";
}

// Exact and locale-independent (the desktop may set a decimal comma); fmt
// drops digits beyond a few hundred places.
std::string fixed_decimal(double value, int precision) {
  // A double's integer part has at most 309 digits.
  std::string out(static_cast<std::size_t>(precision) + 320, '\0');
  const auto [end, error] =
      std::to_chars(out.data(), out.data() + out.size(), value, std::chars_format::fixed, precision);
  if (error != std::errc()) fatal("number text does not fit its buffer");
  out.resize(static_cast<std::size_t>(end - out.data()));
  return out;
}

struct Symbol {
  std::string_view text;
  bool after;  // written after the number, with a space
};

Symbol currency_symbol(Currency currency) {
  switch (currency) {
    case Currency::Dollar: return {"$", false};
    case Currency::Cent: return {"¢", false};
    case Currency::Euro: return {"€", false};
    case Currency::Ruble: return {"₽", true};
    case Currency::Lira: return {"₺", true};
    case Currency::Pound: return {"£", false};
    case Currency::Yen: return {"¥", false};
    case Currency::Baht: return {"฿", true};
    case Currency::Won: return {"₩", true};
    case Currency::Kip: return {"₭", false};
    case Currency::Rupee: return {"₹", false};
  }
  return {"$", false};  // a byte outside the enumeration
}

}  // namespace

std::optional<std::string> format_number(const Number& number) {
  std::string out;
  if (number.radix == 16) {
    out = fmt::format("0x{:X}", saturating_u64(number.value));
  } else if (number.precision > max_format_precision) {
    return std::nullopt;
  } else {
    out = fixed_decimal(number.value, static_cast<int>(number.precision));
  }
  if (number.suffix) out += suffix_text(*number.suffix);
  return out;
}

std::optional<std::string> format_currency_amount(Currency currency, const Number& number) {
  auto amount = format_number(number);
  if (!amount) return std::nullopt;
  const Symbol symbol = currency_symbol(currency);
  if (symbol.after) return fmt::format("{} {}", *amount, symbol.text);
  return fmt::format("{}{}", symbol.text, *amount);
}

}  // namespace torvel
