/*
 * Tests the spelling rule against a small lexicon built into a real FST dictionary. The dictionary
 * is wrapped by `CountingDictionary`, so tests can count fuzzy searches. `checked_document`
 * attaches metadata the way the front end would, and `Fixture` pairs one counting dictionary with
 * one rule. The cases cover what is flagged, the suggestions and messages, the cap of three
 * candidates, the suggestion cache and its LRU eviction, proper-noun phrases given in both
 * constructor forms, the embedded proper-noun table, and the rule as registered in the curated
 * group.
 */
#include "torvel-core/linting/spell_check.hpp"

#include <gtest/gtest.h>

#include "torvel-core/expr/fixed_phrase.hpp"
#include "torvel-core/linting/curated_group.hpp"
#include "torvel-core/linting/testing/rule_harness.hpp"
#include "torvel-core/spell/fst_dictionary.hpp"

namespace torvel {
namespace {

using namespace torvel::testing;
using Words = std::vector<std::string>;

// A noun record limited to the given dialect bits; with 0 no bit is set, and the first case table
// still expects "flavor" to pass under American.
DictWordMetadata word_in(std::uint8_t dialects) {
  DictWordMetadata m = noun();
  m.dialects = DialectFlags{dialects};
  return m;
}

// Counts the fuzzy searches, which the cache exists to save.
class CountingDictionary final : public Dictionary {
 public:
  explicit CountingDictionary(std::shared_ptr<const Dictionary> inner) : inner_(std::move(inner)) {}
  // Mutable because every `Dictionary` override is const; one counter is shared by both fuzzy
  // entry points.
  mutable int fuzzy_calls = 0;

  bool contains(CharSlice w) const override { return inner_->contains(w); }
  bool contains_str(std::string_view w) const override { return inner_->contains_str(w); }
  bool contains_exact(CharSlice w) const override { return inner_->contains_exact(w); }
  bool contains_exact_str(std::string_view w) const override { return inner_->contains_exact_str(w); }
  // Both fuzzy lookups are counted, so the cache tests hold whichever form the rule calls; every
  // other override forwards unchanged.
  std::vector<FuzzyMatchResult> fuzzy_lookup(CharSlice w, std::uint8_t d, std::size_t n) const override {
    ++fuzzy_calls;
    return inner_->fuzzy_lookup(w, d, n);
  }
  std::vector<FuzzyMatchResult> fuzzy_lookup_str(std::string_view w, std::uint8_t d, std::size_t n) const override {
    ++fuzzy_calls;
    return inner_->fuzzy_lookup_str(w, d, n);
  }
  std::optional<CharSlice> get_first(CharSlice w) const override { return inner_->get_first(w); }
  WordWalk entries_of(CharSlice w) const override { return inner_->entries_of(w); }
  MetadataRef get_metadata(CharSlice w) const override { return inner_->get_metadata(w); }
  MetadataRef get_metadata_str(std::string_view w) const override { return inner_->get_metadata_str(w); }
  const DictWordMetadata* get_exact_metadata(CharSlice w) const override { return inner_->get_exact_metadata(w); }
  WordWalk words() const override { return inner_->words(); }
  std::size_t word_count() const override { return inner_->word_count(); }
  std::optional<CharSlice> word_of_id(WordId id) const override { return inner_->word_of_id(id); }
  std::vector<CharSlice> words_with_prefix(CharSlice p) const override { return inner_->words_with_prefix(p); }
  std::vector<CharSlice> prefixes_of(CharSlice w) const override { return inner_->prefixes_of(w); }

 private:
  std::shared_ptr<const Dictionary> inner_;
};

// Built once and shared: each `Fixture` turns it into a fresh dictionary, so tests never share
// cache or counter state. "Paris", "TV" and "iPhone" give a leading capital, all capitals and an
// inner capital; "color" and "colour" differ only by dialect.
const Lexicon& lexicon() {
  static const Lexicon words{
      {"the", noun()},
      {"this", noun()},
      {"is", noun()},
      {"file", noun()},
      {"hello", noun()},
      {"Paris", noun()},
      {"TV", noun()},
      {"iPhone", noun()},
      {"color", word_in(dialect::AMERICAN)},
      {"colour", word_in(dialect::BRITISH)},
      {"flavor", word_in(0)},
      {"wales", noun()},
      {"new", noun()},
      {"don't", noun()},
  };
  return words;
}

// The document as the front end hands it over: every word the dictionary
// knows in any capitalisation carries its metadata.
Document checked_document(std::string_view text, const Dictionary& dict) {
  // Unlike `test_document`, the metadata comes from `get_metadata`, which the comment above says
  // matches any capitalisation, so "HELLO" gets the record of "hello".
  Document doc = document_from_str(text);
  for (Token& t : doc.tokens) {
    if (Word* w = t.as<Word>()) {
      if (const MetadataRef m = dict.get_metadata(span_content(t, doc.chars()))) w->metadata = *m;
    }
  }
  return doc;
}

struct Fixture {
  // Per the header, a rule built with no phrases treats every word on its own, so no proper-noun
  // phrase silences anything here.
  std::shared_ptr<CountingDictionary> dict = std::make_shared<CountingDictionary>(lexicon().dictionary());
  SpellCheck rule{std::vector<ExprBox>{}, dict, DialectFlags{dialect::AMERICAN}};

  std::vector<LintView> check(std::string_view text) {
    const Document doc = checked_document(text, *dict);
    return lint_views(rule.lint(doc), doc);
  }
};

std::vector<std::string> flagged(const std::vector<LintView>& lints) {
  std::vector<std::string> out;
  for (const LintView& l : lints) out.push_back(l.text);
  return out;
}

// "and" is flagged only because the lexicon lacks it. In "file(s)" the parenthesised plural is not
// flagged, while "(s)" after a space leaves "s" flagged as a plain word.
TEST(SpellCheck, FlagsWhatTheDictionaryDoesNotAcceptAsWritten) {
  struct Case {
    std::string_view text;
    Words want;
  };
  const Case cases[] = {
      {"", {}},
      {"the file is this", {}},
      {"hahaha HaHa ha HAHAHA hahah", {}},  // laughter
      {"ahah h", {"ahah", "h"}},
      {"HELLO Hello", {}},                               // its lower-case form is a word
      {"paris PARIS Paris", {"paris", "PARIS"}},         // a name keeps its capital
      {"colour color flavor", {"colour"}},               // British only, in American
      {"don’t", {}},                                     // typographic apostrophe
      {"1990s 42 https://example.com a@b.org ...", {}},  // not words
      {"file(s) and file (s)", {"and", "s"}},
      {"File(S)", {}},
  };
  for (const Case& c : cases) {
    // A fresh fixture per case keeps the suggestion cache from carrying over between cases.
    Fixture f;
    EXPECT_EQ(flagged(f.check(c.text)), c.want) << c.text;
  }
}

// One suggestion gives "Did you mean `x`?"; zero or several give the "spell ... this way" message.
// Every lint is Spelling at priority 63.
TEST(SpellCheck, SuggestionsAndMessages) {
  struct Case {
    std::string_view text;
    Words suggestions;
    std::string message;
  };
  const Case cases[] = {
      {"colr", {"color"}, "Did you mean `color`?"},  // colour is British only
      {"paris", {"Paris"}, "Did you mean `Paris`?"},
      {"Teh", {"The", "TV", "New"}, "Did you mean to spell `Teh` this way?"},
      {"Iphone", {"iPhone"}, "Did you mean `iPhone`?"},  // an inner capital stays
      {"qqqqqqqqqq", {}, "Did you mean to spell `qqqqqqqqqq` this way?"},
      // The stored all-capitals form comes last, even when already offered.
      {"tv", {"the", "TV", "is", "TV"}, "Did you mean to spell `tv` this way?"},
  };
  for (const Case& c : cases) {
    Fixture f;
    const auto lints = f.check(c.text);
    ASSERT_EQ(lints.size(), 1u) << c.text;
    EXPECT_EQ(lints[0].suggestions, c.suggestions) << c.text;
    EXPECT_EQ(lints[0].message, c.message) << c.text;
    EXPECT_EQ(lints[0].kind, LintKind::Spelling);
    EXPECT_EQ(lints[0].priority, 63);
  }
}

// Seven three-letter neighbours compete, but only three are kept, and "cat" and "Cat" count as one
// candidate.
TEST(SpellCheck, AtMostThreeDistinctCandidatesNearestFirst) {
  const Lexicon words{{"cat", noun()}, {"Cat", noun()}, {"bat", noun()}, {"hat", noun()},
                      {"mat", noun()}, {"rat", noun()}, {"cart", noun()}};
  SpellCheck rule(std::vector<ExprBox>{}, words.dictionary(), DialectFlags{dialect::AMERICAN});
  const Document doc = checked_document("caat", *words.dictionary());
  const auto lints = lint_views(rule.lint(doc), doc);
  ASSERT_EQ(lints.size(), 1u);
  const Words& got = lints[0].suggestions;
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(std::ranges::count_if(got, [](const std::string& s) { return s == "cat" || s == "Cat"; }), 1);
}

// Traces the cache, which is keyed by the exact text. "teh teh" costs one search, "colr teh" adds
// one for "colr", and "Teh" is a new key, so it costs a third. "teh" is then a hit, which leaves
// three entries.
TEST(SpellCheck, CandidatesAreCachedByTheWordAsWritten) {
  Fixture f;
  const auto first = f.check("teh teh");
  EXPECT_EQ(f.dict->fuzzy_calls, 1);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].suggestions, first[1].suggestions);
  EXPECT_EQ(f.check("colr teh")[1].suggestions, first[0].suggestions);
  EXPECT_EQ(f.dict->fuzzy_calls, 2);  // "colr" is new, "teh" is not
  // The key keeps the case; the capital goes on after the cache.
  EXPECT_EQ(f.check("Teh")[0].suggestions, (Words{"The", "TV", "New"}));
  EXPECT_EQ(f.dict->fuzzy_calls, 3);
  EXPECT_EQ(f.check("teh")[0].suggestions, (Words{"the", "new"}));
  EXPECT_EQ(f.rule.suggestion_cache().size(), 3u);
  EXPECT_EQ(f.rule.suggestion_cache().capacity(), 10'000u);
  // A word without candidates is cached too: distances 2, 3 and 4, once.
  f.check("qqqqqqqqqq qqqqqqqqqq");
  f.check("qqqqqqqqqq");
  EXPECT_EQ(f.dict->fuzzy_calls, 3 + 3);
}

// Traces capacity 3. Reading key 1 moves it to the front, so inserting 4 evicts 2. Updating 3 only
// refreshes it, so inserting 5 evicts 1.
TEST(LruCache, EvictsTheLeastRecentlyUsed) {
  LruCache<int, int> cache(3);
  cache.put(1, 10);
  cache.put(2, 20);
  cache.put(3, 30);
  ASSERT_NE(cache.get(1), nullptr);  // 2 is now the oldest
  cache.put(4, 40);
  EXPECT_FALSE(cache.contains(2));
  EXPECT_TRUE(cache.contains(1));
  cache.put(3, 33);  // an update refreshes, evicts nothing
  cache.put(5, 50);
  EXPECT_FALSE(cache.contains(1));
  EXPECT_EQ(*cache.get(3), 33);
  EXPECT_EQ(cache.size(), 3u);
}

// Each phrase is built twice, because `ExprBox` is a unique pointer and each rule takes ownership
// of its own vector; the same expectations must hold for both constructors.
TEST(SpellCheck, ProperNounPhrasesSilenceTheirWords) {
  const char* names[] = {"New York", "Novi Sad", "Guinea-Bissau"};
  std::vector<ExprBox> plain;
  std::vector<IndexedPhrase> indexed;
  for (const char* name : names) {
    plain.push_back(std::make_unique<ExprSequence>(fixed_phrase_from_str(name)));
    indexed.push_back({std::make_unique<ExprSequence>(fixed_phrase_from_str(name)), {}});
  }
  indexed[0].first_word = U"new";
  // The third phrase keeps an empty first word, so the indexed rule tries it at every position.
  indexed[1].first_word = U"novi";  // the third runs everywhere
  const auto dict = lexicon().dictionary();
  SpellCheck everywhere(std::move(plain), dict, DialectFlags{dialect::AMERICAN});
  SpellCheck by_first_word(std::move(indexed), dict, DialectFlags{dialect::AMERICAN});
  struct Case {
    std::string_view text;
    Words want;
  };
  // The phrases match in any case and across whitespace runs. A lone "YORK" or a reversed order is
  // not covered. "Novi Sadd" fails the phrase, so "Novi" is flagged too.
  const Case cases[] = {
      {"new york and novi sad", {"and"}},
      {"NEW YORK\nYORK", {"YORK"}},
      {"new  york", {}},  // any whitespace run
      {"york new", {"york"}},
      {"Novi Sadd guinea-bissau", {"Novi", "Sadd"}},
  };
  for (const Case& c : cases) {
    const Document doc = checked_document(c.text, *dict);
    EXPECT_EQ(flagged(lint_views(everywhere.lint(doc), doc)), c.want) << c.text;
    EXPECT_EQ(flagged(lint_views(by_first_word.lint(doc), doc)), c.want) << c.text;
  }
}

TEST(SpellCheck, EmbeddedTableCoversItsPhrasesInAnyCase) {
  const auto dict = lexicon().dictionary();
  SpellCheck rule(dict, DialectFlags{dialect::AMERICAN});
  // "new south wales" is silenced by the embedded table, but "south" on its own is not in the
  // lexicon; "wales" is.
  const Document doc = checked_document("new south wales and south wales", *dict);
  EXPECT_EQ(flagged(lint_views(rule.lint(doc), doc)), (Words{"and", "south"}));
}

// Runs the real shared dictionary through the curated group by rule name, checking its
// description, a typo's first suggestion and two sentences that must stay clean.
TEST(SpellCheck, CuratedGroupFlagsTypos) {
  LintGroup group = build_curated_group(shared_fst_dictionary());
  EXPECT_EQ(group.linters().at("SpellCheck")->description(), "Looks and provides corrections for misspelled words.");
  const Document doc = checked_document("This are a test sentence with teh error.", *shared_fst_dictionary());
  const auto lints = run_rule(group, "SpellCheck", doc);
  ASSERT_EQ(lints.size(), 1u);
  EXPECT_EQ(lints[0].text, "teh");
  ASSERT_FALSE(lints[0].suggestions.empty());
  EXPECT_EQ(lints[0].suggestions[0], "the");

  // Everyday words and dotted abbreviations of business text are known.
  const Document everyday =
      checked_document("We met at a cafe, e.g. the café near the U.S. office, at 5 p.m. etc.", *shared_fst_dictionary());
  EXPECT_EQ(run_rule(group, "SpellCheck", everyday), std::vector<LintView>{});

  // A name the dictionary lacks is left to its capitalisation rule.
  const Document place = checked_document("We flew to new south wales and Kuala Lumpur.", *shared_fst_dictionary());
  EXPECT_EQ(run_rule(group, "SpellCheck", place), std::vector<LintView>{});
  const auto capital = run_rule(group, "Australia", place);
  ASSERT_EQ(capital.size(), 1u);
  EXPECT_EQ(capital[0].suggestions, Words{"New South Wales"});
}

}  // namespace
}  // namespace torvel
