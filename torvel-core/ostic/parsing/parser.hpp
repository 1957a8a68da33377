// Parsing rule sources lexed with the pattern lexer. Every function takes a
// slice of tokens and the source characters their spans index; the first
// error ends the parse. No input reads outside its slice.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "torvel-core/lexing/token.hpp"
#include "torvel-core/ostic/error.hpp"
#include "torvel-core/ostic/parsing/ast.hpp"

namespace torvel {

template <class T>
using OsticResult = std::expected<T, OsticError>;

// Every statement of a source, in source order.
OsticResult<std::vector<OsticStmt>> parse_ostic_statements(std::span<const Token> tokens,
                                                           CharSlice source);
// A run of atoms filling the whole slice.
OsticResult<std::vector<OsticNode>> ostic_expr_seq(std::span<const Token> tokens, CharSlice source);
// One atom and the number of tokens it used.
OsticResult<std::pair<OsticNode, std::size_t>> ostic_expr_atom(std::span<const Token> tokens,
                                                               CharSlice source);
// A comma-separated list of atoms filling the slice; a trailing comma is
// allowed.
OsticResult<std::vector<OsticNode>> ostic_expr_list(std::span<const Token> tokens, CharSlice source);
// A string's text exactly as written between its quotes, and the number of
// tokens used, from the leading whitespace through the closing quote.
OsticResult<std::pair<std::string, std::size_t>> ostic_string_literal(std::span<const Token> tokens,
                                                                      CharSlice source);

// The index within the slice of the partner of the opener at index 0, when
// the slice holds one.
std::optional<std::size_t> find_close_angle(std::span<const Token> tokens);
std::optional<std::size_t> find_close_paren(std::span<const Token> tokens);
std::optional<std::size_t> find_close_bracket(std::span<const Token> tokens);

// Lexes a source with the pattern lexer.
std::vector<Token> lex_ostic(CharSlice source);

}  // namespace torvel
