// Fixtures for rule tests: documents whose words carry exactly the
// metadata, tags and noun-phrase flags a test gives them, so that rule
// tests depend on neither the real dictionary nor the tagger, and runners
// that report what a pattern matched as plain text.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "torvel-core/document.hpp"
#include "torvel-core/expr/expr.hpp"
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

}  // namespace torvel::testing
