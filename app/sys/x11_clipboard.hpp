// The CLIPBOARD selection of an X11 display. A thread of its own owns the
// selection while the program's text is on it and answers other clients'
// requests; reads go through a second connection. Without a display every
// read gives nothing and every write fails.
#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "app/sys/clipboard.hpp"

namespace lumiro {

class X11Clipboard final : public Clipboard {
 public:
  // Connects to $DISPLAY; when that fails the clipboard stays unavailable.
  X11Clipboard();
  ~X11Clipboard() override;
  X11Clipboard(const X11Clipboard&) = delete;
  X11Clipboard& operator=(const X11Clipboard&) = delete;

  bool available() const;

  std::uint64_t clipboard_sequence() override;
  std::vector<std::string> clipboard_formats() override;
  std::optional<std::string> clipboard_data(std::string_view format) override;
  std::optional<std::string> read_clipboard_text() override;
  bool write_clipboard_text(std::string_view text) override;
  void mute_clip_watcher() override;
  bool clip_watcher_muted() override;

 private:
  struct Owner;
  struct Reader;

  std::unique_ptr<Owner> owner_;
  std::unique_ptr<Reader> reader_;
  std::mutex mute_mutex_;
  std::optional<std::chrono::steady_clock::time_point> mute_until_;
};

}  // namespace lumiro
