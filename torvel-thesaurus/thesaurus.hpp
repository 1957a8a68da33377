// The built-in English thesaurus and word-frequency ranks. Both are built
// once per process on first use (the thesaurus at the first synonym query,
// since it is by far the larger) and then read by any thread without locks.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace torvel {

class Thesaurus {
 public:
  // A text of lines "head,synonym,synonym,..." (no quoting; letter case is
  // part of a word; empty pieces are kept as empty synonyms). Fails when a
  // head word heads a second line.
  static std::expected<Thesaurus, std::string> from_text(std::string_view text);
  // One zstd frame holding such a text in UTF-8.
  static std::expected<Thesaurus, std::string> from_frame(std::string_view frame);

  // The synonyms, in line order, when the word (case included) heads a line;
  // a word seen only as a synonym has none.
  std::optional<std::vector<std::string_view>> synonyms(std::string_view word) const;

  Thesaurus(Thesaurus&&) = default;
  Thesaurus& operator=(Thesaurus&&) = default;
  Thesaurus(const Thesaurus&) = delete;
  Thesaurus& operator=(const Thesaurus&) = delete;

  // Distinct texts, the empty one included when it occurs.
  std::size_t word_count() const { return words_.size(); }
  std::size_t head_count() const { return entries_.size(); }

 private:
  // Every distinct text once, back to back. On the heap so that the views
  // below stay valid when the thesaurus moves; a copy would not keep them.
  std::unique_ptr<char[]> arena_;
  std::vector<std::string_view> words_;  // by index: order of first appearance
  std::unordered_map<std::string_view, std::uint32_t> index_;
  std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> entries_;

  Thesaurus() = default;
};

// The process-wide thesaurus from the embedded list; a broken list stops the
// program.
const Thesaurus& shared_thesaurus();
std::optional<std::vector<std::string_view>> thesaurus_synonyms(const Thesaurus& thesaurus,
                                                                std::string_view word);

// Word to 0-based line number; a word given twice keeps its later line.
std::unordered_map<std::string, std::uint32_t> word_frequency_ranks_from_text(std::string_view text);
// The rank of the word with A to Z lowered in the embedded frequency list (0
// is the most frequent), or no_frequency_rank when the list lacks it.
inline constexpr std::uint32_t no_frequency_rank = 4294967295u;
std::uint32_t word_frequency_rank(std::string_view word);

}  // namespace torvel
