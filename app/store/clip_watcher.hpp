// The clipboard watcher: polls the clipboard every 500 ms, records what the
// user copies (unless the user or the source asks it not to), and applies
// the retention rules at start and about every five minutes.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "app/store/clip_store.hpp"
#include "app/sys/blocked.hpp"
#include "app/sys/desktop.hpp"

namespace lumiro {

// The settings the watcher reads afresh every cycle.
struct WatchSettings {
  bool record_clipboard = true;
  bool keep_keys = false;
  std::vector<std::string> blocked;
  std::uint32_t clip_retention_days = 30;
  std::uint32_t key_retention_hours = 24;
  double paused_until = 0;
};

// The paths of a text/uri-list: local file URIs only, percent-decoded.
std::vector<std::string> paths_of_uri_list(std::string_view uri_list);

class ClipWatcher {
 public:
  struct Hooks {
    std::function<WatchSettings()> settings;
    std::function<std::string(std::string_view)> text_kind;
    std::function<void()> clips_changed;  // sends "clips-changed"
    std::function<double()> now;          // seconds since 1970
  };

  static constexpr std::chrono::milliseconds kPoll{500};
  static constexpr std::uint64_t kPruneEvery = 600;  // cycles
  static constexpr std::size_t kMaxChars = 200'000;
  static constexpr std::size_t kKindChars = 5'000;

  ClipWatcher(ClipStore& store, Desktop& desktop, Hooks hooks);

  // Notes the clipboard as it is (content there before start is never
  // recorded) and prunes once.
  void start();

  // One poll: prunes every 600th cycle and examines a changed clipboard.
  // Returns true when a copy was recorded.
  bool cycle();

  // start(), then a cycle every 500 ms until stop is requested. STARTED, when
  // given, runs once start() is done.
  void run(std::stop_token stop, const std::function<void()>& started = {});

 private:
  bool examine();
  bool excluded_by_format(const std::vector<std::string>& formats);

  ClipStore& store_;
  Desktop& desktop_;
  Hooks hooks_;
  std::uint64_t last_sequence_ = 0;
  std::uint64_t cycles_ = 0;
  WatchSettings settings_;
};

}  // namespace lumiro
