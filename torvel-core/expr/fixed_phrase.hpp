// Literal phrases, two words the dictionary knows as one, and time units.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "torvel-core/document.hpp"
#include "torvel-core/expr/expr.hpp"
#include "torvel-core/spell/dictionary.hpp"

namespace torvel {

// The sequence matching a phrase's words (ASCII case aside), punctuation,
// any number and any whitespace run in place of its spaces. The phrase is
// program text: a kind a phrase cannot express stops the program.
ExprSequence fixed_phrase_new(const Document& document);
inline ExprSequence fixed_phrase_from_str(std::string_view phrase) {
  return fixed_phrase_new(document_from_str(phrase));
}

std::pair<std::u32string, TokenType> token_chars_and_kind(const Token& token, CharSlice source);

// Two words joined by one space, newline or hyphen token that the
// dictionary knows written as one word, as the predicate judges from the
// closed form's and the open form's metadata (null when unknown).
class MergeableWords final : public Expr {
 public:
  using Predicate = std::function<bool(const DictWordMetadata* closed, const DictWordMetadata* open)>;

  // The process-wide dictionary.
  explicit MergeableWords(Predicate predicate);
  MergeableWords(Predicate predicate, std::shared_ptr<const Dictionary> dictionary);

  std::optional<TokenSpan> run(std::size_t cursor, std::span<const Token> tokens,
                               CharSlice source) const override;

  // The two words written together, letters as in the text, when the
  // predicate accepts them.
  std::optional<CharString> check(const Token& first, const Token& second, CharSlice source) const;

 private:
  ExprSequence pattern_;
  std::shared_ptr<const Dictionary> dictionary_;
  Predicate predicate_;
};

inline std::optional<CharString> mergeable_words_check(const MergeableWords& words, const Token& first,
                                                       const Token& second, CharSlice source) {
  return words.check(first, second, source);
}

// One word naming a unit of time: every listed form, or only the plurals.
class TimeUnit final : public Expr {
 public:
  explicit TimeUnit(bool plural_only) : plural_only(plural_only) {}
  std::optional<TokenSpan> run(std::size_t cursor, std::span<const Token> tokens,
                               CharSlice source) const override;
  bool plural_only = false;
};

}  // namespace torvel
