/*
 * Keeps a process-wide list of display connections whose X errors are swallowed, behind one Xlib
 * error handler installed on first use. Errors on connections not in the list go to the handler
 * that was installed before, or are ignored when there was none.
 */
#include "app/sys/x11_errors.hpp"

#include <algorithm>
#include <mutex>
#include <vector>

namespace lumiro {

namespace {

// Xlib has one process-wide error handler; this is the shared record of
// which connections it should keep quiet.
struct Quiet {
  std::mutex mutex;
  std::vector<Display*> displays;
  XErrorHandler previous = nullptr;
};

Quiet& quiet() {
  static Quiet q;
  return q;
}

int on_x_error(Display* display, XErrorEvent* event) {
  XErrorHandler previous = nullptr;
  {
    std::lock_guard lock(quiet().mutex);
    const auto& ds = quiet().displays;
    if (std::find(ds.begin(), ds.end(), display) != ds.end()) return 0;
    previous = quiet().previous;
  }
  return previous ? previous(display, event) : 0;
}

}  // namespace

QuietXErrors::QuietXErrors(Display* display) : display_(display) {
  static std::once_flag installed;
  // Installs the handler only once per process and saves the one it replaces.
  std::call_once(installed, [] { quiet().previous = XSetErrorHandler(on_x_error); });
  std::lock_guard lock(quiet().mutex);
  quiet().displays.push_back(display_);
}

QuietXErrors::~QuietXErrors() {
  std::lock_guard lock(quiet().mutex);
  auto& ds = quiet().displays;
  ds.erase(std::remove(ds.begin(), ds.end(), display_), ds.end());
}

}  // namespace lumiro
