#include "core/word_diff.hpp"

#include <algorithm>
#include <bit>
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

// Token ids make comparisons integer compares and index the match masks.
struct Interned {
  std::vector<std::uint32_t> a;
  std::vector<std::uint32_t> b;
  std::uint32_t id_count;
};

Interned intern(std::span<const std::string_view> a, std::span<const std::string_view> b) {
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
  return {std::move(ia), std::move(ib), static_cast<std::uint32_t>(ids.size())};
}

// Longest-common-subsequence lengths of every pair of suffixes, cell(j, k) =
// LCS(a[j..], b[k..]), kept as bit rows (Hyyro's bit-parallel recurrence):
// the same numbers a full table of counts holds, in a 32nd of the memory and
// with 64 cells computed per step. Rows run over the shorter side, bits over
// the longer.
class SuffixLcs {
 public:
  SuffixLcs(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b, std::uint32_t id_count)
      : f_(a.size()), g_(b.size()), rows_over_a_(a.size() <= b.size()) {
    // Reversed, a suffix of the original is a prefix of the reversed list.
    const auto row_side = rows_over_a_ ? a : b;
    const auto bit_side = rows_over_a_ ? b : a;
    const std::size_t n = bit_side.size();
    words_ = (n + 63) / 64;
    std::vector<std::int32_t> slot(id_count, -1);
    std::vector<std::uint64_t> masks;
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint32_t id = bit_side[n - 1 - i];
      if (slot[id] < 0) {
        slot[id] = static_cast<std::int32_t>(masks.size() / words_);
        masks.resize(masks.size() + words_, 0);
      }
      masks[static_cast<std::size_t>(slot[id]) * words_ + i / 64] |= 1ULL << (i % 64);
    }
    const std::size_t rows = row_side.size();
    bits_.assign((rows + 1) * words_, ~0ULL);
    for (std::size_t r = 1; r <= rows; ++r) {
      const std::uint64_t* prev = &bits_[(r - 1) * words_];
      std::uint64_t* cur = &bits_[r * words_];
      const std::int32_t m = slot[row_side[rows - r]];
      if (m < 0) {
        std::copy(prev, prev + words_, cur);
        continue;
      }
      const std::uint64_t* mask = &masks[static_cast<std::size_t>(m) * words_];
      // V' = (V + (V & M)) | (V & ~M), the addition carried across words.
      unsigned carry = 0;
      for (std::size_t w = 0; w < words_; ++w) {
        const std::uint64_t v = prev[w];
        const std::uint64_t u = v & mask[w];
        const std::uint64_t sum = v + u;
        const std::uint64_t total = sum + carry;
        carry = (sum < v || total < sum) ? 1 : 0;
        cur[w] = total | (v & ~mask[w]);
      }
    }
  }

  std::uint32_t cell(std::size_t j, std::size_t k) const {
    return rows_over_a_ ? zeros(f_ - j, g_ - k) : zeros(g_ - k, f_ - j);
  }

 private:
  // The LCS of the first `row` items of the row side and the first `bits`
  // items of the bit side: the zero bits among the row's low `bits` bits.
  std::uint32_t zeros(std::size_t row, std::size_t bits) const {
    const std::uint64_t* v = &bits_[row * words_];
    std::size_t ones = 0;
    const std::size_t full = bits / 64;
    for (std::size_t w = 0; w < full; ++w) ones += static_cast<std::size_t>(std::popcount(v[w]));
    if (const std::size_t rest = bits % 64) {
      ones += static_cast<std::size_t>(std::popcount(v[full] & ((1ULL << rest) - 1)));
    }
    return static_cast<std::uint32_t>(bits - ones);
  }

  std::size_t f_;
  std::size_t g_;
  bool rows_over_a_;
  std::size_t words_ = 0;
  std::vector<std::uint64_t> bits_;
};

void diff_middle(std::vector<DiffSegment>& out, std::span<const std::string_view> a,
                 std::span<const std::string_view> b) {
  const std::size_t f = a.size();
  const std::size_t g = b.size();
  std::size_t j = 0;
  std::size_t k = 0;
  // Both lengths below 2^32 keep the 64-bit product from wrapping; longer
  // lists are far above the bound anyway.
  const bool small = f < (1ULL << 32) && g < (1ULL << 32) &&
                     static_cast<std::uint64_t>(f) * static_cast<std::uint64_t>(g) <= kMaxDiffPairs;
  if (small && f > 0 && g > 0) {
    const auto [ia, ib, id_count] = intern(a, b);
    const SuffixLcs lcs(ia, ib, id_count);
    while (j < f && k < g) {
      if (ia[j] == ib[k]) {
        push_segment(out, DiffKind::Same, a[j]);
        ++j, ++k;
      } else if (lcs.cell(j + 1, k) >= lcs.cell(j, k + 1)) {  // ties remove first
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
