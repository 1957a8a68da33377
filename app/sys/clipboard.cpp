/*
 * Saves the clipboard format by format within a byte budget, tells whether content asks clipboard
 * histories to skip it, and builds the two text formats for a text write. The map from
 * save_clipboard is what write_clipboard_content takes to put the content back.
 */
#include "app/sys/clipboard.hpp"

#include <algorithm>
#include <array>

namespace lumiro {

namespace {

// Targets that describe the selection rather than hold content.
constexpr std::array<std::string_view, 8> kBookkeeping = {
    "TARGETS", "TIMESTAMP", "MULTIPLE", "SAVE_TARGETS", "DELETE", "INSERT_SELECTION", "INSERT_PROPERTY",
    "_GTK_CLIPBOARD_MARKER"};

// An exact match against the eight fixed target names.
bool is_bookkeeping(std::string_view format) {
  return std::find(kBookkeeping.begin(), kBookkeeping.end(), format) != kBookkeeping.end();
}

}  // namespace

std::optional<ClipContent> save_clipboard(Clipboard& clipboard, std::size_t max_bytes) {
  ClipContent saved;
  std::size_t total = 0;
  for (const std::string& format : clipboard.clipboard_formats()) {
    // The exclusion mark is not saved; the clipboard's own writes add it again when the content is
    // restored.
    if (is_bookkeeping(format) || format == kExcludeFromHistory) continue;
    std::optional<std::string> data = clipboard.clipboard_data(format);
    // Since total never exceeds max_bytes, the subtraction cannot wrap. A format too big is
    // skipped, yet a later, smaller one may still fit: with max_bytes 10, 100 bytes of HTML are
    // dropped and a 3-byte PNG is kept.
    if (!data || data->size() > max_bytes - total) continue;
    total += data->size();
    saved.emplace(format, std::move(*data));
  }
  if (saved.empty()) {
    // An owner that lists no formats may still answer with text.
    if (auto text = clipboard.read_clipboard_text()) saved = text_content(*text);
  }
  if (saved.empty()) return std::nullopt;
  return saved;
}

bool clipboard_excluded(Clipboard& clipboard) {
  for (const std::string& format : clipboard.clipboard_formats()) {
    if (format == kExcludeFromHistory) return true;
    // Only a hint whose bytes begin with "secret" excludes the content; any other hint is ignored.
    if (format == kPasswordManagerHint) {
      std::optional<std::string> hint = clipboard.clipboard_data(format);
      if (hint && hint->starts_with("secret")) return true;
    }
  }
  return false;
}

ClipContent text_content(std::string_view text) {
  return ClipContent{{std::string(kUtf8Text), std::string(text)}, {std::string(kMimeText), std::string(text)}};
}

}  // namespace lumiro
