/*
 * Tags one sentence in two stages: each token text is lower-cased and looked up in the base
 * frequency table, then each patch of the model runs over the sentence in order. A patch changes a
 * position that holds its `from` tag when its criteria hold there against the tags as they stand
 * at that moment, so a change made earlier in the same pass is seen by later positions.
 * TagPositions keeps one bit row per tag, so a patch visits only the positions that hold its
 * `from` tag. tag_words builds one such index and keeps it in step across all patches; apply_patch
 * builds a fresh one for a single patch.
 */
#include "torvel-brill/tagger.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <bit>
#include <cstdint>

namespace torvel {

Combined combine(PatchCriteria a, PatchCriteria b) {
  return Combined{std::make_shared<const PatchCriteria>(std::move(a)),
                  std::make_shared<const PatchCriteria>(std::move(b))};
}

// The ASCII path folds A–Z in place and returns without ICU, so "Brown" gives "brown" cheaply; the
// first byte at or above 0x80 abandons that copy, and the whole original text is lowered by ICU
// with the root locale.
std::string lower_case(std::string_view text) {
  std::string out(text);
  bool ascii = true;
  for (char& c : out) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (ascii) return out;
  // out holds partly folded bytes by now, and toUTF8String appends, so it must be emptied first.
  out.clear();
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
  u.toLower(icu::Locale::getRoot());
  u.toUTF8String(out);
  return out;
}

Tag freq_dict_lookup(const FreqDict& dict, std::string_view text) {
  // The key is lower-cased here as well, so every casing of a text finds the same entry; an
  // unknown text gets no tag.
  auto it = dict.mapping.find(lower_case(text));
  if (it == dict.mapping.end()) return std::nullopt;
  return it->second;
}

namespace {

char fold_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// For valid UTF-8 a byte prefix is a prefix of scalar values, and ASCII
// folding never touches the bytes of other characters, so bytes suffice.
bool prefix_either_way(std::string_view text, std::string_view word) {
  // Only the shorter length is compared, so a match holds when either string is a prefix of the
  // other: "the" matches both "then" and "th".
  std::size_t n = std::min(text.size(), word.size());
  for (std::size_t i = 0; i < n; ++i)
    if (fold_ascii(text[i]) != fold_ascii(word[i])) return false;
  return true;
}

// p + offset as an index below `limit`, or none.
std::optional<std::size_t> target(std::size_t p, std::int64_t offset, std::size_t limit) {
  // Signed arithmetic keeps a step before the start from wrapping: p=1 with offset -2 gives -1, so
  // none; p=3 with offset 2 and limit 5 gives 5, so none.
  std::int64_t q = static_cast<std::int64_t>(p) + offset;
  if (q < 0 || static_cast<std::uint64_t>(q) >= limit) return std::nullopt;
  return static_cast<std::size_t>(q);
}

}  // namespace

bool patch_criteria_holds(const PatchCriteria& criteria, std::span<const std::string> texts,
                          std::span<const Tag> tags, const std::vector<bool>& noun_phrase_flags,
                          std::size_t pos) {
  // n comes from the tags; texts may be shorter, which is why WordIs bounds its target by the
  // smaller of the two.
  const std::size_t n = tags.size();
  struct Visitor {
    std::span<const std::string> texts;
    std::span<const Tag> tags;
    const std::vector<bool>& flags;
    std::size_t p;
    std::size_t n;

    bool operator()(const WordIsTaggedWith& c) const {
      auto q = target(p, c.relative, n);
      // An untagged target holds no value, so it never equals a tag and the criterion fails there.
      return q && tags[*q] == c.is_tagged;
    }
    bool operator()(const AnyWordIsTaggedWith& c) const {
      // The scan covers the half-open range between p and p+max_relative: p=5 with -3 checks 2, 3
      // and 4; with 2 it checks 5 and 6. A start before the sentence fails outright rather than
      // being clipped, while the end is clipped to n.
      std::int64_t e = static_cast<std::int64_t>(p) + c.max_relative;
      if (e < 0) return false;
      std::size_t lo = std::min(p, static_cast<std::size_t>(e));
      std::size_t hi = std::min(std::max(p, static_cast<std::size_t>(e)), n);
      for (std::size_t q = lo; q < hi; ++q)
        if (tags[q] == c.is_tagged) return true;
      return false;
    }
    bool operator()(const SandwichTaggedWith& c) const {
      // Both neighbours must lie inside the sentence, so the first and last positions never match.
      return p >= 1 && p + 1 < n && tags[p - 1] == c.prev_word_tagged && tags[p + 1] == c.post_word_tagged;
    }
    bool operator()(const WordIs& c) const {
      auto q = target(p, c.relative, std::min(n, texts.size()));
      return q && prefix_either_way(texts[*q], c.word);
    }
    bool operator()(const NounPhraseAt& c) const {
      // Bounded by the flags' length, so with empty flags this criterion never holds.
      auto q = target(p, c.relative, flags.size());
      return q && flags[*q] == c.is_np;
    }
    bool operator()(const Combined& c) const {
      // Both halves are tested at the same position with the same tags; the second is skipped once
      // the first fails.
      return std::visit(*this, c.a->kind) && std::visit(*this, c.b->kind);
    }
  };
  return std::visit(Visitor{texts, tags, noun_phrase_flags, pos, n}, criteria.kind);
}

namespace {

// The positions of each tag, as bit sets, so a patch visits only the
// positions that hold its `from` tag.
class TagPositions {
 public:
  // words_ is the count of 64-bit words per row; bits_ holds upos_count rows back to back, row t
  // marking the positions tagged t. Untagged positions are in no row.
  explicit TagPositions(std::span<const Tag> tags) : words_((tags.size() + 63) / 64) {
    bits_.assign(upos_count * words_, 0);
    for (std::size_t p = 0; p < tags.size(); ++p)
      if (tags[p]) set(*tags[p], p);
  }

  // Applies the patch left to right. A change at p leaves the tags of later
  // positions alone, so the positions holding `from` can be read as they go.
  void apply(const Patch& patch, std::span<const std::string> texts, std::span<Tag> tags,
             const std::vector<bool>& noun_phrase_flags) {
    std::uint64_t* from = row(patch.from);
    for (std::size_t w = 0; w < words_; ++w) {
      // The word is copied before the sweep, so bits cleared or set during it do not change which
      // positions of this word are visited.
      std::uint64_t bits = from[w];
      while (bits != 0) {
        const std::size_t p = w * 64 + static_cast<std::size_t>(std::countr_zero(bits));
        // Clearing the lowest set bit walks positions in rising order, which the left-to-right
        // rule needs.
        bits &= bits - 1;
        if (!patch_criteria_holds(patch.criteria, texts, tags, noun_phrase_flags, p)) continue;
        tags[p] = patch.to;
        // Moving p from the `from` row to the `to` row keeps the index equal to the tags for any
        // later patch.
        from[w] &= ~(std::uint64_t{1} << (p % 64));
        set(patch.to, p);
      }
    }
  }

 private:
  std::uint64_t* row(UPOS tag) { return bits_.data() + static_cast<std::size_t>(tag) * words_; }
  void set(UPOS tag, std::size_t p) { row(tag)[p / 64] |= std::uint64_t{1} << (p % 64); }

  std::size_t words_;
  std::vector<std::uint64_t> bits_;
};

}  // namespace

void apply_patch(const Patch& patch, std::span<const std::string> texts, std::span<Tag> tags,
                 const std::vector<bool>& noun_phrase_flags) {
  // A fresh index costs a pass over the tags on each call.
  TagPositions(tags).apply(patch, texts, tags, noun_phrase_flags);
}

std::vector<Tag> tag_words(const TaggerModel& model, std::span<const std::string> texts,
                           const std::vector<bool>& noun_phrase_flags) {
  std::vector<Tag> tags;
  tags.reserve(texts.size());
  for (const std::string& t : texts) tags.push_back(freq_dict_lookup(model.base, t));
  // Built once after the base tags and kept in step by each apply, so each patch sees the tags
  // that the patches before it left.
  TagPositions positions(tags);
  for (const Patch& patch : model.patches) positions.apply(patch, texts, tags, noun_phrase_flags);
  return tags;
}

}  // namespace torvel
