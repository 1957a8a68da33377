// Window reads with a time limit: the reader runs on a thread of its own and
// is waited for only for its budget plus 1.5 s; a hung application gives the
// time-out record instead of a hung flow.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

#include "app/sys/desktop.hpp"
#include "app/sys/records.hpp"

namespace lumiro {

struct ReadLimits {
  std::chrono::milliseconds budget;
  std::size_t max_chars;
  std::chrono::milliseconds grace{1500};  // waited beyond the budget
};

inline constexpr ReadLimits kRewriteRead{std::chrono::seconds(1), 12000};
inline constexpr ReadLimits kAskRead{std::chrono::seconds(3), 60000};
// A page for the rewrite has at least this many characters after trimming.
inline constexpr std::size_t kMinPageChars = 40;

// The reader's record, or the time-out record when it does not come in time
// or no reader thread is free (too many still wait on hung applications).
PageRecord read_window_text(Desktop& desktop, const WindowInfo& window, ReadLimits limits);

// The page context of a rewrite: none when it has fewer than 40 characters.
std::optional<PageRecord> read_page_for_rewrite(Desktop& desktop, const WindowInfo& window,
                                                ReadLimits limits = kRewriteRead);

// The material of the ask flow, whatever it holds.
PageRecord read_page_for_ask(Desktop& desktop, const WindowInfo& window, ReadLimits limits = kAskRead);

}  // namespace lumiro
