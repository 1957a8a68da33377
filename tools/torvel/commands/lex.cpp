// torvel lex [FILE]: the tokens of the document built from a text, one JSON
// object a line.
#include <fmt/format.h>

#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>

#include "tools/torvel/command.hpp"
#include "torvel-core/lexing/lexer.hpp"

namespace torvel::tool {
namespace {

// Every token gets kind, span and text. Punctuation, numbers, spaces and newlines then add their
// own fields; quotes get "twin", which is null when the optional is empty.
nlohmann::ordered_json token_json(const Token& token, CharSlice source) {
  nlohmann::ordered_json j;
  j["kind"] = token_kind_name(token.kind);
  j["start"] = token.span.start;
  j["end"] = token.span.end;
  j["text"] = span_content_string(token.span, source);
  if (const auto* p = token.as<Punctuation>()) {
    j["punctuation"] = punctuation_name(p->kind);
    if (p->kind == PunctuationKind::Currency) j["currency"] = currency_name(p->currency);
    if (p->kind == PunctuationKind::Quote) {
      j["twin"] = p->twin ? nlohmann::ordered_json(*p->twin) : nlohmann::ordered_json(nullptr);
    }
  } else if (const auto* n = token.as<Number>()) {
    j["value"] = n->value;
    j["precision"] = n->precision;
    j["radix"] = n->radix;
    // The suffix enum's value indexes this table, so its order must match the enum's order.
    static constexpr const char* suffixes[] = {"th", "st", "nd", "rd"};
    j["suffix"] = n->suffix ? nlohmann::ordered_json(suffixes[static_cast<int>(*n->suffix)])
                            : nlohmann::ordered_json(nullptr);
  } else if (const auto* s = token.as<Space>()) {
    j["count"] = s->count;
  } else if (const auto* l = token.as<Newline>()) {
    j["count"] = l->count;
  }
  return j;
}

int run_lex(std::span<const std::string> args) {
  auto text = read_input(args);
  if (!text) {
    fmt::print(stderr, "torvel lex: {}\n", text.error());
    return 1;
  }
  // The source is decoded to UTF-32 before lexing, so the start and end offsets printed count code
  // points, not bytes.
  const std::u32string source = decode_utf8(*text);
  for (const Token& token : lex_all(source)) {
    std::cout << token_json(token, source).dump() << '\n';
  }
  return 0;
}

const Registration lex{{"lex", "lex [FILE]", "print the tokens of a text (standard input without FILE)", run_lex}};

}  // namespace
}  // namespace torvel::tool
