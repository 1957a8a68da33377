// The system clipboard as the program uses it: text in and out, the formats
// other programs mark their content with, and the short mute that keeps the
// program's own writes out of its clipboard history.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumiro {

// The format the program's own writes carry, asking clipboard histories
// (its own included) to leave the content alone.
inline constexpr std::string_view kExcludeFromHistory = "ExcludeClipboardContentFromMonitorProcessing";

class Clipboard {
 public:
  virtual ~Clipboard() = default;

  // A number that changes whenever the clipboard gets new content.
  virtual std::uint64_t clipboard_sequence() = 0;

  // The formats (X11 targets) the current content is offered in.
  virtual std::vector<std::string> clipboard_formats() = 0;

  // The bytes of one format; none when they cannot be fetched.
  virtual std::optional<std::string> clipboard_data(std::string_view format) = 0;

  // The content as UTF-8 text; none when there is no text.
  virtual std::optional<std::string> read_clipboard_text() = 0;

  // Puts TEXT on the clipboard marked with kExcludeFromHistory, muting the
  // watcher first; false when the clipboard did not take it.
  virtual bool write_clipboard_text(std::string_view text) = 0;

  // Mutes the program's clipboard watcher for 1.5 s from now.
  virtual void mute_clip_watcher() = 0;
  virtual bool clip_watcher_muted() = 0;
};

}  // namespace lumiro
