#include "torvel-brill/tagger.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>

namespace torvel {

Combined combine(PatchCriteria a, PatchCriteria b) {
  return Combined{std::make_shared<const PatchCriteria>(std::move(a)),
                  std::make_shared<const PatchCriteria>(std::move(b))};
}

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
  out.clear();
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
  u.toLower(icu::Locale::getRoot());
  u.toUTF8String(out);
  return out;
}

Tag freq_dict_lookup(const FreqDict& dict, std::string_view text) {
  auto it = dict.mapping.find(lower_case(text));
  if (it == dict.mapping.end()) return std::nullopt;
  return it->second;
}

namespace {

char fold_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// For valid UTF-8 a byte prefix is a prefix of scalar values, and ASCII
// folding never touches the bytes of other characters, so bytes suffice.
bool prefix_either_way(std::string_view text, std::string_view word) {
  std::size_t n = std::min(text.size(), word.size());
  for (std::size_t i = 0; i < n; ++i)
    if (fold_ascii(text[i]) != fold_ascii(word[i])) return false;
  return true;
}

// p + offset as an index below `limit`, or none.
std::optional<std::size_t> target(std::size_t p, std::int64_t offset, std::size_t limit) {
  std::int64_t q = static_cast<std::int64_t>(p) + offset;
  if (q < 0 || static_cast<std::uint64_t>(q) >= limit) return std::nullopt;
  return static_cast<std::size_t>(q);
}

}  // namespace

bool patch_criteria_holds(const PatchCriteria& criteria, std::span<const std::string> texts,
                          std::span<const Tag> tags, const std::vector<bool>& noun_phrase_flags,
                          std::size_t pos) {
  const std::size_t n = tags.size();
  struct Visitor {
    std::span<const std::string> texts;
    std::span<const Tag> tags;
    const std::vector<bool>& flags;
    std::size_t p;
    std::size_t n;

    bool operator()(const WordIsTaggedWith& c) const {
      auto q = target(p, c.relative, n);
      return q && tags[*q] == c.is_tagged;
    }
    bool operator()(const AnyWordIsTaggedWith& c) const {
      std::int64_t e = static_cast<std::int64_t>(p) + c.max_relative;
      if (e < 0) return false;
      std::size_t lo = std::min(p, static_cast<std::size_t>(e));
      std::size_t hi = std::min(std::max(p, static_cast<std::size_t>(e)), n);
      for (std::size_t q = lo; q < hi; ++q)
        if (tags[q] == c.is_tagged) return true;
      return false;
    }
    bool operator()(const SandwichTaggedWith& c) const {
      return p >= 1 && p + 1 < n && tags[p - 1] == c.prev_word_tagged && tags[p + 1] == c.post_word_tagged;
    }
    bool operator()(const WordIs& c) const {
      auto q = target(p, c.relative, std::min(n, texts.size()));
      return q && prefix_either_way(texts[*q], c.word);
    }
    bool operator()(const NounPhraseAt& c) const {
      auto q = target(p, c.relative, flags.size());
      return q && flags[*q] == c.is_np;
    }
    bool operator()(const Combined& c) const {
      return std::visit(*this, c.a->kind) && std::visit(*this, c.b->kind);
    }
  };
  return std::visit(Visitor{texts, tags, noun_phrase_flags, pos, n}, criteria.kind);
}

namespace {

// Applies the patch left to right, keeping `held` (positions per tag) in step.
void apply_counted(const Patch& patch, std::span<const std::string> texts, std::span<Tag> tags,
                   const std::vector<bool>& noun_phrase_flags, std::array<std::size_t, upos_count>& held) {
  auto& from = held[static_cast<std::size_t>(patch.from)];
  if (from == 0) return;  // nothing holds the tag the patch needs
  for (std::size_t p = 0; p < tags.size(); ++p) {
    if (tags[p] != patch.from || !patch_criteria_holds(patch.criteria, texts, tags, noun_phrase_flags, p)) continue;
    tags[p] = patch.to;
    --from;
    ++held[static_cast<std::size_t>(patch.to)];
  }
}

std::array<std::size_t, upos_count> held_tags(std::span<const Tag> tags) {
  std::array<std::size_t, upos_count> held{};
  for (const Tag& t : tags)
    if (t) ++held[static_cast<std::size_t>(*t)];
  return held;
}

}  // namespace

void apply_patch(const Patch& patch, std::span<const std::string> texts, std::span<Tag> tags,
                 const std::vector<bool>& noun_phrase_flags) {
  auto held = held_tags(tags);
  apply_counted(patch, texts, tags, noun_phrase_flags, held);
}

std::vector<Tag> tag_words(const TaggerModel& model, std::span<const std::string> texts,
                           const std::vector<bool>& noun_phrase_flags) {
  std::vector<Tag> tags;
  tags.reserve(texts.size());
  for (const std::string& t : texts) tags.push_back(freq_dict_lookup(model.base, t));
  auto held = held_tags(tags);
  for (const Patch& patch : model.patches) apply_counted(patch, texts, tags, noun_phrase_flags, held);
  return tags;
}

}  // namespace torvel
