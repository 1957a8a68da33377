#include "app/sys/paste.hpp"

#include "app/sys/input.hpp"

namespace lumiro {

PasteResult paste_through_clipboard(Desktop& desktop, WindowHandle hwnd, std::string_view text, bool select_all) {
  Clipboard& clipboard = desktop.clipboard();
  const std::optional<ClipContent> saved = save_clipboard(clipboard);
  desktop.focus_window(hwnd);
  desktop.sleep_for(kFocusSettle);
  // Ctrl+V over a clipboard we could not fill would paste the wrong text.
  if (!clipboard.write_clipboard_text(text)) return std::unexpected(std::string(kClipboardBusy));
  // Keys are never sent to some other window. The text then stays on the
  // clipboard, so the user can still paste it by hand.
  if (hwnd == 0 || desktop.foreground_window().hwnd != hwnd) return std::unexpected(std::string(kNoPasteWindow));
  PasteResult result;
  if (select_all) {
    if (send_ctrl_key(desktop, 'a', hwnd)) {
      desktop.sleep_for(kSelectAllSettle);
    } else {
      result = std::unexpected(std::string(kNoPasteWindow));
    }
  }
  if (result && !send_ctrl_key(desktop, 'v', hwnd)) result = std::unexpected(std::string(kNoPasteWindow));
  if (!result) return result;
  desktop.sleep_for(kPasteSettle);  // the target reads the clipboard after the key
  if (saved) clipboard.write_clipboard_content(*saved);
  return result;
}

PasteResult Desktop::paste_into_window(WindowHandle hwnd, std::string text, bool select_all) {
  std::lock_guard lock(paste_mutex_);
  return paste_through_clipboard(*this, hwnd, text, select_all);
}

}  // namespace lumiro
