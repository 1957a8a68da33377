/*
 * Answers questions about an X11 session: which window is in front, the process, title and
 * executable behind it, and which modifier keys are physically down. It also synthesizes Ctrl
 * chords, modifier releases and focus changes. Each window lookup opens its own short-lived
 * connection and runs describe_front on it. Key and focus work shares one long-lived connection in
 * Keys, serialized by keys_mutex_. Both kinds of connection are registered with QuietXErrors, so X
 * errors from windows that vanish mid-query are dropped.
 */
#include "app/sys/x11_desktop.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/sys/blocked.hpp"
#include "app/sys/x11_errors.hpp"
#include "core/text.hpp"

namespace lumiro {

namespace {

struct DisplayCloser {
  void operator()(Display* d) const {
    if (d) XCloseDisplay(d);
  }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

std::optional<std::string> property(Display* d, Window w, const char* name, Atom type) {
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 4096, False, type, &actual, &format, &count, &after,
                         &data) != Success ||
      !data) {
    return std::nullopt;
  }
  std::string out;
  if (actual != None) {
    // Xlib returns 32-bit property items as arrays of long, so each item takes sizeof(long) bytes
    // (8 on LP64), not 4; two XA_WINDOW items yield 16 bytes there.
    const std::size_t unit = format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
    out.assign(reinterpret_cast<char*>(data), count * unit);
  }
  XFree(data);
  if (actual == None) return std::nullopt;
  return out;
}

// Gives the first item of a 32-bit property, such as a window id or a PID; none when the property
// is missing or shorter than one long.
std::optional<unsigned long> cardinal(Display* d, Window w, const char* name, Atom type) {
  auto p = property(d, w, name, type);
  if (!p || p->size() < sizeof(long)) return std::nullopt;
  unsigned long v = 0;
  std::memcpy(&v, p->data(), sizeof v);
  return v;
}

bool window_exists(Display* d, Window w) {
  XWindowAttributes attrs;
  // XGetWindowAttributes returns zero for a window that no longer exists; both callers hold a
  // QuietXErrors guard on D, so the BadWindow error is swallowed.
  return w != 0 && XGetWindowAttributes(d, w, &attrs) != 0;
}

// A window manager really runs: its check window still exists (the
// property outlives a window manager that went away).
bool window_manager_running(Display* d) {
  auto check = cardinal(d, DefaultRootWindow(d), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  return check && window_exists(d, *check);
}

// The window in front: the window manager's active window when one runs,
// else the input focus.
Window front_window(Display* d) {
  if (window_manager_running(d)) {
    if (auto active = cardinal(d, DefaultRootWindow(d), "_NET_ACTIVE_WINDOW", XA_WINDOW); active && *active) {
      return *active;
    }
  }
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(d, &focus, &revert);
  // PointerRoot names no particular window, so it is reported as 0, the same as no focus.
  return focus == PointerRoot ? 0 : focus;
}

// The process of a client that sets no _NET_WM_PID, from the X server.
std::uint32_t pid_from_server(Display* d, Window w) {
  int event_base = 0, error_base = 0;
  // Returns 0 when the server lacks the X-Resource extension or the query fails; among the
  // returned ids, the first positive PID wins.
  if (!XResQueryExtension(d, &event_base, &error_base)) return 0;
  XResClientIdSpec spec{w, XRES_CLIENT_ID_PID_MASK};
  long count = 0;
  XResClientIdValue* values = nullptr;
  if (XResQueryClientIds(d, 1, &spec, &count, &values) != Success) return 0;
  std::uint32_t pid = 0;
  for (long i = 0; i < count && pid == 0; ++i) {
    const pid_t found = XResGetClientPid(&values[i]);
    if (found > 0) pid = static_cast<std::uint32_t>(found);
  }
  XResClientIdsDestroy(count, values);
  return pid;
}

WindowInfo describe_front(Display* d) {
  WindowInfo info;
  QuietXErrors quiet(d);  // the window may vanish while we ask
  const Window w = front_window(d);
  info.hwnd = w;
  // Walk up to the client window that names its process.
  for (Window cur = w; cur != 0;) {
    if (auto pid = cardinal(d, cur, "_NET_WM_PID", XA_CARDINAL)) {
      info.pid = static_cast<std::uint32_t>(*pid);
      info.hwnd = cur;
      break;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, cur, &root, &parent, &children, &n)) break;
    if (children) XFree(children);
    if (parent == root) break;
    cur = parent;
  }
  if (info.pid == 0 && info.hwnd != 0) info.pid = pid_from_server(d, info.hwnd);
  if (info.hwnd) {
    auto title = property(d, info.hwnd, "_NET_WM_NAME", XInternAtom(d, "UTF8_STRING", False));
    if (!title) title = property(d, info.hwnd, "WM_NAME", AnyPropertyType);
    if (title) info.title = cut_title(*title);
  }
  // Flushes all requests so any errors they cause arrive while this connection is still marked
  // quiet.
  XSync(d, False);
  if (info.pid != 0) {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(info.pid) + "/exe", ec);
    // Keeps only the final path component, lower-cased, so /usr/bin/GEdit gives "gedit". An
    // unreadable link leaves exe empty, and app_name_for then gives "this app".
    if (!ec) info.exe = to_lower_utf8(exe.filename().string());
  }
  info.app = app_name_for(info.exe);
  return info;
}

}  // namespace

std::string app_name_for(std::string_view exe) {
  // Every trailing ".exe" is stripped, so "setup.exe.exe" becomes "setup" and ".exe" becomes
  // empty.
  std::string name(exe);
  while (name.ends_with(".exe")) name.resize(name.size() - 4);
  if (name.empty()) return "this app";
  const icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), int32_t(name.size())));
  const int32_t first = u.moveIndex32(0, 1);
  std::string out;
  // Full case mapping in the root locale can lengthen the first character: "ßtool" becomes
  // "SStool".
  icu::UnicodeString(u, 0, first).toUpper(icu::Locale::getRoot()).toUTF8String(out);
  icu::UnicodeString(u, first).toUTF8String(out);
  return out;
}

std::string cut_title(std::string_view title) {
  constexpr std::size_t kMaxUnits = 511;
  std::size_t units = 0, pos = 0;
  while (pos < title.size()) {
    // A code point counts as one UTF-16 unit in the BMP and two above U+FFFF, and the cut falls
    // before the first character that would pass 511. For 510 ASCII letters followed by an emoji,
    // the emoji would make 512, so the result stops at 510.
    const core::Utf8Char c = core::decode_utf8(title, pos);
    const std::size_t need = c.cp > 0xFFFF ? 2 : 1;
    if (units + need > kMaxUnits) break;
    units += need;
    pos += c.len;
  }
  return std::string(title.substr(0, pos));
}

// The key-and-focus connection, opened once and marked quiet for its whole life. It records
// whether XTest is available and the keycode of each listed modifier in the current keyboard map.
struct X11Desktop::Keys {
  DisplayPtr display;
  // Declared after display, so it is destroyed first and unmarks the connection before it closes.
  std::optional<QuietXErrors> quiet;
  bool xtest = false;
  KeyCode control = 0;
  // Several keys share one bit (Alt_L, Alt_R, Meta_L and Meta_R all give kAltKey); keysyms with no
  // keycode are left out.
  std::vector<std::pair<KeyCode, std::uint32_t>> modifiers;  // key and its bit

  explicit Keys(const char* name) : display(XOpenDisplay(name)) {
    if (!display) return;
    Display* d = display.get();
    quiet.emplace(d);
    int event = 0, error = 0, major = 0, minor = 0;
    xtest = XTestQueryExtension(d, &event, &error, &major, &minor);
    control = XKeysymToKeycode(d, XK_Control_L);
    const std::array<std::pair<KeySym, std::uint32_t>, 10> syms{{{XK_Alt_L, kAltKey},
                                                                {XK_Alt_R, kAltKey},
                                                                {XK_Meta_L, kAltKey},
                                                                {XK_Meta_R, kAltKey},
                                                                {XK_Control_L, kControlKey},
                                                                {XK_Control_R, kControlKey},
                                                                {XK_Shift_L, kShiftKey},
                                                                {XK_Shift_R, kShiftKey},
                                                                {XK_Super_L, kSuperKey},
                                                                {XK_Super_R, kSuperKey}}};
    for (const auto& [sym, bit] : syms) {
      if (KeyCode code = XKeysymToKeycode(d, sym)) modifiers.emplace_back(code, bit);
    }
  }

  // XQueryKeymap fills 32 bytes, one bit for each keycode 0–255 that is down right now.
  std::array<char, 32> keymap() const {
    std::array<char, 32> map{};
    XQueryKeymap(display.get(), map.data());
    return map;
  }
  // Keycode 37, for example, is byte 4, bit 5.
  static bool down(const std::array<char, 32>& map, KeyCode code) { return (map[code / 8] >> (code % 8)) & 1; }
};

// has_display_name_ keeps nullptr (use DISPLAY) apart from an explicit empty name, since
// display_name_ stores "" for both.
X11Desktop::X11Desktop(Accessibility* a11y, const char* display_name)
    : display_name_(display_name ? display_name : ""),
      has_display_name_(display_name != nullptr),
      a11y_(a11y),
      clipboard_(display_name),
      keys_(std::make_unique<Keys>(display_name)) {}

X11Desktop::~X11Desktop() = default;

WindowInfo X11Desktop::foreground_window_of(const char* display_name) {
  DisplayPtr d(XOpenDisplay(display_name));
  if (!d) return WindowInfo{};
  return describe_front(d.get());
}

WindowInfo X11Desktop::foreground_window() {
  return foreground_window_of(has_display_name_ ? display_name_.c_str() : nullptr);
}

std::uint32_t X11Desktop::own_pid() { return static_cast<std::uint32_t>(::getpid()); }

std::uint32_t X11Desktop::held_modifiers() {
  std::lock_guard lock(keys_mutex_);
  if (!keys_->display) return 0;
  const auto map = keys_->keymap();
  std::uint32_t held = 0;
  for (const auto& [code, bit] : keys_->modifiers) {
    if (Keys::down(map, code)) held |= bit;
  }
  return held;
}

bool X11Desktop::any_key_held() {
  std::lock_guard lock(keys_mutex_);
  if (!keys_->display) return false;
  const auto map = keys_->keymap();
  return std::ranges::any_of(map, [](char bits) { return bits != 0; });
}

void X11Desktop::release_modifiers() {
  std::lock_guard lock(keys_mutex_);
  if (!keys_->display || !keys_->xtest) return;
  const auto map = keys_->keymap();
  for (const auto& [code, bit] : keys_->modifiers) {
    // Sends a release for every held modifier except the Control keys, which stay as they are;
    // without XTest nothing is sent.
    if (bit != kControlKey && Keys::down(map, code)) XTestFakeKeyEvent(keys_->display.get(), code, False, 0);
  }
  XSync(keys_->display.get(), False);
}

void X11Desktop::send_ctrl_chord(char letter) {
  std::lock_guard lock(keys_mutex_);
  Display* d = keys_->display.get();
  if (!d || !keys_->xtest || !keys_->control) return;
  // ORing 0x20 lower-cases an ASCII letter ('V' 0x56 becomes 'v' 0x76), and that letter is its own
  // keysym name. A letter with no keycode in the current map sends nothing.
  const char name[2] = {static_cast<char>(letter | 0x20), '\0'};
  const KeyCode code = XKeysymToKeycode(d, XStringToKeysym(name));
  if (!code) return;
  // Control goes down first and comes up last, so the target sees the letter with Control held.
  XTestFakeKeyEvent(d, keys_->control, True, 0);
  XTestFakeKeyEvent(d, code, True, 0);
  XTestFakeKeyEvent(d, code, False, 0);
  XTestFakeKeyEvent(d, keys_->control, False, 0);
  XSync(d, False);
}

void X11Desktop::focus_window(WindowHandle window) {
  std::lock_guard lock(keys_mutex_);
  Display* d = keys_->display.get();
  if (!d || window == 0) return;
  const Window w = static_cast<Window>(window);
  // With a window manager running, focus is asked for by a _NET_ACTIVE_WINDOW client message to
  // the root. Otherwise the window is raised and given focus directly, and focus reverts to its
  // parent if it becomes unviewable.
  if (window_manager_running(d)) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;  // asked for by a tool acting for the user
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  } else {
    XRaiseWindow(d, w);
    XSetInputFocus(d, w, RevertToParent, CurrentTime);
  }
  XSync(d, False);
}

}  // namespace lumiro
