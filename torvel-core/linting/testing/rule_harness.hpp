// Fixtures for rule tests: documents whose words carry exactly the
// metadata, tags and noun-phrase flags a test gives them, so that rule
// tests depend on neither the real dictionary nor the tagger, and runners
// that report what a pattern matched as plain text.
#pragma once

#include <map>
#include <ostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "torvel-core/document.hpp"
#include "torvel-core/expr/expr.hpp"
#include "torvel-core/linting/lint_group/lint_group.hpp"
#include "torvel-core/linting/linter.hpp"
#include "torvel-core/spell/dictionary.hpp"
#include "torvel-core/spell/word_metadata.hpp"

namespace torvel::testing {

// Small metadata records for tables of cases.
DictWordMetadata noun(NounData data = {});
DictWordMetadata pronoun(PronounData data = {});
DictWordMetadata verb(VerbData data = {});
DictWordMetadata verb_forms(std::uint32_t forms);
DictWordMetadata adjective(AdjectiveData data = {});
DictWordMetadata adverb(AdverbData data = {});
DictWordMetadata determiner(DeterminerData data = {});
DictWordMetadata preposition();
DictWordMetadata conjunction();
// The parts of both records together.
DictWordMetadata operator|(DictWordMetadata a, const DictWordMetadata& b);

// What the test knows about words, keyed by their exact text.
class Lexicon {
 public:
  Lexicon() = default;
  Lexicon(std::initializer_list<std::pair<std::string_view, DictWordMetadata>> words) {
    for (const auto& [w, m] : words) add(w, m);
  }
  // A known word; its tag and flag stay as the record has them.
  Lexicon& add(std::string_view word, DictWordMetadata metadata);
  // A tag or noun-phrase flag; the word becomes known if it was not.
  Lexicon& tag(std::string_view word, UPOS tag);
  Lexicon& np(std::string_view word, bool member);
  const DictWordMetadata* find(std::u32string_view word) const;
  // The words as a dictionary, for patterns that query one.
  std::shared_ptr<const Dictionary> dictionary() const;

 private:
  std::map<std::u32string, DictWordMetadata, std::less<>> words_;
};

// The text as a rule sees it: lexed and built, every word the lexicon
// knows given its record, every other word left without metadata.
Document test_document(std::string_view text, const Lexicon& lexicon = {});

// The texts an expression matches, left to right without overlap, over
// the whole document or chunk by chunk.
std::vector<std::string> matched_texts(const Expr& expr, const Document& document);
std::vector<std::string> matched_texts_by_chunk(const Expr& expr, const Document& document);

// The text of a match at the cursor, or nothing.
std::optional<std::string> match_at(const Expr& expr, const Document& document, std::size_t cursor);

// A lint as rule tables compare it. Suggestions are written as their text
// for a replacement, "+text" for an insertion after, "-" for a removal.
struct LintView {
  std::string text;  // the covered characters
  std::string message;
  std::vector<std::string> suggestions;
  LintKind kind = LintKind::Miscellaneous;
  std::uint8_t priority = default_priority;
  friend bool operator==(const LintView&, const LintView&) = default;
};
std::ostream& operator<<(std::ostream& out, const LintView& lint);
LintView lint_view(const Lint& lint, const Document& document);
std::vector<LintView> lint_views(const std::vector<Lint>& lints, const Document& document);

// One pattern rule over the document chunk by chunk, as the group runs it
// (with the tokens around each match), or without context.
std::vector<LintView> run_rule(const ExprLinter& rule, const Document& document,
                               MatchCall call = MatchCall::InContext);
// One whole-document rule.
std::vector<LintView> run_rule(Linter& rule, const Document& document);
// The lints of the named rule of a group, with every other rule off.
std::vector<LintView> run_rule(LintGroup& group, std::string_view name, const Document& document);

}  // namespace torvel::testing
