// Small pieces of rule construction: replacement-pattern lists, text pairs,
// the rule language's `let` statements and scopes.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "torvel-core/expr/expr.hpp"
#include "torvel-core/lexing/char_string.hpp"
#include "torvel-core/spell/dictionary.hpp"

namespace torvel {

// A rule that picks its replacement by which pattern matched.
struct ReplacementPattern {
  CharString replacement;
  std::string_view message;  // static text
  std::unique_ptr<ExprSequence> pattern;
};
void push_replacement_pattern(std::vector<ReplacementPattern>& list, ExprSequence pattern, CharString replacement,
                              std::string_view message);

// The two texts' characters; with `bare` clear, each followed by " being".
std::pair<std::u32string, std::u32string> two_texts_to_chars(std::string_view first, std::string_view second,
                                                            bool bare);

// Appends the word when the dictionary knows it as a verb's base form.
void push_if_verb_lemma(const Dictionary& dictionary, CharSlice word, std::vector<CharString>& list);

using LetValue = std::variant<std::string, std::vector<std::string>>;
struct LetStatement {
  std::string name;
  LetValue value;
};
LetStatement let_statement_new(std::string name, LetValue value);
// The value of the last `let` of that name (a later one overrides).
const LetValue* find_let(std::span<const LetStatement> statements, std::string_view name);

enum class Scope : std::uint8_t { Chunk = 0, Sentence = 1 };
std::optional<Scope> scope_from_name(std::string_view name);

}  // namespace torvel
