// Word-level diff of a selection against its rewrite, for the panel's
// highlighting. Tokens are runs of white space and runs of everything else,
// so changed spacing and line breaks show as changes too.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace core {

enum class DiffKind : std::uint8_t { Same, Removed, Added };

// "same", "removed" or "added".
std::string_view diff_kind_name(DiffKind kind);

struct DiffSegment {
  std::string text;
  DiffKind kind;
  friend bool operator==(const DiffSegment&, const DiffSegment&) = default;
};

// Above this many token pairs in the changed middle no table is built: the
// middle becomes one removal and one addition.
inline constexpr std::uint64_t kMaxDiffPairs = 4'000'000;

// The texts of the Same and Removed segments concatenate to old_text, those
// of the Same and Added segments to new_text; neighbours differ in kind.
std::vector<DiffSegment> word_diff(std::string_view old_text, std::string_view new_text);

// Maximal runs of white space and of other characters, in order; the views
// point into `text`.
std::vector<std::string_view> split_space_runs(std::string_view text);

// Appends a token, merging it into the last segment when the kinds agree.
void push_segment(std::vector<DiffSegment>& segments, DiffKind kind, std::string_view token);

}  // namespace core
