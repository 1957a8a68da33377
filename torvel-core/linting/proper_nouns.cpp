/*
 * Reads the JSON proper-noun table into named groups, each holding canonical phrases and a
 * message. The groups feed two consumers: a lint family with one ProperNouns rule per group, and
 * plain phrase expressions that the spell checker uses to stay silent inside these names. A
 * ProperNouns rule matches through FirstPhrase. FirstPhrase looks up candidate phrases in an index
 * keyed by the lowercased first word, but falls back to trying every phrase in order when some
 * phrase does not begin with a word. lint_for_match finds the phrase again on the matched tokens
 * and flags it only when the written text differs from the listed form.
 */
#include "torvel-core/linting/proper_nouns.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <memory>

#include "embedded/proper_noun_data.hpp"
#include "torvel-core/expr/fixed_phrase.hpp"
#include "torvel-core/lexing/fatal.hpp"

namespace torvel {

namespace {

// record_fields returns the fields in this array's order, so index 0 is canonical and index 1 is
// the description.
constexpr json::FieldSpec entry_fields[] = {{"canonical", json::Presence::Required},
                                            {"description", json::Presence::Required}};
constexpr json::RecordSpec entry_spec{"struct RuleEntry", "struct RuleEntry with 2 elements", entry_fields};

// canonical must be an array of strings, each appended to out.canonical in order. The first
// element that is not a string returns the error at once and leaves out partly filled.
json::Status read_entry(const json::Value& value, RuleEntry& out) {
  auto fields = json::record_fields(value, entry_spec);
  if (!fields) return std::unexpected(std::move(fields).error());
  const json::Value& canonical = *(*fields)[0];
  const json::Array* phrases = canonical.as_array();
  if (phrases == nullptr) return std::unexpected(json::type_error(canonical, "a sequence"));
  for (const json::Value& phrase : *phrases) {
    // The slot is appended before it is read, so an element that fails to read still leaves an
    // empty string behind while the error propagates.
    TORVEL_TRY(json::read_string(phrase, out.canonical.emplace_back()));
  }
  return json::read_string(*(*fields)[1], out.description);
}

}  // namespace

// Each member of the top-level object becomes a group, so a key repeated in the text gives two
// groups. An empty object gives an empty vector; any other top-level type is a type error.
json::Result<std::vector<ProperNounGroup>> read_proper_noun_table(std::string_view text) {
  auto tree = json::parse(text);
  if (!tree) return std::unexpected(std::move(tree).error());
  const json::Object* groups = tree->as_object();
  if (groups == nullptr) return std::unexpected(json::type_error(*tree, "a map"));
  std::vector<ProperNounGroup> out;
  out.reserve(groups->size());
  for (const json::Member& member : *groups) {
    ProperNounGroup& group = out.emplace_back();
    group.name = member.key;
    TORVEL_TRY(read_entry(member.value, group.entry));
  }
  return out;
}

// Dereferences the embedded lookup directly, so the table file must be embedded under this path.
std::string_view proper_noun_table_text() { return *embedded::proper_noun_data("data/proper-nouns.json"); }

// Walks phrase_ within group_ and then moves on to the next group. A group with no phrases is
// passed over by the loop, and once every group is exhausted each call returns nullopt.
std::optional<ExprBox> ProperNounPhraseExprs::next() {
  while (group_ < groups_.size()) {
    const std::vector<std::string>& phrases = groups_[group_].entry.canonical;
    if (phrase_ < phrases.size()) {
      // The phrase's document is only needed while the expression is built.
      return std::make_unique<ExprSequence>(fixed_phrase_from_str(phrases[phrase_++]));
    }
    ++group_;
    phrase_ = 0;
  }
  return std::nullopt;
}

namespace {

std::vector<ProperNounGroup> embedded_groups() {
  auto groups = read_proper_noun_table(proper_noun_table_text());
  // The table is built in, so a read failure stops the program instead of returning an error.
  if (!groups) fatal(fmt::format("proper-noun table: {}", groups.error()));
  return std::move(*groups);
}

// The priority every proper-noun lint reports; the tests expect 31.
constexpr std::uint8_t proper_nouns_priority = 31;

}  // namespace

// The index holds phrase positions in table order, which keeps first-match order within one key. A
// single phrase that does not start with a Word clears all_keyed_, and find then ignores the index
// entirely.
ProperNouns::ProperNouns(std::vector<Phrase> phrases, std::string description)
    : phrases_(std::move(phrases)), description_(std::move(description)) {
  for (std::size_t i = 0; i < phrases_.size(); ++i) {
    const Document& d = phrases_[i].document;
    if (d.tokens.empty() || !d.tokens.front().is<Word>()) {
      all_keyed_ = false;
      continue;
    }
    by_first_word_[phrase_index_key(span_content(d.tokens.front(), d.chars()))].push_back(i);
  }
}

const ProperNouns::Phrase* ProperNouns::FirstPhrase::find(std::size_t cursor, std::span<const Token> tokens,
                                                          CharSlice source) const {
  const std::vector<Phrase>& phrases = rule_->phrases_;
  // Linear fallback: every phrase in table order, with the first that runs at the cursor returned.
  if (!rule_->all_keyed_) {
    for (const Phrase& phrase : phrases)
      if (phrase.expr.run(cursor, tokens, source)) return &phrase;
    return nullptr;
  }
  // On the keyed path, a cursor past the end or on a non-Word token cannot start any phrase.
  if (cursor >= tokens.size() || !tokens[cursor].is<Word>()) return nullptr;
  const CharSlice word = span_content(tokens[cursor], source);
  // The transparent KeyHash and std::equal_to<> let the map be searched with a string view of the
  // folded key.
  const auto found = rule_->by_first_word_.find(std::u32string_view(phrase_index_key(word)));
  if (found == rule_->by_first_word_.end()) return nullptr;
  // The first listed phrase wins, not the longest: with "New York" listed before "New York City",
  // the text "new york city" is compared against "New York".
  for (std::size_t i : found->second)
    if (phrases[i].expr.run(cursor, tokens, source)) return &phrases[i];
  return nullptr;
}

std::optional<TokenSpan> ProperNouns::FirstPhrase::run(std::size_t cursor, std::span<const Token> tokens,
                                                       CharSlice source) const {
  const Phrase* phrase = find(cursor, tokens, source);
  if (phrase == nullptr) return std::nullopt;
  // The span is obtained by running the chosen phrase again.
  return phrase->expr.run(cursor, tokens, source);
}

// The search starts at index 0 of the matched tokens, so find picks out again the phrase that
// produced this match.
std::optional<Lint> ProperNouns::lint_for_match(std::span<const Token> matched, CharSlice source) const {
  if (matched.empty()) return std::nullopt;
  const Phrase* phrase = first_phrase_.find(0, matched, source);
  if (phrase == nullptr) return std::nullopt;
  const std::vector<Token>& listed = phrase->document.tokens;
  // Only the overlapping length is compared, and token text is compared exactly. Because matching
  // ignores ASCII case, a case difference such as "New york" against "New York" is what produces a
  // lint.
  const std::size_t n = std::min(matched.size(), listed.size());
  bool same = true;
  for (std::size_t i = 0; i < n && same; ++i)
    same = span_content(matched[i], source) == span_content(listed[i], phrase->document.chars());
  if (same) return std::nullopt;
  Lint lint;
  // The lint covers the characters from the first matched token's start to the last one's end.
  lint.span = {matched.front().span.start, matched.back().span.end};
  lint.lint_kind = LintKind::Capitalization;
  // The suggestion is the whole listed phrase text, not only the tokens that differ.
  lint.suggestions.push_back(ReplaceWith{std::u32string(phrase->document.chars())});
  lint.message = description_;
  lint.priority = proper_nouns_priority;
  return lint;
}

// Builds one rule per group under the group's name. Each phrase's expression is built from its
// document, and the two are stored together in a Phrase.
LintGroup proper_nouns_from(std::span<const ProperNounGroup> groups) {
  LintGroup family = lint_group_new();
  for (const ProperNounGroup& group : groups) {
    std::vector<ProperNouns::Phrase> phrases;
    for (const std::string& text : group.entry.canonical) {
      Document document = document_from_str(text);
      ExprSequence expr = fixed_phrase_new(document);
      phrases.push_back({std::move(document), std::move(expr)});
    }
    family.add_expr_linter(group.name, std::make_unique<ProperNouns>(std::move(phrases), group.entry.description));
  }
  // Every rule in the family starts switched on.
  family.set_all_rules_state(SwitchState::On);
  return family;
}

LintGroup proper_nouns_new() { return proper_nouns_from(embedded_groups()); }

std::vector<ExprBox> spell_check_proper_noun_exprs() {
  const std::vector<ProperNounGroup> groups = embedded_groups();
  std::vector<ExprBox> exprs;
  // The expressions are collected within this call, while the local groups they were built from
  // are still alive.
  ProperNounPhraseExprs walk(groups);
  while (auto expr = spell_check_phrase_exprs_next(walk)) exprs.push_back(std::move(*expr));
  return exprs;
}

// Only ASCII A-Z are folded, matching the word matchers: "SãO Tomé" becomes "são tomé", and a
// non-ASCII capital is left unchanged.
std::u32string phrase_index_key(CharSlice word) {
  std::u32string key(word);
  for (char32_t& c : key)
    if (c >= U'A' && c <= U'Z') c += U'a' - U'A';
  return key;
}

// Phrases that do not begin with a Word keep an empty first_word. SpellCheck tries those at every
// position instead of looking them up by word.
std::vector<IndexedPhrase> spell_check_indexed_phrases() {
  std::vector<IndexedPhrase> out;
  for (const ProperNounGroup& group : embedded_groups()) {
    for (const std::string& text : group.entry.canonical) {
      const Document document = document_from_str(text);
      IndexedPhrase& phrase =
          out.emplace_back(IndexedPhrase{std::make_unique<ExprSequence>(fixed_phrase_new(document)), {}});
      if (!document.tokens.empty() && document.tokens.front().is<Word>())
        phrase.first_word = phrase_index_key(span_content(document.tokens.front(), document.chars()));
    }
  }
  return out;
}

}  // namespace torvel
