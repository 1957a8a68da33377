/*
 * Implements the step factories declared in the header. Most return a Step wrapping a lambda that
 * tests one token; any words, sets or matchers are moved into the lambda's captures so the pattern
 * owns them. A few return small Expr subclasses for empty matches at chunk edges, whitespace runs,
 * noun phrases, negation, all-of matching and word-keyed dispatch. Metadata tests go through
 * metadata_of, so non-word tokens and words without dictionary metadata fail them.
 */
#include "torvel-core/expr/steps.hpp"

#include <algorithm>

#include "torvel-core/lexing/chars.hpp"

namespace torvel {

namespace {

ExprBox step(Step::Test test) { return std::make_unique<Step>(std::move(test)); }

// Returns null for any non-Word token and for a Word whose optional metadata is empty, so callers
// need only one null check.
const DictWordMetadata* metadata_of(const Token& t) {
  const Word* w = t.as<Word>();
  return w != nullptr && w->metadata ? &*w->metadata : nullptr;
}

// A step over a test of a word's metadata; words without metadata fail.
ExprBox metadata_step(bool (*test)(const DictWordMetadata&)) {
  return step([test](const Token& t, CharSlice) {
    const DictWordMetadata* m = metadata_of(t);
    return m != nullptr && test(*m);
  });
}

// True only when the word has verb metadata with a verb form that shares any flag with `flags`.
// Several flags ORed together therefore mean "any of them".
bool verb_form_includes(const DictWordMetadata& m, std::uint32_t flags) {
  return m.verb && m.verb->verb_form && m.verb->verb_form->any(flags);
}

bool lowered_equals(CharSlice text, std::string_view word) { return chars_match_str(text, word); }

// Runs the negated pattern; the token at the cursor when it fails.
std::optional<TokenSpan> one_token_unless(bool matched, std::size_t cursor, std::span<const Token> tokens) {
  if (matched || !token_at(cursor, tokens)) return std::nullopt;
  return TokenSpan{cursor, cursor + 1};
}

class NotSeq final : public Expr {
 public:
  // Holds the sequence by shared pointer so one sequence can back several negations through
  // not_shared_seq_step.
  explicit NotSeq(std::shared_ptr<const ExprSequence> seq) : seq_(std::move(seq)) {}
  std::optional<TokenSpan> run(std::size_t cursor, std::span<const Token> tokens,
                               CharSlice source) const override {
    return one_token_unless(seq_->run(cursor, tokens, source).has_value(), cursor, tokens);
  }

 private:
  std::shared_ptr<const ExprSequence> seq_;
};

class NoneOf final : public Expr {
 public:
  explicit NoneOf(std::vector<ExprBox> exprs) : exprs_(std::move(exprs)) {}
  std::optional<TokenSpan> run(std::size_t cursor, std::span<const Token> tokens,
                               CharSlice source) const override {
    // Any one matching expression is enough to fail. An empty list never fails, so with no
    // expressions the result is simply the token at the cursor, when there is one.
    const bool any = std::any_of(exprs_.begin(), exprs_.end(),
                                 [&](const ExprBox& e) { return e->run(cursor, tokens, source).has_value(); });
    return one_token_unless(any, cursor, tokens);
  }

 private:
  std::vector<ExprBox> exprs_;
};

// Words, decades, numbers, email addresses and hostnames can start a chunk; punctuation and
// whitespace cannot.
bool word_like(const Token& t) {
  return t.is<Word>() || t.is<Decade>() || t.is<Number>() || t.is<EmailAddress>() || t.is<Hostname>();
}

class ChunkStart final : public Expr {
 public:
  // Matches only when the cursor is exactly the index of the slice's first word-like token; for
  // tokens [Punctuation, Word], it matches at 1 and not at 0. A slice with no word-like token
  // never matches. The span is empty, so the next step starts at the same index.
  std::optional<TokenSpan> run(std::size_t cursor, std::span<const Token> tokens, CharSlice) const override {
    const auto first = std::find_if(tokens.begin(), tokens.end(), word_like);
    if (first == tokens.end() || static_cast<std::size_t>(first - tokens.begin()) != cursor) return std::nullopt;
    return TokenSpan{cursor, cursor};
  }
};

class ChunkEnd final : public Expr {
 public:
  std::optional<TokenSpan> run(std::size_t cursor, std::span<const Token> tokens, CharSlice) const override {
    // `last` ends one past the last non-whitespace token. For [Word, Space, Word, Newline] it is
    // 3, so cursors 2 and above match. An empty or all-whitespace slice never matches.
    std::size_t last = tokens.size();
    while (last > 0 && tokens[last - 1].is_whitespace()) --last;
    if (last == 0) return std::nullopt;
    if (cursor < last - 1) return std::nullopt;
    return TokenSpan{cursor, cursor};
  }
};

class WhitespaceRun final : public Expr {
 public:
  // Greedy: takes every consecutive whitespace token from the cursor, so the following step never
  // starts on whitespace. No whitespace at all is a failure, not an empty match.
  std::optional<TokenSpan> run(std::size_t cursor, std::span<const Token> tokens, CharSlice) const override {
    std::size_t end = cursor;
    while (end < tokens.size() && tokens[end].is_whitespace()) ++end;
    if (end == cursor) return std::nullopt;
    return TokenSpan{cursor, end};
  }
};

class SimpleNounPhrase final : public Expr {
 public:
  // Walks forward from the cursor; a modifier followed by whitespace skips both tokens, and the
  // first token that is not such a modifier must be a noun or pronoun to close the phrase. For
  // "the big dog" (the, space, big, space, dog) at cursor 0, it moves to 2, then 4, and returns
  // {0, 5}. A token without metadata, a modifier whose whitespace is the slice's last token, or a
  // closer that is neither noun nor pronoun all fail.
  std::optional<TokenSpan> run(std::size_t cursor, std::span<const Token> tokens, CharSlice) const override {
    std::size_t at = cursor;
    while (at < tokens.size()) {
      const DictWordMetadata* m = metadata_of(tokens[at]);
      if (m == nullptr) return std::nullopt;
      const bool modifier = m->adjective || m->determiner || verb_form_includes(*m, verb_form::PROGRESSIVE);
      if (modifier && at + 1 < tokens.size() && tokens[at + 1].is_whitespace()) {
        if (at + 2 >= tokens.size()) return std::nullopt;
        at += 2;
        continue;
      }
      // A word that is also a modifier but has no whitespace after it reaches this point, and it
      // still closes the phrase if it is a noun or pronoun.
      if (m->noun || m->pronoun) return TokenSpan{cursor, at + 1};
      return std::nullopt;
    }
    return std::nullopt;
  }
};

class SharedAllOf final : public Expr {
 public:
  explicit SharedAllOf(std::shared_ptr<const std::vector<ExprBox>> exprs) : exprs_(std::move(exprs)) {}
  std::optional<TokenSpan> run(std::size_t cursor, std::span<const Token> tokens,
                               CharSlice source) const override {
    // An empty list never matches; it does not match vacuously.
    if (exprs_->empty()) return std::nullopt;
    std::optional<TokenSpan> kept;
    for (const ExprBox& e : *exprs_) {
      const auto m = e->run(cursor, tokens, source);
      if (!m) return std::nullopt;
      // Strict `>` keeps the earlier expression's span on ties. Expressions run in order until the
      // first one fails, and any failure fails the whole step.
      if (!kept || m->size() > kept->size()) kept = m;
    }
    return kept;
  }

 private:
  std::shared_ptr<const std::vector<ExprBox>> exprs_;
};

}  // namespace

ExprBox token_test_step(bool (*test)(const Token&, CharSlice)) { return step(test); }

ExprBox any_token_step() {
  return step([](const Token&, CharSlice) { return true; });
}
ExprBox any_word_step() {
  return step([](const Token& t, CharSlice) { return t.is<Word>(); });
}
ExprBox unlisted_word_step() {
  return step([](const Token& t, CharSlice) { return is_word_without_metadata(t.kind); });
}
ExprBox number_step() {
  return step([](const Token& t, CharSlice) { return t.is<Number>(); });
}
ExprBox plain_number_step() {
  return step([](const Token& t, CharSlice) { return t.is<Number>() && !t.as<Number>()->suffix; });
}
ExprBox any_punctuation_step() {
  return step([](const Token& t, CharSlice) { return t.is<Punctuation>(); });
}
ExprBox period_step() {
  return step([](const Token& t, CharSlice) { return t.is_punctuation(PunctuationKind::Period); });
}
ExprBox comma_step() {
  return step([](const Token& t, CharSlice) { return t.is_punctuation(PunctuationKind::Comma); });
}
ExprBox semicolon_step() {
  return step([](const Token& t, CharSlice) { return t.is_punctuation(PunctuationKind::Semicolon); });
}
ExprBox hyphen_step() {
  return step([](const Token& t, CharSlice) { return t.is_punctuation(PunctuationKind::Hyphen); });
}
ExprBox quote_step() {
  return step([](const Token& t, CharSlice) { return t.is_punctuation(PunctuationKind::Quote); });
}

ExprBox noun_step() { return metadata_step(is_noun); }
ExprBox plural_noun_step() { return metadata_step(is_plural_noun); }
// Unlike metadata_step, a Word without metadata passes here; non-words still fail.
ExprBox noun_or_unlisted_step() {
  return step([](const Token& t, CharSlice) {
    if (!t.is<Word>()) return false;
    const DictWordMetadata* m = metadata_of(t);
    return m == nullptr || m->noun.has_value();
  });
}
ExprBox noun_or_pronoun_step() {
  return metadata_step([](const DictWordMetadata& m) { return m.noun || m.pronoun; });
}
ExprBox pronoun_step() { return metadata_step(is_pronoun); }
ExprBox subject_pronoun_step() { return metadata_step(is_subject_pronoun); }
ExprBox object_pronoun_step() { return metadata_step(is_object_pronoun); }
ExprBox reflexive_pronoun_step() { return metadata_step(is_reflexive_pronoun); }
ExprBox verb_step() { return metadata_step(is_verb); }
ExprBox auxiliary_verb_step() { return metadata_step(is_auxiliary_verb); }
ExprBox base_verb_step() {
  return step([](const Token& t, CharSlice) { return is_verb_lemma(t.kind); });
}
ExprBox progressive_verb_step() {
  return step([](const Token& t, CharSlice) { return is_verb_progressive_form(t.kind); });
}
ExprBox past_verb_step() {
  return metadata_step([](const DictWordMetadata& m) {
    // Takes past or preterite forms, but rejects any word whose forms also include the lemma flag.
    return verb_form_includes(m, verb_form::PAST | verb_form::PRETERITE) &&
           !verb_form_includes(m, verb_form::LEMMA);
  });
}
// Passes Words that have no metadata or no verb metadata; non-words fail.
ExprBox not_verb_step() {
  return step([](const Token& t, CharSlice) {
    if (!t.is<Word>()) return false;
    const DictWordMetadata* m = metadata_of(t);
    return m == nullptr || !m->verb;
  });
}
ExprBox adjective_step() { return metadata_step(is_adjective); }
ExprBox base_adjective_step() {
  return metadata_step([](const DictWordMetadata& m) {
    // An adjective with no recorded degree counts as positive.
    return m.adjective && (!m.adjective->degree || *m.adjective->degree == Degree::Positive);
  });
}
ExprBox superlative_step() {
  return metadata_step(
      [](const DictWordMetadata& m) { return m.adjective && m.adjective->degree == Degree::Superlative; });
}
ExprBox adjective_or_adverb_step() {
  return metadata_step([](const DictWordMetadata& m) { return m.adjective || m.adverb; });
}
ExprBox adverb_step() { return metadata_step(is_adverb); }
ExprBox degree_adverb_step() { return metadata_step(is_degree_adverb); }
ExprBox determiner_step() { return metadata_step(is_determiner); }
ExprBox quantifier_step() { return metadata_step(is_quantifier); }
ExprBox non_quantifier_determiner_step() { return metadata_step(is_not_quantifier); }
ExprBox possessive_determiner_step() { return metadata_step(is_possessive_determiner); }
ExprBox preposition_step() {
  return metadata_step([](const DictWordMetadata& m) { return m.preposition; });
}
ExprBox verb_tag_step() {
  return metadata_step([](const DictWordMetadata& m) { return m.pos_tag == UPOS::VERB; });
}
ExprBox adjective_except_standard_only_step() {
  return step([](const Token& t, CharSlice source) {
    const DictWordMetadata* m = metadata_of(t);
    // Words also known as verbs are rejected before the text check, which then excludes "standard"
    // and "only".
    if (m == nullptr || !m->adjective || m->verb) return false;
    return !chars_match_any_str(span_content(t, source), {"standard", "only"});
  });
}
ExprBox adverb_except_step(std::vector<std::string> words) {
  return step([words = std::move(words)](const Token& t, CharSlice source) {
    const DictWordMetadata* m = metadata_of(t);
    if (m == nullptr || !m->adverb) return false;
    const CharSlice text = span_content(t, source);
    // Each word is compared with the token text through lowered_equals, so the words are expected
    // in lower case.
    return std::none_of(words.begin(), words.end(), [&](const std::string& w) { return lowered_equals(text, w); });
  });
}

ExprBox word_step(WordMatcher matcher) {
  return step([matcher = std::move(matcher)](const Token& t, CharSlice source) {
    return word_matches(matcher, t, source);
  });
}
ExprBox word_set_step(WordGroup group) {
  return step([group = std::move(group)](const Token& t, CharSlice source) {
    return word_set_matches(group, t, source);
  });
}
ExprBox shared_word_set_step(std::shared_ptr<const WordGroup> group) {
  return step([group = std::move(group)](const Token& t, CharSlice source) {
    return word_set_matches(*group, t, source);
  });
}
// Only the group's address is captured, unlike word_set_step (owned copy) and shared_word_set_step
// (shared ownership). The group must therefore outlive every pattern built from it.
ExprBox word_set_ref_step(const WordGroup& group) {
  return step([group = &group](const Token& t, CharSlice source) { return word_set_matches(*group, t, source); });
}
ExprBox derived_forms_step(WordOrDerived target) {
  return step([target](const Token& t, CharSlice source) { return word_or_derived_matches(target, t, source); });
}
ExprBox upos_set_step(UposSet tags) {
  return step([tags = std::move(tags)](const Token& t, CharSlice) { return tags.matches(t); });
}
ExprBox punctuation_step(Punctuation value) {
  return step([value](const Token& t, CharSlice) {
    const Punctuation* p = t.as<Punctuation>();
    return p != nullptr && *p == value;
  });
}
ExprBox predicates_step(std::vector<TokenKindTest> tests) {
  return step([tests = std::move(tests)](const Token& t, CharSlice) {
    return std::any_of(tests.begin(), tests.end(), [&](TokenKindTest test) { return test(t.kind); });
  });
}
ExprBox predicates_or_words_step(std::vector<TokenKindTest> tests, std::vector<std::string> words) {
  return step([tests = std::move(tests), words = std::move(words)](const Token& t, CharSlice source) {
    // The kind tests run first; the token's text is compared with the words only when no test
    // holds.
    if (std::any_of(tests.begin(), tests.end(), [&](TokenKindTest test) { return test(t.kind); })) return true;
    const CharSlice text = span_content(t, source);
    return std::any_of(words.begin(), words.end(), [&](const std::string& w) { return lowered_equals(text, w); });
  });
}
ExprBox not_words_step(std::span<const std::string_view> words) {
  // Captures the span, not the strings, so the caller's array must outlive the step. Any non-Word
  // token passes.
  return step([words](const Token& t, CharSlice source) {
    return !t.is<Word>() || !chars_match_any_str(span_content(t, source), words);
  });
}
ExprBox word_string_step(std::string text) {
  return step([text = std::move(text)](const Token& t, CharSlice source) {
    return t.is<Word>() && lowered_equals(span_content(t, source), text);
  });
}

std::optional<TokenSpan> NotToken::run(std::size_t cursor, std::span<const Token> tokens,
                                       CharSlice source) const {
  return one_token_unless(inner->run(cursor, tokens, source).has_value(), cursor, tokens);
}
ExprBox not_seq_step(ExprSequence seq) {
  // Moves the owned sequence into a shared pointer, so NotSeq handles owned and shared sequences
  // the same way.
  return std::make_unique<NotSeq>(std::make_shared<const ExprSequence>(std::move(seq)));
}
ExprBox not_shared_seq_step(std::shared_ptr<const ExprSequence> seq) { return std::make_unique<NotSeq>(std::move(seq)); }
ExprBox none_of_step(std::vector<ExprBox> exprs) { return std::make_unique<NoneOf>(std::move(exprs)); }
ExprBox not_word_step(WordMatcher matcher) {
  return step([matcher = std::move(matcher)](const Token& t, CharSlice source) {
    return !word_matches(matcher, t, source);
  });
}
ExprBox not_word_set_step(WordGroup group) {
  return step([group = std::move(group)](const Token& t, CharSlice source) {
    return !word_set_matches(group, t, source);
  });
}
ExprBox not_upos_step(UposSet tags) {
  return step([tags = std::move(tags)](const Token& t, CharSlice) { return !tags.matches(t); });
}

ExprBox chunk_start_step() { return std::make_unique<ChunkStart>(); }
ExprBox chunk_end_step() { return std::make_unique<ChunkEnd>(); }
ExprBox whitespace_run_step() { return std::make_unique<WhitespaceRun>(); }
ExprBox simple_noun_phrase_step() { return std::make_unique<SimpleNounPhrase>(); }

ExprBox shared_sequence(std::shared_ptr<const ExprSequence> seq) { return std::make_unique<SharedExpr>(std::move(seq)); }
ExprBox shared_all_of(std::shared_ptr<const std::vector<ExprBox>> exprs) {
  return std::make_unique<SharedAllOf>(std::move(exprs));
}
ExprBox first_match_list(std::vector<ExprBox> exprs) {
  return std::make_unique<FirstAlternative>(std::move(exprs));
}

void expr_multimap_push(ExprMultimap& map, std::string_view word, std::shared_ptr<const ExprSequence> expr) {
  // The key is the word decoded to UTF-32 characters, the same form WordDispatchMap looks tokens
  // up by. Pushing the same word twice appends a second pattern rather than replacing the first.
  map[decode_utf8(word)].push_back(shared_sequence(std::move(expr)));
}
void expr_multimap_push_seq(ExprMultimap& map, std::string_view word, ExprSequence expr) {
  map[decode_utf8(word)].push_back(std::make_unique<ExprSequence>(std::move(expr)));
}

std::optional<TokenSpan> WordDispatchMap::run(std::size_t cursor, std::span<const Token> tokens,
                                              CharSlice source) const {
  // Non-word tokens, the end of the slice and an empty map fail at once. The lookup uses the
  // token's exact characters, so "The" and "the" need separate keys.
  if (cursor >= tokens.size() || !tokens[cursor].is<Word>() || map.empty()) return std::nullopt;
  const auto found = map.find(std::u32string(span_content(tokens[cursor], source)));
  if (found == map.end()) return std::nullopt;
  // Patterns are tried in push order and the first match is returned, even if a later one would
  // match more tokens.
  for (const ExprBox& e : found->second) {
    if (auto m = e->run(cursor, tokens, source)) return m;
  }
  return std::nullopt;
}

}  // namespace torvel
