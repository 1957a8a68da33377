#include "app/sys/x11_clipboard.hpp"

#include <poll.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace lumiro {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kMute{1500};
// How long a read waits for the owner of the clipboard to answer.
constexpr std::chrono::milliseconds kReadTimeout{1000};
constexpr long kChunkLongs = 1 << 20;

struct DisplayCloser {
  void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// Waits until DISPLAY has an event or DEADLINE passes; false on time-out.
bool wait_for_event(Display* display, Clock::time_point deadline, int extra_fd = -1) {
  while (XPending(display) == 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {extra_fd, POLLIN, 0}};
    if (::poll(fds, extra_fd >= 0 ? 2 : 1, static_cast<int>(left)) < 0 && errno != EINTR) return false;
    if (extra_fd >= 0 && (fds[1].revents & POLLIN)) return true;
  }
  return true;
}

Window make_window(Display* d) {
  XSetWindowAttributes attributes{};
  attributes.event_mask = PropertyChangeMask;
  return XCreateWindow(d, DefaultRootWindow(d), -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                       CWEventMask, &attributes);
}

// Replaces invalid UTF-8 by U+FFFD, so text from other clients is always
// valid when it reaches the program.
std::string valid_utf8(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size();) {
    auto b = static_cast<unsigned char>(in[i]);
    std::size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    bool ok = len > 0 && i + len <= in.size();
    char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (std::size_t j = 1; ok && j < len; ++j) {
      auto c = static_cast<unsigned char>(in[i + j]);
      ok = (c & 0xC0) == 0x80;
      cp = (cp << 6) | (c & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    ok = ok && cp >= kMin[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    if (ok) {
      out.append(in.substr(i, len));
      i += len;
    } else {
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

}  // namespace

// The connection that owns the selection while our text is on it, and counts
// selection changes (XFixes) for clipboard_sequence.
struct X11Clipboard::Owner {
  DisplayPtr display;
  Window window = 0;
  Atom clipboard = 0, targets = 0, utf8 = 0, text_plain = 0, mark = 0, incr = 0;
  int fixes_event = 0;
  int wake[2] = {-1, -1};
  std::atomic<std::uint64_t> sequence{1};
  std::atomic<bool> stopping{false};

  std::mutex mutex;
  std::condition_variable answered;
  std::optional<std::string> pending;  // text to take ownership with
  std::uint64_t requests = 0, done = 0;
  bool last_ok = false;
  std::string offered;  // what we serve while we own the selection
  std::thread thread;

  bool open() {
    display.reset(XOpenDisplay(nullptr));
    if (!display) return false;
    Display* d = display.get();
    int error_base = 0;
    if (!XFixesQueryExtension(d, &fixes_event, &error_base)) return false;
    window = make_window(d);
    clipboard = XInternAtom(d, "CLIPBOARD", False);
    targets = XInternAtom(d, "TARGETS", False);
    utf8 = XInternAtom(d, "UTF8_STRING", False);
    text_plain = XInternAtom(d, "text/plain;charset=utf-8", False);
    mark = XInternAtom(d, std::string(kExcludeFromHistory).c_str(), False);
    incr = XInternAtom(d, "INCR", False);
    XFixesSelectSelectionInput(d, DefaultRootWindow(d), clipboard,
                               XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
    XFlush(d);
    if (::pipe(wake) != 0) return false;
    thread = std::thread([this] { loop(); });
    return true;
  }

  ~Owner() {
    if (thread.joinable()) {
      stopping = true;
      [[maybe_unused]] auto n = ::write(wake[1], "x", 1);
      thread.join();
    }
    for (int fd : wake) {
      if (fd >= 0) ::close(fd);
    }
    if (display && window) XDestroyWindow(display.get(), window);
  }

  void serve(const XSelectionRequestEvent& request) {
    Display* d = display.get();
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = d;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property = request.property == None ? request.target : request.property;
    std::lock_guard lock(mutex);
    if (request.target == targets) {
      Atom list[] = {targets, utf8, text_plain, mark};
      XChangeProperty(d, request.requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(list), 4);
    } else if (request.target == utf8 || request.target == text_plain) {
      XChangeProperty(d, request.requestor, reply.property, request.target, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(offered.data()), static_cast<int>(offered.size()));
    } else if (request.target == mark) {
      long zero = 0;
      XChangeProperty(d, request.requestor, reply.property, XA_CARDINAL, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(&zero), 1);
    } else {
      reply.property = None;
    }
    XSendEvent(d, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(d);
  }

  void loop() {
    Display* d = display.get();
    while (!stopping) {
      wait_for_event(d, Clock::now() + std::chrono::seconds(1), wake[0]);
      pollfd p{wake[0], POLLIN, 0};
      if (::poll(&p, 1, 0) > 0) {
        char drain[16];
        [[maybe_unused]] auto n = ::read(wake[0], drain, sizeof drain);
      }
      take_ownership_if_asked();
      while (XPending(d) > 0) {
        XEvent event;
        XNextEvent(d, &event);
        if (event.type == SelectionRequest) {
          serve(event.xselectionrequest);
        } else if (event.type == fixes_event + XFixesSelectionNotify) {
          ++sequence;
        }
      }
    }
  }

  void take_ownership_if_asked() {
    std::unique_lock lock(mutex);
    if (!pending) return;
    offered = std::move(*pending);
    pending.reset();
    lock.unlock();
    Display* d = display.get();
    XSetSelectionOwner(d, clipboard, window, CurrentTime);
    bool ok = XGetSelectionOwner(d, clipboard) == window;
    lock.lock();
    last_ok = ok;
    ++done;
    answered.notify_all();
  }

  bool write(std::string_view text) {
    std::unique_lock lock(mutex);
    pending = std::string(text);
    const std::uint64_t ticket = ++requests;
    lock.unlock();
    [[maybe_unused]] auto n = ::write(wake[1], "w", 1);
    lock.lock();
    if (!answered.wait_for(lock, kReadTimeout, [&] { return done >= ticket; })) return false;
    return last_ok;
  }
};

// The connection that asks the selection's owner for its content.
struct X11Clipboard::Reader {
  DisplayPtr display;
  Window window = 0;
  Atom clipboard = 0, property = 0, incr = 0;
  std::mutex mutex;

  bool open() {
    display.reset(XOpenDisplay(nullptr));
    if (!display) return false;
    window = make_window(display.get());
    clipboard = XInternAtom(display.get(), "CLIPBOARD", False);
    property = XInternAtom(display.get(), "LUMIRO_CLIPBOARD", False);
    incr = XInternAtom(display.get(), "INCR", False);
    return true;
  }

  ~Reader() {
    if (display && window) XDestroyWindow(display.get(), window);
  }

  // Reads the whole property, deleting it; the type through TYPE.
  std::optional<std::string> take_property(Atom& type) {
    Display* d = display.get();
    std::string bytes;
    for (long offset = 0;;) {
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(d, window, property, offset, kChunkLongs, False, AnyPropertyType, &type, &format, &count,
                             &after, &data) != Success) {
        return std::nullopt;
      }
      std::size_t unit = format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
      if (data != nullptr) {
        if (format == 32) {
          // 32-bit items come as longs; keep the low 32 bits of each.
          for (unsigned long i = 0; i < count; ++i) {
            auto v = static_cast<std::uint32_t>(reinterpret_cast<long*>(data)[i]);
            bytes.append(reinterpret_cast<const char*>(&v), 4);
          }
        } else {
          bytes.append(reinterpret_cast<const char*>(data), count * unit);
        }
        XFree(data);
      }
      offset += static_cast<long>(count * unit / 4);
      if (after == 0) break;
    }
    XDeleteProperty(d, window, property);
    XFlush(d);
    return bytes;
  }

  std::optional<std::string> convert(std::string_view target_name) {
    std::lock_guard lock(mutex);
    Display* d = display.get();
    Atom target = XInternAtom(d, std::string(target_name).c_str(), False);
    XDeleteProperty(d, window, property);
    XConvertSelection(d, clipboard, target, property, window, CurrentTime);
    XFlush(d);
    const auto deadline = Clock::now() + kReadTimeout;
    for (;;) {
      if (!wait_for_event(d, deadline)) return std::nullopt;
      XEvent event;
      XNextEvent(d, &event);
      if (event.type != SelectionNotify || event.xselection.requestor != window) continue;
      if (event.xselection.property == None) return std::nullopt;
      break;
    }
    Atom type = None;
    auto bytes = take_property(type);
    if (!bytes || type != incr) return bytes;
    // A large content comes in pieces, one property change at a time.
    std::string whole;
    for (;;) {
      if (!wait_for_event(d, deadline + std::chrono::seconds(4))) return std::nullopt;
      XEvent event;
      XNextEvent(d, &event);
      if (event.type != PropertyNotify || event.xproperty.atom != property || event.xproperty.state != PropertyNewValue)
        continue;
      auto piece = take_property(type);
      if (!piece) return std::nullopt;
      if (piece->empty()) return whole;
      whole += *piece;
    }
  }

  std::vector<std::string> formats() {
    std::vector<std::string> names;
    auto list = convert("TARGETS");
    if (!list) return names;
    std::lock_guard lock(mutex);
    for (std::size_t i = 0; i + 4 <= list->size(); i += 4) {
      std::uint32_t atom = 0;
      std::memcpy(&atom, list->data() + i, 4);
      if (atom == 0) continue;
      if (char* name = XGetAtomName(display.get(), atom)) {
        names.emplace_back(name);
        XFree(name);
      }
    }
    return names;
  }
};

X11Clipboard::X11Clipboard() : owner_(std::make_unique<Owner>()), reader_(std::make_unique<Reader>()) {
  if (!owner_->open() || !reader_->open()) {
    owner_.reset();
    reader_.reset();
  }
}

X11Clipboard::~X11Clipboard() = default;

bool X11Clipboard::available() const { return owner_ != nullptr; }

std::uint64_t X11Clipboard::clipboard_sequence() { return owner_ ? owner_->sequence.load() : 0; }

std::vector<std::string> X11Clipboard::clipboard_formats() {
  return reader_ ? reader_->formats() : std::vector<std::string>{};
}

std::optional<std::string> X11Clipboard::clipboard_data(std::string_view format) {
  if (!reader_) return std::nullopt;
  return reader_->convert(format);
}

std::optional<std::string> X11Clipboard::read_clipboard_text() {
  if (!reader_) return std::nullopt;
  for (std::string_view target : {"UTF8_STRING", "text/plain;charset=utf-8"}) {
    if (auto bytes = reader_->convert(target)) return valid_utf8(*bytes);
  }
  return std::nullopt;
}

bool X11Clipboard::write_clipboard_text(std::string_view text) {
  mute_clip_watcher();
  return owner_ && owner_->write(text);
}

void X11Clipboard::mute_clip_watcher() {
  std::lock_guard lock(mute_mutex_);
  mute_until_ = Clock::now() + kMute;
}

bool X11Clipboard::clip_watcher_muted() {
  std::lock_guard lock(mute_mutex_);
  return mute_until_ && Clock::now() < *mute_until_;
}

}  // namespace lumiro
