/*
 * Implements FakeDesktop, with all state under one mutex. Key chords act on the field of the front
 * window, focus requests move the front window unless refused, and the clock reads start_ plus the
 * total passed to sleep_for.
 */
#include <fmt/core.h>

#include "app/sys/desktop.hpp"

namespace lumiro {

void FakeDesktop::set_front(WindowInfo window) {
  std::lock_guard lock(mutex_);
  front = std::move(window);
}

void FakeDesktop::add_window(WindowInfo window, FakeField field) {
  std::lock_guard lock(mutex_);
  // A second add for the same hwnd replaces both the window and its field.
  fields_[window.hwnd] = std::move(field);
  windows_[window.hwnd] = std::move(window);
}

FakeField FakeDesktop::field(WindowHandle hwnd) {
  std::lock_guard lock(mutex_);
  // operator[] inserts a default, empty field for an unknown hwnd.
  return fields_[hwnd];
}

void FakeDesktop::refuse_focus(bool refuse) {
  std::lock_guard lock(mutex_);
  refuse_focus_ = refuse;
}

void FakeDesktop::hold_modifiers(std::uint32_t modifiers, int checks) {
  std::lock_guard lock(mutex_);
  modifiers_ = modifiers;
  modifier_checks_ = checks;
}

std::vector<std::string> FakeDesktop::key_log() {
  std::lock_guard lock(mutex_);
  return keys_;
}

std::chrono::milliseconds FakeDesktop::slept() {
  std::lock_guard lock(mutex_);
  return slept_;
}

WindowInfo FakeDesktop::foreground_window() {
  std::lock_guard lock(mutex_);
  return front;
}

std::uint32_t FakeDesktop::held_modifiers() {
  std::lock_guard lock(mutex_);
  const std::uint32_t held = modifiers_;
  // Counts the hold down and clears it once the count reaches zero. Holding Alt for 3 checks gives
  // Alt on queries 1 to 3 and 0 on query 4. A count of 0 or -1 never reaches zero here, so the
  // hold lasts until release_modifiers.
  if (modifier_checks_ > 0 && --modifier_checks_ == 0) modifiers_ = 0;
  return held;
}

void FakeDesktop::release_modifiers() {
  std::lock_guard lock(mutex_);
  keys_.emplace_back("release");
  // Only the Ctrl bit survives, matching a release of Alt, Shift and Super.
  modifiers_ &= kControlKey;
}

void FakeDesktop::send_ctrl_chord(char letter) {
  std::optional<std::string> copied;
  // The clipboard is read before mutex_ is taken and written after it is dropped, so the two
  // mutexes are never held at once.
  std::optional<std::string> pasted = letter == 'v' ? clip.read_clipboard_text() : std::nullopt;
  {
    std::lock_guard lock(mutex_);
    // Alt still down turns the chord into Ctrl+Alt+letter, which editors ignore.
    const bool alt = (modifiers_ & (kAltKey | kShiftKey | kSuperKey)) != 0;
    keys_.push_back(fmt::format("{}ctrl+{}", alt ? "alt+" : "", letter));
    auto it = fields_.find(front.hwnd);
    // The chord is logged even when it is ignored or no field belongs to the front window.
    if (alt || it == fields_.end()) return;
    FakeField& f = it->second;
    if (letter == 'a') {
      f.selection_start = 0;
      f.selection_end = f.text.size();
    } else if (letter == 'c' && f.copies && f.selection_end > f.selection_start) {
      copied = f.text.substr(f.selection_start, f.selection_end - f.selection_start);
    } else if (letter == 'v' && pasted) {
      // Replaces the selection and leaves the caret after the pasted text: pasting "XY" over bytes
      // 1 to 2 of "abc" gives "aXYc" with the caret at 3.
      f.text.replace(f.selection_start, f.selection_end - f.selection_start, *pasted);
      f.selection_start = f.selection_end = f.selection_start + pasted->size();
    }
  }
  // copy_text bumps the clipboard sequence, which is the change a simulated copy waits for.
  if (copied) clip.copy_text(std::move(*copied));
}

void FakeDesktop::focus_window(WindowHandle window) {
  std::lock_guard lock(mutex_);
  keys_.push_back(fmt::format("focus {}", window));
  // The request is logged even when it is refused.
  if (refuse_focus_) return;
  if (auto it = windows_.find(window); it != windows_.end()) front = it->second;
}

std::chrono::steady_clock::time_point FakeDesktop::now() {
  std::lock_guard lock(mutex_);
  // Time moves only through sleep_for, so a wait loop polling now() ends at once in real time.
  return start_ + slept_;
}

void FakeDesktop::sleep_for(std::chrono::milliseconds pause) {
  std::lock_guard lock(mutex_);
  slept_ += pause;
}

PasteResult FakeDesktop::paste_into_window(WindowHandle hwnd, std::string text, bool select_all) {
  if (on_paste) on_paste(hwnd, text, select_all);
  // ON_PASTE sees each paste before the base implementation carries it out.
  return Desktop::paste_into_window(hwnd, std::move(text), select_all);
}

}  // namespace lumiro
