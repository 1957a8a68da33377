// The one error of the rule language, from parsing to compiling a rule.
#pragma once

#include <cstdint>
#include <string>

namespace torvel {

enum class OsticErrorKind : std::uint8_t {
  UnsupportedToken,
  EndOfInput,
  UnmatchedBrace,
  ExpectedComma,
  UnexpectedToken,
  ExpectedVariableUndefined,
  InvalidLintKind,
  InvalidReplacementStrategy,
  InvalidScope,
  ExpectedDifferentVariableType,
  UnableToResolveExpr,
};

struct OsticError {
  OsticErrorKind kind = OsticErrorKind::EndOfInput;
  // The offending token's text, or the unresolved name; empty for the
  // kinds that carry nothing.
  std::string text;

  friend bool operator==(const OsticError&, const OsticError&) = default;
};

const char* ostic_error_name(OsticErrorKind kind);
// The variant name, with the payload as a quoted, escaped string for the
// kinds that carry one: `UnexpectedToken("\n")`.
std::string debug_text(const OsticError& error);

}  // namespace torvel
