/*
 * Builds the metadata records and the test `Lexicon`, which can become an FST dictionary or label
 * a lexed document by exact word text. The runners walk an expression's matches and turn each
 * matched token range into the source text it covers.
 */
#include "torvel-core/linting/testing/rule_harness.hpp"

#include "torvel-core/spell/fst_dictionary.hpp"

namespace torvel::testing {

namespace {

// `span` holds half-open token indices; the text runs from the first token's start to the last
// token's end, so inner whitespace is kept. An empty span gives an empty string.
std::string text_of(TokenSpan span, std::span<const Token> tokens, CharSlice source) {
  if (span.empty()) return {};
  return span_content_string(Span{tokens[span.start].span.start, tokens[span.end - 1].span.end}, source);
}

void collect(const Expr& expr, std::span<const Token> tokens, CharSlice source, std::vector<std::string>& out) {
  // `ExprMatches` yields each match in turn until `next` returns nothing.
  ExprMatches walk(expr, tokens, source);
  while (auto m = walk.next()) out.push_back(text_of(*m, tokens, source));
}

}  // namespace

DictWordMetadata noun(NounData data) {
  DictWordMetadata m;
  m.noun = data;
  return m;
}
DictWordMetadata pronoun(PronounData data) {
  DictWordMetadata m;
  m.pronoun = data;
  return m;
}
DictWordMetadata verb(VerbData data) {
  DictWordMetadata m;
  m.verb = data;
  return m;
}
// A verb record that sets only its verb-form flags.
DictWordMetadata verb_forms(std::uint32_t forms) { return verb(VerbData{.verb_form = VerbFormFlags{forms}}); }
DictWordMetadata adjective(AdjectiveData data) {
  DictWordMetadata m;
  m.adjective = data;
  return m;
}
DictWordMetadata adverb(AdverbData data) {
  DictWordMetadata m;
  m.adverb = data;
  return m;
}
DictWordMetadata determiner(DeterminerData data) {
  DictWordMetadata m;
  m.determiner = data;
  return m;
}
DictWordMetadata preposition() {
  DictWordMetadata m;
  m.preposition = true;
  return m;
}
DictWordMetadata conjunction() {
  DictWordMetadata m;
  m.conjunction = ConjunctionData{};
  return m;
}
DictWordMetadata operator|(DictWordMetadata a, const DictWordMetadata& b) {
  // `a` is a copy, so merging `b` into it leaves the caller's records untouched.
  metadata_merge(a, b);
  return a;
}

Lexicon& Lexicon::add(std::string_view word, DictWordMetadata metadata) {
  // Replaces any earlier record for the word, including a tag or flag set before.
  words_[decode_utf8(word)] = std::move(metadata);
  return *this;
}
Lexicon& Lexicon::tag(std::string_view word, UPOS tag) {
  // `operator[]` creates a default record for an unknown word, so the word then has a tag but no
  // part-of-speech data; the harness test relies on this for "bark".
  words_[decode_utf8(word)].pos_tag = tag;
  return *this;
}
Lexicon& Lexicon::np(std::string_view word, bool member) {
  words_[decode_utf8(word)].np_member = member;
  return *this;
}
const DictWordMetadata* Lexicon::find(std::u32string_view word) const {
  const auto found = words_.find(word);
  return found == words_.end() ? nullptr : &found->second;
}
// Builds a new dictionary from a copy of every entry on each call, so callers that keep it should
// call this once.
std::shared_ptr<const Dictionary> Lexicon::dictionary() const {
  std::vector<std::pair<CharString, DictWordMetadata>> words;
  for (const auto& [w, m] : words_) words.emplace_back(CharString(w), m);
  return std::make_shared<const FstDictionary>(FstDictionary::build(std::move(words)));
}

Document test_document(std::string_view text, const Lexicon& lexicon) {
  Document doc = document_from_str(text);
  for (Token& t : doc.tokens) {
    Word* word = t.as<Word>();
    if (word == nullptr) continue;
    // An exact lookup: "Dogs" does not find the record stored under "dogs".
    if (const DictWordMetadata* m = lexicon.find(span_content(t, doc.chars()))) word->metadata = *m;
  }
  return doc;
}

std::vector<std::string> matched_texts(const Expr& expr, const Document& document) {
  std::vector<std::string> out;
  collect(expr, document.tokens, document.chars(), out);
  return out;
}

std::vector<std::string> matched_texts_by_chunk(const Expr& expr, const Document& document) {
  std::vector<std::string> out;
  // Matching restarts in each chunk, so no match spans a chunk boundary.
  ChunkIter chunks(document.tokens);
  while (auto chunk = chunks.next()) collect(expr, *chunk, document.chars(), out);
  return out;
}

std::optional<std::string> match_at(const Expr& expr, const Document& document, std::size_t cursor) {
  // Tries the expression only at token index `cursor`, without scanning ahead.
  const auto m = expr.run(cursor, document.tokens, document.chars());
  if (!m) return std::nullopt;
  return text_of(*m, document.tokens, document.chars());
}

}  // namespace torvel::testing
