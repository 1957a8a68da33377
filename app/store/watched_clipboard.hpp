// What the clipboard watcher needs of the desktop: the system clipboard as
// the program sees it, its own write mute, and the window in front.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumiro {

// The application in front when the clipboard changed.
struct WatchedWindow {
  std::string exe;  // lower-case executable file name, matched against the blocked list
  std::string app;  // the name shown in the history
};

class WatchedClipboard {
 public:
  virtual ~WatchedClipboard() = default;

  // A number that changes whenever the clipboard gets new content.
  virtual std::uint64_t clipboard_sequence() = 0;

  // True for a short while after the program wrote the clipboard itself.
  virtual bool clip_watcher_muted() = 0;

  // The formats (X11 targets) the current content is offered in.
  virtual std::vector<std::string> clipboard_formats() = 0;

  // The bytes of one format; none when they cannot be fetched.
  virtual std::optional<std::string> clipboard_data(std::string_view format) = 0;

  // The content as UTF-8 text; none when there is no text.
  virtual std::optional<std::string> read_clipboard_text() = 0;

  virtual WatchedWindow foreground_window() = 0;
};

}  // namespace lumiro
