// Cuts characters into tokens. Every character ends up in exactly one
// token; what no step accepts becomes a one-character Unlintable token.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "torvel-core/lexing/token.hpp"

namespace torvel {

// One token's kind and the number of characters it covers (at least 1).
struct Lexed {
  TokenType kind;
  std::size_t length = 0;
};

using SingleTokenLexer = Lexed (*)(CharSlice rest);

// The lexer of the texts the engine examines.
Lexed lex_next_token(CharSlice rest);
// The same without bracketed classes, for rule sources ("[" stays
// punctuation there).
Lexed lex_next_token_plain(CharSlice rest);

// Applies the lexer from the first character to the last.
std::vector<Token> lex_all(CharSlice source, SingleTokenLexer lexer = lex_next_token);

// The sub-lexers, tried in this order by both lexers.
std::optional<Lexed> lex_letter_plural(CharSlice rest);
std::optional<Lexed> lex_hex_number(CharSlice rest);
std::optional<Lexed> lex_decimal_number(CharSlice rest);
std::optional<Lexed> lex_url(CharSlice rest);
std::optional<Lexed> lex_email_address(CharSlice rest);
std::optional<Lexed> lex_hostname(CharSlice rest);
std::optional<Lexed> lex_word(CharSlice rest);

}  // namespace torvel
