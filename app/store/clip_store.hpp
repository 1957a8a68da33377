// The clipboard history: one SQLite database (clips.sqlite) holding every
// recorded copy once, keyed by the SHA-256 of its text. All operations are
// serialised by the store's own lock; storage failures are swallowed where
// the user cannot act on them (recording, pruning, listing) and reported
// where a command would otherwise claim a change it did not make.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace lumiro {

// One history entry as the clips window lists it.
struct ClipRow {
  std::int64_t id = 0;
  double created = 0;  // seconds since 1970 of the latest copy
  std::string kind;
  std::string preview;  // cut to 600 characters; keys masked to their last four
  std::string app;
  bool pinned = false;
  std::int64_t uses = 0;

  bool operator==(const ClipRow&) const = default;
};

// SHA-256 of the bytes as 64 lower-case hexadecimal digits.
std::string sha256_hex(std::string_view bytes);

// The list preview of a stored preview (the first 1,500 characters of the
// text) of the given kind.
std::string clip_preview(std::string_view kind, std::string_view stored);

class ClipStore {
 public:
  // Seconds since 1970; tests give their own to age entries.
  using Clock = std::function<double()>;

  // Opens (creating it 0600) the database file; when it cannot be opened the
  // history lives in memory for the life of the store, which is said once on
  // standard error. Without a file the store is in memory from the start.
  explicit ClipStore(std::optional<std::filesystem::path> file, Clock clock = {});
  ~ClipStore();
  ClipStore(const ClipStore&) = delete;
  ClipStore& operator=(const ClipStore&) = delete;

  bool in_memory() const { return in_memory_; }

  // Records one copy: a text already present moves to the top with one more
  // use and the new application; otherwise a new entry.
  void record_clip(std::string_view kind, std::string_view text, std::string_view app);

  // At most 300 entries of the group ("pinned", "secrets", "code", "text",
  // anything else for all) whose text contains the trimmed query (ASCII
  // case folded); keys never match a search. Pinned first, then newest.
  std::vector<ClipRow> list_clips(std::string_view query, std::string_view group);

  // The whole text of an entry, counting one more use; none when it is gone.
  std::optional<std::string> take_clip_text(std::int64_t id);

  void delete_clip(std::int64_t id);

  // Removes unpinned entries older than `days` (when non-zero), unpinned keys
  // older than `hours`, and unpinned entries beyond the 2,000 newest.
  void prune_clips(std::uint32_t days, std::uint32_t hours);

  std::expected<void, std::string> pin_clip(std::int64_t id, bool on);
  std::expected<void, std::string> clear_clips(bool keep_pinned);

 private:
  struct Closer {
    void operator()(sqlite3* db) const;
  };

  double now() const;
  void checkpoint();

  std::mutex mutex_;
  std::unique_ptr<sqlite3, Closer> db_;
  Clock clock_;
  bool in_memory_ = false;
};

// The process-wide history in `folder`/clips.sqlite, opened on first use;
// later calls get the same store whatever folder they name.
ClipStore& shared_clip_store(const std::filesystem::path& folder);

}  // namespace lumiro
