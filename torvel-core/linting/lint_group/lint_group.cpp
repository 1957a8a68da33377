/*
 * Runs a named set of rules over a document and returns each enabled rule's lints, keeping the
 * results of pattern rules per chunk or sentence in two least-recently-used caches. Whole-document
 * linters run directly; for pattern rules each piece is keyed by a seeded SipHash of its
 * characters together with a hash of the switch table, so a repeated piece under the same switches
 * reuses stored lints. Stored lints are kept relative to the piece start and shifted back on the
 * way out, which lets identical text at different positions share one entry. Adding refuses a name
 * held in any map, and refusals and merge collisions are recorded.
 */
#include "torvel-core/linting/lint_group/lint_group.hpp"

#include <sodium.h>

#include <cstring>
#include <random>

namespace torvel {
namespace {

std::uint64_t fresh_seed() {
  // One generator per thread, seeded once from random_device; each call returns its next value, so
  // each group gets its own seed.
  thread_local std::mt19937_64 random{std::random_device{}()};
  return random();
}

// SipHash keyed by the group's seed, so that texts chosen to collide in one
// process do not collide in another.
class KeyedHash {
 public:
  explicit KeyedHash(std::uint64_t seed) {
    // The 16-byte SipHash key is the seed followed by the seed XORed with a fixed constant, copied
    // in host byte order.
    const std::uint64_t halves[2] = {seed, seed ^ 0x6a09e667f3bcc909ULL};
    std::memcpy(key_, halves, sizeof key_);
  }
  // Bytes are only buffered here; the hash is computed once over the whole buffer in finish.
  void add(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    buffer_.insert(buffer_.end(), bytes, bytes + size);
  }
  void add_u64(std::uint64_t v) { add(&v, sizeof v); }
  // Only the first 8 of the output bytes are kept, read in host byte order.
  std::uint64_t finish() const {
    unsigned char out[crypto_shorthash_BYTES];
    crypto_shorthash(out, buffer_.data(), buffer_.size(), key_);
    std::uint64_t h = 0;
    std::memcpy(&h, out, sizeof h);
    return h;
  }

 private:
  unsigned char key_[crypto_shorthash_KEYBYTES];
  std::vector<unsigned char> buffer_;
};

// The length goes in first, then each code point as a 4-byte value, so the key depends only on the
// piece's characters and not on where the piece sits in the document.
std::uint64_t text_hash(std::uint64_t seed, CharSlice text) {
  KeyedHash h(seed);
  h.add_u64(text.size());
  for (char32_t c : text) {
    const std::uint32_t v = c;
    h.add(&v, sizeof v);
  }
  return h.finish();
}

// The character range of a piece: smallest to largest index among its
// tokens' span ends.
Span piece_range(std::span<const Token> piece) {
  // Reads front(), so the piece must hold at least one token. Taking the min and max of both ends
  // of every token gives, for tokens [4,7) and [7,8), the range {4, 8}.
  Span range{piece.front().span.start, piece.front().span.end};
  for (const Token& t : piece) {
    range.start = std::min({range.start, t.span.start, t.span.end});
    range.end = std::max({range.end, t.span.start, t.span.end});
  }
  return range;
}

template <class Iter>
void run_pieces(const Document& document, const std::map<std::string, ExprLinterBox, std::less<>>& rules,
                const LintGroupSwitches& config, LintCache& cache, std::uint64_t seed,
                std::uint64_t switch_hash, LintsByRule& result) {
  // Nothing to run and nothing to report: spare the hashing.
  if (rules.empty()) return;
  // next() yields pieces until it returns empty; an empty document yields none, so no piece rule
  // gets an entry.
  Iter pieces(document.tokens);
  while (auto piece = pieces.next()) {
    const Span range = piece_range(*piece);
    const std::uint64_t p = range.start;
    // The switch hash is part of the key, so entries made under another switch table are never
    // served; they remain until evicted.
    const LintCacheKey key{text_hash(seed, document.get_span_content(range)), switch_hash};
    // The pointer is used before any put, while the entry still exists.
    if (const LintsByRule* hit = cache.get(key)) {
      merge_chunk_lints(result, *hit, p);
      continue;
    }
    LintsByRule own;
    // Disabled rules are left out of `own`, while an enabled rule that matches nothing still gets
    // an empty list and so appears in the result.
    for (const auto& [name, rule] : rules) {
      if (!config_is_enabled(config, name)) continue;
      std::vector<Lint> lints = pattern_lint_loop(*rule, *piece, document.chars(), MatchCall::InContext);
      for (Lint& lint : lints) {
        // Spans become relative to the piece start. A lint starting before p wraps around modulo
        // 2^64, and the later += p restores it exactly.
        lint.span.start -= p;
        lint.span.end -= p;
      }
      own.emplace(name, std::move(lints));
    }
    // Merged before the move into the cache, since `own` is no longer usable afterwards. Example:
    // a second "The cat sat." at 14 reuses the stored "cat" at 4 and reports it at 18.
    merge_chunk_lints(result, own, p);
    cache.put(key, std::move(own));
  }
}

}  // namespace

// A name is given an entry even when its list is empty, and lints are appended after any already
// held under that name, so whole-document lints come first.
void merge_chunk_lints(LintsByRule& result, const LintsByRule& piece, std::uint64_t offset) {
  for (const auto& [name, lints] : piece) {
    auto it = result.find(name);
    if (it == result.end()) it = result.emplace(name, std::vector<Lint>{}).first;
    std::vector<Lint>& out = it->second;
    out.reserve(out.size() + lints.size());
    for (const Lint& lint : lints) {
      Lint& copy = out.emplace_back(lint);
      copy.span.start += offset;
      copy.span.end += offset;
    }
  }
}

LintCache::LintCache() { map_.reserve(capacity); }

const LintsByRule* LintCache::get(LintCacheKey key) {
  auto it = map_.find(key);
  if (it == map_.end()) return nullptr;
  // Splicing moves the node without invalidating iterators, so every iterator in map_ stays valid.
  order_.splice(order_.begin(), order_, it->second);
  // The pointer refers into the list node and stays valid until that entry is evicted.
  return &it->second->second;
}

void LintCache::put(LintCacheKey key, LintsByRule value) {
  if (auto it = map_.find(key); it != map_.end()) {
    // A repeated key replaces the value in place rather than adding a second node.
    it->second->second = std::move(value);
    order_.splice(order_.begin(), order_, it->second);
    return;
  }
  if (map_.size() >= capacity) {
    // The key of the back node is erased from map_ first, while the node still exists to supply
    // it.
    map_.erase(order_.back().first);
    order_.pop_back();
  }
  order_.emplace_front(key, std::move(value));
  map_.emplace(key, order_.begin());
}

LintGroup::LintGroup() : key_seed_(fresh_seed()) {
  // sodium_init returns a negative value only on failure and 1 when already initialised, so each
  // group may call it.
  if (sodium_init() < 0) std::abort();
}

void LintGroup::record_duplicate(std::string_view name) {
  if (!duplicate_names_) duplicate_names_.emplace();
  duplicate_names_->emplace_back(name);
}

bool LintGroup::contains(std::string_view name) const {
  // The transparent comparators let the string_view be looked up without building a std::string;
  // the match is by exact bytes.
  return linters_.contains(name) || chunk_rules_.contains(name) || sentence_rules_.contains(name);
}

template <class Map, class Box>
bool LintGroup::add_to(Map& map, std::string_view name, Box rule) {
  // When the name is refused, the by-value `rule` is dropped on return, which destroys it.
  if (contains(name)) {
    record_duplicate(name);
    return false;
  }
  map.emplace(std::string(name), std::move(rule));
  return true;
}

bool LintGroup::add_linter(std::string_view name, LinterBox rule) { return add_to(linters_, name, std::move(rule)); }

bool LintGroup::add_expr_linter(std::string_view name, ExprLinterBox rule) {
  return add_to(chunk_rules_, name, std::move(rule));
}

bool LintGroup::add_sentence_rule(std::string_view name, ExprLinterBox rule) {
  return add_to(sentence_rules_, name, std::move(rule));
}

void LintGroup::merge(LintGroup other) {
  // Switches are merged before the rules are moved.
  config_merge(config_, std::move(other.config_));
  auto move_map = [this](auto& from, auto& into) {
    // Only the first name already held is recorded, per map and merge.
    for (const auto& entry : from) {
      // Collisions are checked against all three of this group's maps as they stand at this call,
      // so names moved in by an earlier call also count.
      if (contains(entry.first)) {
        record_duplicate(entry.first);
        break;
      }
    }
    // insert_or_assign replaces an existing rule of the same name; the same name held in a
    // different map of this group stays there too.
    for (auto& [name, rule] : from) into.insert_or_assign(name, std::move(rule));
    // Clearing drops the moved-from entries of the other group; its own duplicate list is not
    // carried over.
    from.clear();
  };
  move_map(other.linters_, linters_);
  move_map(other.chunk_rules_, chunk_rules_);
  move_map(other.sentence_rules_, sentence_rules_);
}

void LintGroup::set_all_rules_state(SwitchState state) {
  // Only names of rules held are touched; other switch entries survive even Unset.
  auto apply = [&](const auto& map) {
    for (const auto& entry : map) {
      if (state == SwitchState::Unset)
        config_.erase(entry.first);
      else
        config_.insert_or_assign(entry.first, state);
    }
  };
  apply(linters_);
  apply(chunk_rules_);
  apply(sentence_rules_);
}

// Hashes every switch name's bytes followed by its state byte under the group's seed; returning to
// an earlier table gives the earlier hash, so its cached entries serve again.
std::uint64_t LintGroup::switches_hash() const {
  KeyedHash h(key_seed_);
  for (const auto& [name, state] : config_) {
    h.add(name.data(), name.size());
    const auto s = static_cast<std::uint8_t>(state);
    h.add(&s, 1);
  }
  return h.finish();
}

LintsByRule LintGroup::run(const Document& document) {
  LintsByRule result;
  for (auto& [name, rule] : linters_)
    if (config_is_enabled(config_, name)) result.insert_or_assign(name, rule->lint(document));
  const std::uint64_t switch_hash = switches_hash();
  // Chunk and sentence rules append into the same result, so a name held in two maps ends up with
  // one combined list.
  run_pieces<ChunkIter>(document, chunk_rules_, config_, chunk_lint_cache_, key_seed_, switch_hash, result);
  run_pieces<SentenceIter>(document, sentence_rules_, config_, sentence_lint_cache_, key_seed_, switch_hash,
                           result);
  return result;
}

std::vector<Lint> LintGroup::lint(const Document& document) {
  std::vector<Lint> out;
  // The map iterates names in byte order, which fixes the order of the flat list.
  for (auto& [name, lints] : run(document))
    out.insert(out.end(), std::make_move_iterator(lints.begin()), std::make_move_iterator(lints.end()));
  return out;
}

std::string LintGroup::description() const { return "A collection of linters that can be run as one."; }

}  // namespace torvel
