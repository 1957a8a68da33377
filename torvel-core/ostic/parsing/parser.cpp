/*
 * Parses rule-language sources from tokens. parse_ostic_statements splits the tokens into lines at
 * Newline tokens and hands each line to parse_statement, which dispatches on the first token to
 * comments, let, expr, test and allows. Expressions are read by ostic_expr_seq, which takes atoms
 * one after another, and by ostic_expr_atom, which recurses into bracketed groups through
 * find_close and read_list. Each reader returns what it built with the number of tokens it used,
 * which the caller adds to its own index. Every failure is returned at once as an OsticError, and
 * no reader tries to recover.
 */
#include "torvel-core/ostic/parsing/parser.hpp"

#include <array>
#include <string_view>

#include "torvel-core/lexing/lexer.hpp"

namespace torvel {

namespace {

using Tokens = std::span<const Token>;

OsticError error(OsticErrorKind kind, std::string text = {}) { return OsticError{kind, std::move(text)}; }

std::string text_of(const Token& token, CharSlice source) { return span_content_string(token.span, source); }

OsticError unexpected(const Token& token, CharSlice source) {
  return error(OsticErrorKind::UnexpectedToken, text_of(token, source));
}

bool is_punct(const Token& token, PunctuationKind kind) { return token.is_punctuation(kind); }

std::size_t skip_spaces(Tokens tokens, std::size_t at) {
  while (at < tokens.size() && tokens[at].is<Space>()) ++at;
  return at;
}

// The match is exact and case-sensitive, so "noun" is read as a literal word, not as a tag.
std::optional<UPOS> upos_of_name(CharSlice word) {
  static constexpr std::array<std::pair<std::u32string_view, UPOS>, 16> names{{
      {U"ADJ", UPOS::ADJ},     {U"ADP", UPOS::ADP},     {U"ADV", UPOS::ADV},   {U"AUX", UPOS::AUX},
      {U"DET", UPOS::DET},     {U"NUM", UPOS::NUM},     {U"SYM", UPOS::SYM},   {U"INTJ", UPOS::INTJ},
      {U"NOUN", UPOS::NOUN},   {U"PART", UPOS::PART},   {U"PRON", UPOS::PRON}, {U"VERB", UPOS::VERB},
      {U"CCONJ", UPOS::CCONJ}, {U"PROPN", UPOS::PROPN}, {U"PUNCT", UPOS::PUNCT}, {U"SCONJ", UPOS::SCONJ},
  }};
  for (const auto& [name, tag] : names) {
    if (name == word) return tag;
  }
  return std::nullopt;
}

// Token 0 is the opener. Openers of the same kind increase the depth and closers decrease it, and
// the closer found at depth 0 is returned. Other bracket kinds are not counted, so `( [ )` closes
// at the `)`. For "((a))" the inner opener at 1 is closed at 3, and index 4 is returned.
std::optional<std::size_t> find_close(Tokens tokens, PunctuationKind open, PunctuationKind close) {
  std::size_t at = skip_spaces(tokens, 1);
  if (at >= tokens.size()) return std::nullopt;
  std::size_t depth = 0;
  for (; at < tokens.size(); ++at) {
    if (is_punct(tokens[at], open)) {
      ++depth;
    } else if (is_punct(tokens[at], close)) {
      if (depth == 0) return at;
      --depth;
    }
  }
  return std::nullopt;
}

// The list layout shared by expression lists and the string lists of `let`.
template <class Item, class ReadItem>
OsticResult<std::vector<Item>> read_list(Tokens tokens, ReadItem read_item) {
  std::vector<Item> items;
  std::size_t at = 0;
  while (at < tokens.size()) {
    at = skip_spaces(tokens, at);
    // Only whitespace after the opener or a comma.
    if (at >= tokens.size()) return std::unexpected(error(OsticErrorKind::EndOfInput));
    auto item = read_item(tokens.subspan(at));
    if (!item) return std::unexpected(item.error());
    items.push_back(std::move(item->first));
    at = skip_spaces(tokens, at + item->second);
    if (at >= tokens.size()) break;
    if (!is_punct(tokens[at], PunctuationKind::Comma)) {
      return std::unexpected(error(OsticErrorKind::ExpectedComma));
    }
    ++at;
    // Only one whitespace token is skipped here; any further ones are handled by skip_spaces on
    // the next turn.
    if (at < tokens.size() && tokens[at].is<Space>()) ++at;
  }
  return items;
}

// A bracketed group: the partner's index, the inner tokens and the count
// used through the closer.
template <class Parse>
OsticResult<std::pair<OsticNode, std::size_t>> bracketed(Tokens tokens, CharSlice source,
                                                         std::optional<std::size_t> close,
                                                         OsticNodeKind kind, Parse parse) {
  // Tokens 1 to close-1 are parsed, and close+1 tokens are reported as used: "(a)" has its closer
  // at 2, gives the group [a] and uses 3 tokens. For "()" the inner span is empty, so the group is
  // empty.
  if (!close) return std::unexpected(error(OsticErrorKind::UnmatchedBrace));
  auto items = parse(tokens.subspan(1, *close - 1), source);
  if (!items) return std::unexpected(items.error());
  return std::pair{OsticNode::group(kind, std::move(*items)), *close + 1};
}

// The token at a statement's position, or the end-of-input error when the
// source ends before it.
OsticResult<const Token*> at_position(Tokens tokens, std::size_t index) {
  if (index >= tokens.size()) return std::unexpected(error(OsticErrorKind::EndOfInput));
  return &tokens[index];
}

// Returns the token when it is whitespace. Otherwise it fails with UnexpectedToken carrying the
// token's text, or with EndOfInput past the last token.
OsticResult<const Token*> expect_space(Tokens tokens, std::size_t index, CharSlice source) {
  auto token = at_position(tokens, index);
  if (!token) return token;
  if (!(*token)->is<Space>()) return std::unexpected(unexpected(**token, source));
  return token;
}

// After a statement's last string: the line must end right there.
OsticResult<void> expect_line_end(Tokens tokens, std::size_t index, std::size_t line_end,
                                  CharSlice source) {
  // An index past line_end means a string ran over its newline; a token still at that index is
  // reported as unexpected.
  if (index == line_end) return {};
  if (index >= tokens.size()) return std::unexpected(error(OsticErrorKind::EndOfInput));
  return std::unexpected(unexpected(tokens[index], source));
}

// The layout is `let`, one space, the name as a single token, one space, then the value from
// start+4 up to the line's end. For `let message "m"` the quote is at start+4.
OsticResult<OsticStmt> parse_let(Tokens tokens, std::size_t start, std::size_t line_end,
                                 CharSlice source) {
  if (auto space = expect_space(tokens, start + 1, source); !space) return std::unexpected(space.error());
  auto name = at_position(tokens, start + 2);
  if (!name) return std::unexpected(name.error());
  if (auto space = expect_space(tokens, start + 3, source); !space) return std::unexpected(space.error());

  OsticStmt stmt;
  stmt.kind = OsticStmt::Kind::SetVar;
  stmt.text = text_of(**name, source);
  const std::size_t value_at = start + 4;
  // A value position at or past the line's end gives an empty line, so both value forms below
  // fail.
  const Tokens line = value_at < line_end ? tokens.subspan(value_at, line_end - value_at) : Tokens{};

  // The string form is tried first, and only within the line. Any failure of it falls through to
  // the list form, so an unclosed quote is reported as an unexpected token at that quote.
  if (auto string = ostic_string_literal(line, source)) {
    for (std::size_t i = string->second; i < line.size(); ++i) {
      if (!line[i].is<Space>()) return std::unexpected(unexpected(line[i], source));
    }
    stmt.value = OsticValue{OsticValue::Kind::Text, std::move(string->first), {}};
    return stmt;
  }
  auto open = at_position(tokens, value_at);
  if (!open) return std::unexpected(open.error());
  // The list form needs `[` exactly at start+4, with no space before it, unlike the string form,
  // which skips leading spaces.
  if (!is_punct(**open, PunctuationKind::OpenSquare)) return std::unexpected(unexpected(**open, source));
  const auto close = find_close_bracket(line);
  if (!close) return std::unexpected(error(OsticErrorKind::UnmatchedBrace));
  // Each list item is a string literal; the reader returns its text and the count of tokens used,
  // which read_list expects.
  auto texts = read_list<std::string>(line.subspan(1, *close - 1), [&](Tokens rest) {
    return ostic_string_literal(rest, source);
  });
  if (!texts) return std::unexpected(texts.error());
  stmt.value.kind = OsticValue::Kind::List;
  for (auto& text : *texts) stmt.value.items.push_back(OsticValue{OsticValue::Kind::Text, std::move(text), {}});
  return stmt;
}

// The layout is `expr`, one space, the name, a separator at start+3, then the expression up to the
// line's end. The start of the expression is clamped to line_end, so "expr main" with nothing
// after it gives an empty Sequence.
OsticResult<OsticStmt> parse_expr(Tokens tokens, std::size_t start, std::size_t line_end,
                                  CharSlice source) {
  if (auto space = expect_space(tokens, start + 1, source); !space) return std::unexpected(space.error());
  auto name = at_position(tokens, start + 2);
  if (!name) return std::unexpected(name.error());
  // Position 3 is the separator and is not looked at.
  const std::size_t from = std::min(start + 4, line_end);
  auto items = ostic_expr_seq(tokens.subspan(from, line_end - from), source);
  if (!items) return std::unexpected(items.error());
  OsticStmt stmt;
  stmt.kind = OsticStmt::Kind::ExprDef;
  stmt.text = text_of(**name, source);
  stmt.node = OsticNode::group(OsticNodeKind::Sequence, std::move(*items));
  return stmt;
}

// The strings of `test` and `allows` are searched for up to the end of the
// source; one that runs past its line then fails the line-end check.
OsticResult<OsticStmt> parse_examples(Tokens tokens, std::size_t start, std::size_t line_end,
                                      CharSlice source, bool with_expected) {
  std::size_t at = start + 1;
  // Clamped so that a `test` or `allows` at the very end of the tokens gives an empty span, and so
  // EndOfInput.
  auto first = ostic_string_literal(tokens.subspan(std::min(at, tokens.size())), source);
  if (!first) return std::unexpected(first.error());
  at += first->second;
  OsticStmt stmt;
  stmt.kind = with_expected ? OsticStmt::Kind::Test : OsticStmt::Kind::Allows;
  stmt.text = std::move(first->first);
  if (with_expected) {
    // A test needs a whitespace token right after the first closing quote; the second string
    // reader then skips any further spaces itself.
    if (auto space = expect_space(tokens, at, source); !space) return std::unexpected(space.error());
    ++at;
    auto second = ostic_string_literal(tokens.subspan(at), source);
    if (!second) return std::unexpected(second.error());
    at += second->second;
    stmt.expected = std::move(second->first);
  }
  if (auto end = expect_line_end(tokens, at, line_end, source); !end) return std::unexpected(end.error());
  return stmt;
}

OsticResult<OsticStmt> parse_statement(Tokens tokens, std::size_t start, std::size_t line_end,
                                       CharSlice source) {
  const Token& first = tokens[start];
  if (is_punct(first, PunctuationKind::Hash)) {
    OsticStmt stmt;
    stmt.kind = OsticStmt::Kind::Comment;
    // The comment text runs from the `#` to the end of the last token before the newline; line_end
    // is above start because the first token is never whitespace.
    stmt.text = encode_utf8(source.substr(first.span.start, tokens[line_end - 1].span.end - first.span.start));
    return stmt;
  }
  // A line that starts with anything other than a word or `#` is UnsupportedToken with its text;
  // an unknown keyword word is UnexpectedToken.
  if (!first.is<Word>()) return std::unexpected(error(OsticErrorKind::UnsupportedToken, text_of(first, source)));
  const CharSlice keyword = span_content(first, source);
  if (keyword == U"let") return parse_let(tokens, start, line_end, source);
  if (keyword == U"expr") return parse_expr(tokens, start, line_end, source);
  if (keyword == U"test") return parse_examples(tokens, start, line_end, source, true);
  if (keyword == U"allows") return parse_examples(tokens, start, line_end, source, false);
  return std::unexpected(unexpected(first, source));
}

}  // namespace

std::vector<Token> lex_ostic(CharSlice source) { return lex_all(source, lex_next_token_plain); }

std::optional<std::size_t> find_close_angle(std::span<const Token> tokens) {
  return find_close(tokens, PunctuationKind::LessThan, PunctuationKind::GreaterThan);
}
std::optional<std::size_t> find_close_paren(std::span<const Token> tokens) {
  return find_close(tokens, PunctuationKind::OpenRound, PunctuationKind::CloseRound);
}
std::optional<std::size_t> find_close_bracket(std::span<const Token> tokens) {
  return find_close(tokens, PunctuationKind::OpenSquare, PunctuationKind::CloseSquare);
}

// Skips leading whitespace tokens, then needs a Quote token. The closer is the next Quote token
// that is not preceded in the source by an odd number of backslashes. The text is the raw source
// between the quotes with escapes left as written, "" gives empty text, and the count used runs
// through the closer.
OsticResult<std::pair<std::string, std::size_t>> ostic_string_literal(std::span<const Token> tokens,
                                                                      CharSlice source) {
  const std::size_t open = skip_spaces(tokens, 0);
  if (open >= tokens.size()) return std::unexpected(error(OsticErrorKind::EndOfInput));
  if (!is_punct(tokens[open], PunctuationKind::Quote)) return std::unexpected(unexpected(tokens[open], source));
  for (std::size_t close = open + 1; close < tokens.size(); ++close) {
    if (!is_punct(tokens[close], PunctuationKind::Quote)) continue;
    std::size_t backslashes = 0;
    // Counts backslash characters directly before the quote in the source text, which may span
    // several tokens: one backslash escapes the quote, two do not.
    for (std::size_t c = tokens[close].span.start; c > 0 && source[c - 1] == U'\\'; --c) ++backslashes;
    if (backslashes % 2 == 1) continue;
    std::string text;
    if (close > open + 1) {
      const std::uint64_t from = tokens[open + 1].span.start;
      text = encode_utf8(source.substr(from, tokens[close - 1].span.end - from));
    }
    return std::pair{std::move(text), close + 1};
  }
  return std::unexpected(error(OsticErrorKind::EndOfInput));
}

// Reads one atom and reports how many tokens it used. A word is a part-of-speech tag, PROG or a
// literal. Any whitespace token is AnyWhitespace. `!` negates the very next atom, so `! ok`
// negates the whitespace and leaves "ok" as a following atom.
OsticResult<std::pair<OsticNode, std::size_t>> ostic_expr_atom(std::span<const Token> tokens,
                                                               CharSlice source) {
  using Atom = std::pair<OsticNode, std::size_t>;
  if (tokens.empty()) return std::unexpected(error(OsticErrorKind::EndOfInput));
  const Token& first = tokens[0];
  if (first.is<Word>()) {
    const CharSlice word = span_content(first, source);
    if (auto tag = upos_of_name(word)) {
      OsticNode node = OsticNode::leaf(OsticNodeKind::PosSet);
      node.tags.push_back(*tag);
      return Atom{std::move(node), 1};
    }
    if (word == U"PROG") return Atom{OsticNode::leaf(OsticNodeKind::Progressive), 1};
    return Atom{OsticNode::named(OsticNodeKind::Literal, word), 1};
  }
  if (first.is<Space>()) return Atom{OsticNode::leaf(OsticNodeKind::AnyWhitespace), 1};
  const Punctuation* punct = first.as<Punctuation>();
  if (punct == nullptr) return std::unexpected(error(OsticErrorKind::UnsupportedToken, text_of(first, source)));

  // `@` and `$` take the next token's text as the name, whatever kind that token is. "$run" gives
  // DerivedForms of "run", and a bare "$" at the end is EndOfInput.
  const auto named_next = [&](OsticNodeKind kind) -> OsticResult<Atom> {
    if (tokens.size() < 2) return std::unexpected(error(OsticErrorKind::EndOfInput));
    return Atom{OsticNode::named(kind, span_content(tokens[1], source)), 2};
  };
  switch (punct->kind) {
    case PunctuationKind::Bang: {
      auto inner = ostic_expr_atom(tokens.subspan(1), source);
      if (!inner) return inner;
      std::vector<OsticNode> items;
      items.push_back(std::move(inner->first));
      return Atom{OsticNode::group(OsticNodeKind::Not, std::move(items)), inner->second + 1};
    }
    case PunctuationKind::OpenRound:
      return bracketed(tokens, source, find_close_paren(tokens), OsticNodeKind::Sequence, ostic_expr_seq);
    case PunctuationKind::OpenSquare:
      return bracketed(tokens, source, find_close_bracket(tokens), OsticNodeKind::Alternatives,
                       ostic_expr_list);
    case PunctuationKind::LessThan:
      return bracketed(tokens, source, find_close_angle(tokens), OsticNodeKind::Focus, ostic_expr_list);
    case PunctuationKind::Star:
      return Atom{OsticNode::leaf(OsticNodeKind::AnyToken), 1};
    case PunctuationKind::At:
      return named_next(OsticNodeKind::Reference);
    case PunctuationKind::Currency:
      // Only the dollar sign introduces derived forms; other currency symbols fall through to a
      // Punct node for that currency, as "a €" in the tests.
      if (punct->currency == Currency::Dollar) return named_next(OsticNodeKind::DerivedForms);
      break;
    default:
      break;
  }
  // Every other punctuation token becomes a Punct node holding its kind and currency, for example
  // `-` or `,`.
  OsticNode node = OsticNode::leaf(OsticNodeKind::Punct);
  node.punct = *punct;
  return Atom{std::move(node), 1};
}

// Reads atoms back to back, with whitespace tokens becoming AnyWhitespace atoms; an empty span
// gives an empty sequence.
OsticResult<std::vector<OsticNode>> ostic_expr_seq(std::span<const Token> tokens, CharSlice source) {
  std::vector<OsticNode> items;
  for (std::size_t at = 0; at < tokens.size();) {
    auto atom = ostic_expr_atom(tokens.subspan(at), source);
    if (!atom) return std::unexpected(atom.error());
    items.push_back(std::move(atom->first));
    at += atom->second;
  }
  return items;
}

OsticResult<std::vector<OsticNode>> ostic_expr_list(std::span<const Token> tokens, CharSlice source) {
  // Each item is a single atom, so an item of several tokens has to be wrapped in parentheses, as
  // in `[( ), -]`.
  return read_list<OsticNode>(tokens, [&](Tokens rest) { return ostic_expr_atom(rest, source); });
}

OsticResult<std::vector<OsticStmt>> parse_ostic_statements(std::span<const Token> tokens,
                                                           CharSlice source) {
  std::vector<OsticStmt> statements;
  std::size_t at = 0;
  // Whitespace tokens, newlines included, are skipped before each statement, so blank lines
  // produce no statement. A line runs up to the next Newline token or the end, and parsing resumes
  // after that newline.
  while (true) {
    while (at < tokens.size() && tokens[at].is_whitespace()) ++at;
    if (at >= tokens.size()) return statements;
    std::size_t line_end = at;
    while (line_end < tokens.size() && !tokens[line_end].is<Newline>()) ++line_end;
    auto stmt = parse_statement(tokens, at, line_end, source);
    if (!stmt) return std::unexpected(stmt.error());
    statements.push_back(std::move(*stmt));
    at = line_end + 1;
  }
}

}  // namespace torvel
