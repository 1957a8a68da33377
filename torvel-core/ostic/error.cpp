/*
 * Names error kinds and renders an error for messages and test output. The output is the kind's
 * name, followed by its text in quotes for the three kinds that carry one. Control characters in
 * that text are escaped.
 */
#include "torvel-core/ostic/error.hpp"

#include <fmt/format.h>

namespace torvel {

const char* ostic_error_name(OsticErrorKind kind) {
  switch (kind) {
    case OsticErrorKind::UnsupportedToken: return "UnsupportedToken";
    case OsticErrorKind::EndOfInput: return "EndOfInput";
    case OsticErrorKind::UnmatchedBrace: return "UnmatchedBrace";
    case OsticErrorKind::ExpectedComma: return "ExpectedComma";
    case OsticErrorKind::UnexpectedToken: return "UnexpectedToken";
    case OsticErrorKind::ExpectedVariableUndefined: return "ExpectedVariableUndefined";
    case OsticErrorKind::InvalidLintKind: return "InvalidLintKind";
    case OsticErrorKind::InvalidReplacementStrategy: return "InvalidReplacementStrategy";
    case OsticErrorKind::InvalidScope: return "InvalidScope";
    case OsticErrorKind::ExpectedDifferentVariableType: return "ExpectedDifferentVariableType";
    case OsticErrorKind::UnableToResolveExpr: return "UnableToResolveExpr";
  }
  // Returned only for a kind value outside the enumerators.
  return "?";
}

namespace {

// The kinds whose text the parser or compiler fills in. The fuzz test keeps an identical copy of
// this list for its check.
bool carries_text(OsticErrorKind kind) {
  return kind == OsticErrorKind::UnsupportedToken || kind == OsticErrorKind::UnexpectedToken ||
         kind == OsticErrorKind::UnableToResolveExpr;
}

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          // The doubled braces are fmt escapes for literal braces around the hex digits.
          out += fmt::format("\\u{{{:x}}}", c);
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

}  // namespace

std::string debug_text(const OsticError& error) {
  std::string out = ostic_error_name(error.kind);
  // Kinds without a payload show only their name, for example "UnmatchedBrace".
  if (carries_text(error.kind)) out += "(" + quoted(error.text) + ")";
  return out;
}

}  // namespace torvel
