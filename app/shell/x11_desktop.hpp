// The window in front on an X11 desktop. The desktop integration (selection
// capture, paste-back, window reading) builds on this seam.
#pragma once

#include "app/sys/desktop.hpp"
#include "app/sys/x11_clipboard.hpp"

namespace lumiro {

class X11Desktop final : public Desktop {
 public:
  // Any thread: every query opens a display connection of its own.
  WindowInfo foreground_window() override;
  std::uint32_t own_pid() override;
  Clipboard& clipboard() override { return clipboard_; }
  // Until paste-back lands, the text is put on the clipboard for the user
  // to paste by hand.
  void paste_into_window(WindowHandle hwnd, std::string text, bool select_all) override;

 private:
  X11Clipboard clipboard_;
};

// The application name shown for an executable file name: ".exe" endings
// dropped, the first character upper-cased; "this app" when nothing is left.
std::string app_name_for(std::string_view exe);

}  // namespace lumiro
