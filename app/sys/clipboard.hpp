// The system clipboard as the program uses it: text in and out, the formats
// other programs mark their content with, and the short mute that keeps the
// program's own writes out of its clipboard history.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumiro {

// The format the program's own writes carry, asking clipboard histories
// (its own included) to leave the content alone.
inline constexpr std::string_view kExcludeFromHistory = "ExcludeClipboardContentFromMonitorProcessing";
// Password managers mark secret content with this format holding "secret".
inline constexpr std::string_view kPasswordManagerHint = "x-kde-passwordManagerHint";
// The text formats the program offers its own text in.
inline constexpr std::string_view kUtf8Text = "UTF8_STRING";
inline constexpr std::string_view kMimeText = "text/plain;charset=utf-8";

// The clipboard's content in every format it is offered in (format to bytes).
using ClipContent = std::map<std::string, std::string, std::less<>>;

// What saving the user's clipboard keeps at most; a bigger format is left out.
inline constexpr std::size_t kMaxSavedClipBytes = std::size_t{32} << 20;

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

  // Puts CONTENT on the clipboard in all its formats, marked with
  // kExcludeFromHistory and muting the watcher first; false when the
  // clipboard did not take it.
  virtual bool write_clipboard_content(const ClipContent& content) = 0;

  // Mutes the program's clipboard watcher for 1.5 s from now.
  virtual void mute_clip_watcher() = 0;
  virtual bool clip_watcher_muted() = 0;
};

// Everything the clipboard holds, up to MAX_BYTES in all (formats that do not
// fit are left out; the X11 bookkeeping targets are never kept); none when
// it holds nothing that can be fetched.
std::optional<ClipContent> save_clipboard(Clipboard& clipboard, std::size_t max_bytes = kMaxSavedClipBytes);

// True when the content asks clipboard histories to leave it alone: the
// exclusion mark, or a password manager's "secret" hint.
bool clipboard_excluded(Clipboard& clipboard);

// The content a text write offers: TEXT in the text formats.
ClipContent text_content(std::string_view text);

}  // namespace lumiro
