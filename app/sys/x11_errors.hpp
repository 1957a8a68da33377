// X errors on the program's own display connections (a window that vanished
// while we asked about it) are expected and ignored; errors on any other
// connection (the toolkit's) go on to the handler that was installed before.
#pragma once

#include <X11/Xlib.h>

namespace lumiro {

// Marks DISPLAY as ours for as long as the object lives.
class QuietXErrors {
 public:
  explicit QuietXErrors(Display* display);
  ~QuietXErrors();
  QuietXErrors(const QuietXErrors&) = delete;
  QuietXErrors& operator=(const QuietXErrors&) = delete;

 private:
  Display* display_;
};

}  // namespace lumiro
