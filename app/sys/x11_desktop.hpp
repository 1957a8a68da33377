// The desktop of an X11 session: the window in front, the CLIPBOARD
// selection, held modifiers through XQueryKeymap and chords through XTest.
// The accessibility tree comes from outside (AT-SPI lives in app/page).
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "app/sys/desktop.hpp"
#include "app/sys/x11_clipboard.hpp"

namespace lumiro {

class X11Desktop final : public Desktop {
 public:
  // A11Y must outlive the desktop; without one nothing is readable.
  explicit X11Desktop(Accessibility* a11y = nullptr, const char* display_name = nullptr);
  ~X11Desktop() override;

  // Any thread: every query of the window in front opens a connection of its own.
  WindowInfo foreground_window() override;
  std::uint32_t own_pid() override;
  Clipboard& clipboard() override { return clipboard_; }
  Accessibility& accessibility() override { return a11y_ ? *a11y_ : none_; }
  std::uint32_t held_modifiers() override;
  bool any_key_held() override;
  void release_modifiers() override;
  void send_ctrl_chord(char letter) override;
  void focus_window(WindowHandle window) override;

  // The window in front as seen on DISPLAY_NAME (tests point it at their own server).
  static WindowInfo foreground_window_of(const char* display_name);

  struct Keys;

 private:
  std::string display_name_;
  bool has_display_name_ = false;
  Accessibility* a11y_;
  NoAccessibility none_;
  X11Clipboard clipboard_;
  std::mutex keys_mutex_;
  std::unique_ptr<Keys> keys_;  // the connection for keys and focus
};

// The application name shown for an executable file name: ".exe" endings
// dropped, the first character upper-cased; "this app" when nothing is left.
std::string app_name_for(std::string_view exe);

// The caption as the records keep it: at most 511 UTF-16 units, cut at a
// character boundary.
std::string cut_title(std::string_view title);

}  // namespace lumiro
