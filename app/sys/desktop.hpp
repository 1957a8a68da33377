// The desktop the program acts on: the window in front, the clipboard, input
// and accessibility. The Linux implementation (X11, XTest, AT-SPI) and the
// in-memory double grow here as the flows that need them arrive.
#pragma once

#include <cstdint>

#include "app/sys/records.hpp"

namespace lumiro {

class Desktop {
 public:
  virtual ~Desktop() = default;

  // The window the user is working in; the empty record when none is.
  virtual WindowInfo foreground_window() = 0;
  // The program's own process id, to tell its windows from others.
  virtual std::uint32_t own_pid() = 0;
};

// In-memory double: whatever the test put in front.
class FakeDesktop final : public Desktop {
 public:
  WindowInfo front;
  std::uint32_t pid = 1;

  WindowInfo foreground_window() override { return front; }
  std::uint32_t own_pid() override { return pid; }
};

}  // namespace lumiro
