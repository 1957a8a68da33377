// The whole-document spelling rule: every word the dictionary does not
// accept as written is flagged, with up to three corrections found by the
// dictionary's fuzzy search.
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "torvel-core/expr/expr.hpp"
#include "torvel-core/lexing/char_string.hpp"
#include "torvel-core/linting/linter.hpp"
#include "torvel-core/linting/proper_nouns.hpp"
#include "torvel-core/spell/dictionary.hpp"
#include "torvel-core/spell/word_metadata.hpp"

namespace torvel {

// A map that forgets its least recently used entry once full. A hit makes
// the entry the most recently used.
template <class Key, class Value, class Hash = std::hash<Key>>
class LruCache {
 public:
  explicit LruCache(std::size_t capacity) : capacity_(capacity) { index_.reserve(capacity); }

  const Value* get(const Key& key) {
    auto found = index_.find(key);
    if (found == index_.end()) return nullptr;
    order_.splice(order_.begin(), order_, found->second);
    return &found->second->second;
  }
  void put(Key key, Value value) {
    if (auto found = index_.find(key); found != index_.end()) {
      found->second->second = std::move(value);
      order_.splice(order_.begin(), order_, found->second);
      return;
    }
    if (capacity_ == 0) return;
    if (index_.size() == capacity_) {
      index_.erase(order_.back().first);
      order_.pop_back();
    }
    order_.emplace_front(key, std::move(value));
    index_.emplace(std::move(key), order_.begin());
  }
  bool contains(const Key& key) const { return index_.contains(key); }
  std::size_t size() const { return index_.size(); }
  std::size_t capacity() const { return capacity_; }

 private:
  using Order = std::list<std::pair<Key, Value>>;
  std::size_t capacity_;
  Order order_;  // most recently used first
  std::unordered_map<Key, typename Order::iterator, Hash> index_;
};

inline constexpr std::size_t spell_check_cache_capacity = 10'000;

class SpellCheck final : public Linter {
 public:
  // Candidates per word, kept before the capitalisation step.
  using SuggestionCache = LruCache<std::u32string, std::vector<CharString>>;

  // Every phrase is tried at every position.
  SpellCheck(std::vector<ExprBox> proper_noun_phrases, std::shared_ptr<const Dictionary> dict, DialectFlags dialect);
  // A phrase is tried only where its first word stands.
  SpellCheck(std::vector<IndexedPhrase> proper_noun_phrases, std::shared_ptr<const Dictionary> dict,
             DialectFlags dialect);
  // The embedded proper-noun table's phrases.
  SpellCheck(std::shared_ptr<const Dictionary> dict, DialectFlags dialect);

  std::vector<Lint> lint(const Document& document) override;
  std::string description() const override;

  const SuggestionCache& suggestion_cache() const { return suggestion_cache_; }

 private:
  bool accepts(const Token& token, CharSlice word) const;
  std::vector<CharString> candidates(CharSlice word) const;
  std::vector<Span> proper_noun_spans(const Document& document) const;

  std::vector<ExprBox> proper_noun_phrases_;
  std::shared_ptr<const Dictionary> dict_;
  SuggestionCache suggestion_cache_{spell_check_cache_capacity};
  DialectFlags dialect_;
  // Phrase indices by first word, and those that may start anywhere: a
  // phrase can only match where its first word stands, and trying every
  // phrase at every token would dominate the check.
  std::unordered_map<std::u32string, std::vector<std::size_t>> phrases_by_first_word_;
  std::vector<std::size_t> phrases_anywhere_;
};

// "(", "s", ")" after a word, narrowed to the "s".
FocusPart parenthesised_plural_expr();

inline std::vector<Lint> spell_check_lint(SpellCheck& rule, const Document& document) { return rule.lint(document); }

}  // namespace torvel
