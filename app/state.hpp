// The one shared record of the running program. Every field but the two
// generation counters sits behind its own lock; no flow holds two at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "app/settings.hpp"
#include "app/sys/records.hpp"

namespace lumiro {

// A value behind a plain mutex. A failure thrown inside with() unlocks and
// leaves the value as the holder left it, usable by the next caller.
template <typename T>
class Guarded {
 public:
  Guarded() = default;
  explicit Guarded(T value) : value_(std::move(value)) {}
  Guarded(const Guarded&) = delete;
  Guarded& operator=(const Guarded&) = delete;

  // Runs FN on the value under the lock and returns what FN returns.
  template <typename Fn>
  decltype(auto) with(Fn&& fn) {
    std::lock_guard lock(mutex_);
    return std::forward<Fn>(fn)(value_);
  }

  T snapshot() const {
    std::lock_guard lock(mutex_);
    return value_;
  }

  void set(T value) {
    std::lock_guard lock(mutex_);
    value_ = std::move(value);
  }

  // Replaces the value with an empty one and returns the old.
  T take() {
    std::lock_guard lock(mutex_);
    return std::exchange(value_, T{});
  }

 private:
  mutable std::mutex mutex_;
  T value_{};
};

// The page context of the current rewrite capture.
struct PagePending {
  bool operator==(const PagePending&) const = default;
};
struct PageNone {
  bool operator==(const PageNone&) const = default;
};
using PageState = std::variant<PagePending, PageNone, PageRecord>;

// A running page read. It finishes on its own; dropping the handle never
// waits for it (the job fulfils a promise, it is not a std::async future).
using PageTask = std::shared_future<std::optional<PageRecord>>;

struct AppState {
  explicit AppState(Settings initial) : settings(std::move(initial)) {}

  Guarded<std::optional<Capture>> capture;
  Guarded<PageState> rewrite_page;
  Guarded<std::optional<WindowInfo>> ask_target;
  Guarded<std::optional<PageRecord>> ask_page;
  Guarded<std::optional<WindowInfo>> clips_target;
  Guarded<Settings> settings;
  Guarded<std::optional<PageTask>> page_task;
  std::atomic<std::uint64_t> rewrite_gen{0};
  std::atomic<std::uint64_t> ask_gen{0};
  Guarded<std::map<std::string, std::string>> rewrite_cache;
};

// The one way handlers read the settings: lock, deep copy, unlock.
inline Settings settings_snapshot(const AppState& state) { return state.settings.snapshot(); }

// Atomic increment giving the new value: the generation of a new request.
inline std::uint64_t next_generation(std::atomic<std::uint64_t>& counter) {
  return counter.fetch_add(1, std::memory_order_acq_rel) + 1;
}

}  // namespace lumiro
