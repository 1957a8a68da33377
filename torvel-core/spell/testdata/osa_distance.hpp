// The optimal-string-alignment distance by the textbook table, the
// reference the fuzzy search is checked against.
#pragma once

#include <algorithm>
#include <string_view>
#include <vector>

namespace torvel::testing {

// Computes the optimal-string-alignment distance in a full (|a|+1)×(|b|+1) table stored row by
// row. Each cell takes the cheapest deletion, insertion or substitution, or a swap of two adjacent
// chars.
inline int osa_distance(std::u32string_view a, std::u32string_view b) {
  const std::size_t w = b.size() + 1;
  std::vector<int> d((a.size() + 1) * w);
  auto at = [&](std::size_t i, std::size_t j) -> int& { return d[i * w + j]; };
  for (std::size_t i = 0; i <= a.size(); ++i) at(i, 0) = static_cast<int>(i);
  for (std::size_t j = 0; j <= b.size(); ++j) at(0, j) = static_cast<int>(j);
  for (std::size_t i = 1; i <= a.size(); ++i)
    for (std::size_t j = 1; j <= b.size(); ++j) {
      at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + (a[i - 1] != b[j - 1] ? 1 : 0)});
      // The swap always builds on the cell two rows and two columns back, so nothing may be edited
      // inside a swapped pair: "ca" against "abc" costs 3, not 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
    }
  return at(a.size(), b.size());
}

}  // namespace torvel::testing
