#include "core/word_diff.hpp"

#include <algorithm>
#include <span>
#include <unordered_map>

#include "core/text.hpp"

namespace core {

std::string_view diff_kind_name(DiffKind kind) {
  switch (kind) {
    case DiffKind::Same: return "same";
    case DiffKind::Removed: return "removed";
    case DiffKind::Added: return "added";
  }
  return "same";
}

std::vector<std::string_view> split_space_runs(std::string_view text) {
  std::vector<std::string_view> tokens;
  std::size_t start = 0;
  bool space = false;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = decode_utf8(text, i);
    const bool s = is_white_space(c.cp);
    if (i > 0 && s != space) {
      tokens.push_back(text.substr(start, i - start));
      start = i;
    }
    space = s;
    i += c.len;
  }
  if (start < text.size()) tokens.push_back(text.substr(start));
  return tokens;
}

void push_segment(std::vector<DiffSegment>& segments, DiffKind kind, std::string_view token) {
  if (!segments.empty() && segments.back().kind == kind) {
    segments.back().text.append(token);
  } else {
    segments.push_back({std::string(token), kind});
  }
}

namespace {

// Token ids make the table's inner loop an integer compare.
std::pair<std::vector<std::uint32_t>, std::vector<std::uint32_t>> intern(std::span<const std::string_view> a,
                                                                         std::span<const std::string_view> b) {
  std::unordered_map<std::string_view, std::uint32_t> ids;
  ids.reserve(a.size() + b.size());
  auto id_of = [&](std::string_view t) {
    return ids.try_emplace(t, static_cast<std::uint32_t>(ids.size())).first->second;
  };
  std::vector<std::uint32_t> ia, ib;
  ia.reserve(a.size());
  ib.reserve(b.size());
  for (auto t : a) ia.push_back(id_of(t));
  for (auto t : b) ib.push_back(id_of(t));
  return {std::move(ia), std::move(ib)};
}

void diff_middle(std::vector<DiffSegment>& out, std::span<const std::string_view> a,
                 std::span<const std::string_view> b) {
  const std::size_t f = a.size();
  const std::size_t g = b.size();
  std::size_t j = 0;
  std::size_t k = 0;
  // f and g are at most token counts of real texts, so the product of two
  // size_t values below 2^32 each cannot wrap; larger ones fall back anyway.
  const bool small = f < (1ULL << 32) && g < (1ULL << 32) &&
                     static_cast<std::uint64_t>(f) * static_cast<std::uint64_t>(g) <= kMaxDiffPairs;
  if (small && f > 0 && g > 0) {
    const auto [ia, ib] = intern(a, b);
    const std::size_t w = g + 1;
    std::vector<std::uint32_t> cell((f + 1) * w, 0);
    for (std::size_t r = f; r-- > 0;) {
      std::uint32_t* row = &cell[r * w];
      const std::uint32_t* below = row + w;
      const std::uint32_t tok = ia[r];
      for (std::size_t c = g; c-- > 0;) {
        row[c] = tok == ib[c] ? below[c + 1] + 1 : std::max(below[c], row[c + 1]);
      }
    }
    while (j < f && k < g) {
      if (ia[j] == ib[k]) {
        push_segment(out, DiffKind::Same, a[j]);
        ++j, ++k;
      } else if (cell[(j + 1) * w + k] >= cell[j * w + k + 1]) {
        push_segment(out, DiffKind::Removed, a[j++]);
      } else {
        push_segment(out, DiffKind::Added, b[k++]);
      }
    }
  }
  for (; j < f; ++j) push_segment(out, DiffKind::Removed, a[j]);
  for (; k < g; ++k) push_segment(out, DiffKind::Added, b[k]);
}

}  // namespace

std::vector<DiffSegment> word_diff(std::string_view old_text, std::string_view new_text) {
  const auto a = split_space_runs(old_text);
  const auto b = split_space_runs(new_text);
  const std::size_t shorter = std::min(a.size(), b.size());
  std::size_t p = 0;
  while (p < shorter && a[p] == b[p]) ++p;
  std::size_t s = 0;
  while (s < shorter - p && a[a.size() - 1 - s] == b[b.size() - 1 - s]) ++s;

  std::vector<DiffSegment> out;
  for (std::size_t i = 0; i < p; ++i) push_segment(out, DiffKind::Same, a[i]);
  diff_middle(out, std::span(a).subspan(p, a.size() - p - s), std::span(b).subspan(p, b.size() - p - s));
  for (std::size_t i = a.size() - s; i < a.size(); ++i) push_segment(out, DiffKind::Same, a[i]);
  return out;
}

}  // namespace core
