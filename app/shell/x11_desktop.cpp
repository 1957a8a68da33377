/*
 * Finds the window in front on an X11 display and fills a WindowInfo with its window, process id,
 * title, lower-cased executable name and a display name derived from it. foreground_window opens
 * its own connection and picks the front window through front_window. It then climbs the window
 * tree until a window carries _NET_WM_PID, reading properties through property (raw bytes) and
 * cardinal (the first long). A no-op error handler is installed around the queries.
 */
#include "app/shell/x11_desktop.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <filesystem>
#include <memory>
#include <cstring>
#include <optional>
#include <string>

#include "app/sys/blocked.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

namespace lumiro {

namespace {

// Deleter for unique_ptr, so the per-query connection is closed on every return path.
struct DisplayCloser {
  void operator()(Display* d) const {
    if (d) XCloseDisplay(d);
  }
};

std::optional<std::string> property(Display* d, Window w, const char* name, Atom type) {
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // Asks for at most 4096 32-bit units from offset 0 and leaves the property in place.
  if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 4096, False, type, &actual, &format, &count, &after,
                         &data) != Success ||
      !data) {
    return std::nullopt;
  }
  std::string out;
  if (actual != None) {
    // Xlib hands format-32 items back as longs, so on a 64-bit system one window id at format 32
    // gives count 1 and 8 bytes, not 4.
    const std::size_t unit = format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
    out.assign(reinterpret_cast<char*>(data), count * unit);
  }
  XFree(data);
  if (actual == None) return std::nullopt;
  return out;
}

std::optional<unsigned long> cardinal(Display* d, Window w, const char* name, Atom type) {
  auto p = property(d, w, name, type);
  // Fewer bytes than one long means the property is absent or too short to hold one item.
  if (!p || p->size() < sizeof(long)) return std::nullopt;
  unsigned long v = 0;
  std::memcpy(&v, p->data(), sizeof v);
  return v;
}

bool window_exists(Display* d, Window w) {
  XWindowAttributes attrs;
  return w != 0 && XGetWindowAttributes(d, w, &attrs) != 0;
}

// Swallows errors such as BadWindow, which Xlib's default handler would treat as fatal.
int ignore_errors(Display*, XErrorEvent*) { return 0; }

// The window in front: the window manager's active window when one runs
// (its check window still exists), else the input focus.
Window front_window(Display* d) {
  const Window root = DefaultRootWindow(d);
  if (auto check = cardinal(d, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW); check && window_exists(d, *check)) {
    if (auto active = cardinal(d, root, "_NET_ACTIVE_WINDOW", XA_WINDOW); active && *active) return *active;
  }
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(d, &focus, &revert);
  // PointerRoot is a focus mode, not a window, so it becomes 0.
  return focus == PointerRoot ? 0 : focus;
}

}  // namespace

std::string app_name_for(std::string_view exe) {
  std::string name(exe);
  while (name.ends_with(".exe")) name.resize(name.size() - 4);
  if (name.empty()) return "this app";
  const icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), int32_t(name.size())));
  // ICU holds UTF-16, and moveIndex32 steps one code point, so a character outside the BMP is kept
  // whole.
  const int32_t first = u.moveIndex32(0, 1);
  std::string out;
  // Only the first code point is upper-cased, in the root locale, and it may grow: ß becomes SS.
  icu::UnicodeString(u, 0, first).toUpper(icu::Locale::getRoot()).toUTF8String(out);
  icu::UnicodeString(u, first).toUTF8String(out);
  return out;
}

WindowInfo X11Desktop::foreground_window() {
  WindowInfo info;
  std::unique_ptr<Display, DisplayCloser> d(XOpenDisplay(nullptr));
  if (!d) return info;
  auto old = XSetErrorHandler(ignore_errors);  // a window may vanish while we ask
  Window w = front_window(d.get());
  info.hwnd = w;
  // Walk up to the client window that names its process.
  for (Window cur = w; cur != 0;) {
    if (auto pid = cardinal(d.get(), cur, "_NET_WM_PID", XA_CARDINAL)) {
      info.pid = static_cast<std::uint32_t>(*pid);
      info.hwnd = cur;
      break;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d.get(), cur, &root, &parent, &children, &n)) break;
    if (children) XFree(children);
    // Reaching a child of the root without a PID ends the walk, leaving hwnd as the front window
    // and pid 0.
    if (parent == root) break;
    cur = parent;
  }
  if (info.hwnd) {
    auto title = property(d.get(), info.hwnd, "_NET_WM_NAME", XInternAtom(d.get(), "UTF8_STRING", False));
    // Falls back to the older name property, of any type, when there is no UTF-8 title.
    if (!title) title = property(d.get(), info.hwnd, "WM_NAME", AnyPropertyType);
    if (title) info.title = *title;
  }
  // Makes the server report errors of the queries above while errors are still being ignored.
  XSync(d.get(), False);
  XSetErrorHandler(old);
  if (info.pid != 0) {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(info.pid) + "/exe", ec);
    // Stays empty if the link cannot be read, so app becomes "this app".
    if (!ec) info.exe = to_lower_utf8(exe.filename().string());
  }
  info.app = app_name_for(info.exe);
  return info;
}

std::uint32_t X11Desktop::own_pid() { return static_cast<std::uint32_t>(::getpid()); }

}  // namespace lumiro
