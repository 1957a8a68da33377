#include "app/sys/input.hpp"

namespace lumiro {

bool send_ctrl_key(Desktop& desktop, char letter, WindowHandle target) {
  for (int check = 0; check < kModifierChecks && desktop.held_modifiers() != 0; ++check) {
    desktop.sleep_for(kModifierPause);
  }
  // A held Alt would turn Ctrl+C into Ctrl+Alt+C in the target; a held Ctrl
  // does no harm, the chord presses it anyway.
  if ((desktop.held_modifiers() & ~kControlKey) != 0) desktop.release_modifiers();
  if (target != 0 && desktop.foreground_window().hwnd != target) return false;
  desktop.send_ctrl_chord(letter);
  return true;
}

std::optional<std::string> simulated_copy(Desktop& desktop) {
  Clipboard& clipboard = desktop.clipboard();
  const std::optional<ClipContent> saved = save_clipboard(clipboard);
  const std::uint64_t sequence = clipboard.clipboard_sequence();
  clipboard.mute_clip_watcher();  // the copy about to happen stays out of the history
  send_ctrl_key(desktop, 'c');
  const auto started = desktop.now();
  while (clipboard.clipboard_sequence() == sequence && desktop.now() - started < kCopyWait) {
    desktop.sleep_for(kCopyPoll);
  }
  std::optional<std::string> copied;
  if (clipboard.clipboard_sequence() != sequence) copied = clipboard.read_clipboard_text();
  if (saved) clipboard.write_clipboard_content(*saved);
  return copied;
}

}  // namespace lumiro
