// The X11 CLIPBOARD selection. One thread with a display connection of its
// own serves the content the program put there for as long as it lives
// (there is no clipboard manager to hand it to), fetches other owners'
// content for the callers and counts changes through XFixes.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include "app/sys/clipboard.hpp"

namespace lumiro {

class X11Clipboard final : public Clipboard {
 public:
  static constexpr std::chrono::milliseconds kMute{1500};
  // How long a fetch waits for the owner to answer, and for each piece of
  // a large transfer (INCR); a whole transfer ends within kTransferLimit.
  static constexpr std::chrono::milliseconds kFetchWait{500};
  static constexpr std::chrono::milliseconds kTransferLimit{5000};
  // Content larger than this goes out in pieces of this size.
  static constexpr std::size_t kPieceBytes = 256 * 1024;

  // Opens its own connection to DISPLAY_NAME (the default display when
  // null); without one every read finds nothing and every write fails.
  explicit X11Clipboard(const char* display_name = nullptr);
  ~X11Clipboard() override;
  X11Clipboard(const X11Clipboard&) = delete;
  X11Clipboard& operator=(const X11Clipboard&) = delete;

  bool connected() const { return loop_ != nullptr; }

  std::uint64_t clipboard_sequence() override;
  std::vector<std::string> clipboard_formats() override;
  std::optional<std::string> clipboard_data(std::string_view format) override;
  std::optional<std::string> read_clipboard_text() override;
  bool write_clipboard_text(std::string_view text) override;
  bool write_clipboard_content(const ClipContent& content) override;
  void mute_clip_watcher() override;
  bool clip_watcher_muted() override;

  class Loop;

 private:
  std::unique_ptr<Loop> loop_;
  std::mutex mute_mutex_;
  std::optional<std::chrono::steady_clock::time_point> mute_until_;
};

}  // namespace lumiro
