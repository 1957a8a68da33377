// The proper-noun table: multi-word names in their one correct
// capitalisation, grouped by theme, each group with its message. The
// spelling rule stays silent inside these names.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "torvel-core/document.hpp"
#include "torvel-core/expr/expr.hpp"
#include "torvel-core/json/record.hpp"
#include "torvel-core/linting/lint_group/lint_group.hpp"
#include "torvel-core/linting/linter.hpp"

namespace torvel {

struct RuleEntry {
  std::vector<std::string> canonical;  // the phrases, words separated by single spaces
  std::string description;             // the group's message
};

struct ProperNounGroup {
  std::string name;
  RuleEntry entry;
};

// The groups in the text's own order; nothing depends on that order.
json::Result<std::vector<ProperNounGroup>> read_proper_noun_table(std::string_view text);

// The embedded table.
std::string_view proper_noun_table_text();

// One phrase expression per canonical phrase of every group, groups in
// turn and each group's phrases in order; each matches its phrase word by
// word with ASCII case ignored.
class ProperNounPhraseExprs {
 public:
  explicit ProperNounPhraseExprs(std::span<const ProperNounGroup> groups) : groups_(groups) {}
  std::optional<ExprBox> next();

 private:
  std::span<const ProperNounGroup> groups_;
  std::size_t group_ = 0;
  std::size_t phrase_ = 0;
};

inline std::optional<ExprBox> spell_check_phrase_exprs_next(ProperNounPhraseExprs& exprs) { return exprs.next(); }

// One group of the table as a rule: a listed phrase written in another
// capitalisation is flagged and the listed form offered.
class ProperNouns final : public ExprLinter {
 public:
  struct Phrase {
    Document document;
    ExprSequence expr;
  };
  ProperNouns(std::vector<Phrase> phrases, std::string description);
  // The expression points into the rule's own phrases.
  ProperNouns(const ProperNouns&) = delete;
  ProperNouns& operator=(const ProperNouns&) = delete;

  const Expr& expr() const override { return first_phrase_; }
  std::optional<Lint> lint_for_match(std::span<const Token> matched, CharSlice source) const override;
  std::string description() const override { return description_; }

 private:
  // The first phrase, in table order, that matches at the cursor.
  class FirstPhrase final : public Expr {
   public:
    explicit FirstPhrase(const ProperNouns& rule) : rule_(&rule) {}
    std::optional<TokenSpan> run(std::size_t cursor, std::span<const Token> tokens, CharSlice source) const override;
    const Phrase* find(std::size_t cursor, std::span<const Token> tokens, CharSlice source) const;

   private:
    const ProperNouns* rule_;
  };

  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::u32string_view key) const { return std::hash<std::u32string_view>{}(key); }
  };

  std::vector<Phrase> phrases_;
  std::string description_;
  // Phrase indices, in table order, by first word: a position only tries
  // the phrases that can start there. Unused when a phrase does not begin
  // with a word.
  std::unordered_map<std::u32string, std::vector<std::size_t>, KeyHash, std::equal_to<>> by_first_word_;
  bool all_keyed_ = true;
  FirstPhrase first_phrase_{*this};
};

// The family from a table's groups, every rule on; a name taken twice is
// recorded as a duplicate.
LintGroup proper_nouns_from(std::span<const ProperNounGroup> groups);
// The family from the embedded table.
LintGroup proper_nouns_new();

// A phrase expression with the first word it can match, A-Z lowered; empty
// when the phrase does not begin with a word.
struct IndexedPhrase {
  ExprBox expr;
  std::u32string first_word;
};
std::vector<IndexedPhrase> spell_check_indexed_phrases();
// A word with A-Z lowered, as the phrases' word matchers compare it.
std::u32string phrase_index_key(CharSlice word);

// Every phrase of the embedded table as an expression; the table is
// built-in, so a table that does not read stops the program.
std::vector<ExprBox> spell_check_proper_noun_exprs();

}  // namespace torvel
