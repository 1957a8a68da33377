// The window in front on an X11 desktop. The desktop integration (selection
// capture, paste-back, window reading) builds on this seam.
#pragma once

#include "app/sys/desktop.hpp"

namespace lumiro {

class X11Desktop final : public Desktop {
 public:
  // Any thread: every query opens a display connection of its own.
  WindowInfo foreground_window() override;
  std::uint32_t own_pid() override;
};

// The application name shown for an executable file name: ".exe" endings
// dropped, the first character upper-cased; "this app" when nothing is left.
std::string app_name_for(std::string_view exe);

}  // namespace lumiro
