#include "app/sys/x11_clipboard.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "app/sys/x11_errors.hpp"
#include "core/text.hpp"

namespace lumiro {

namespace {

using Clock = std::chrono::steady_clock;

std::string latin1_to_utf8(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace

class X11Clipboard::Loop {
 public:
  static std::unique_ptr<Loop> open(const char* name) {
    Display* d = XOpenDisplay(name);
    if (!d) return nullptr;
    int fixes_event = 0, fixes_error = 0;
    const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (!XFixesQueryExtension(d, &fixes_event, &fixes_error) || wake < 0) {
      if (wake >= 0) ::close(wake);
      XCloseDisplay(d);
      return nullptr;
    }
    return std::unique_ptr<Loop>(new Loop(d, fixes_event, wake));
  }

  ~Loop() {
    stop_ = true;
    wake();
    thread_.join();
    XDestroyWindow(d_, win_);
    quiet_.reset();
    XCloseDisplay(d_);
    ::close(wake_fd_);
  }

  std::uint64_t sequence() const { return sequence_.load(); }

  // The bytes of TARGET; for "TARGETS" the format names, one a line.
  std::optional<std::string> fetch(std::string target) {
    Fetch job{std::move(target), {}};
    auto answer = job.answer.get_future();
    post(std::move(job));
    // The loop answers every fetch within its own deadline; the margin
    // covers a loop that is busy serving another client.
    if (answer.wait_for(kTransferLimit + kFetchWait) != std::future_status::ready) return std::nullopt;
    return answer.get();
  }

  bool own(ClipContent content) {
    Own job{std::move(content), {}};
    auto answer = job.answer.get_future();
    post(std::move(job));
    if (answer.wait_for(kFetchWait * 2) != std::future_status::ready) return false;
    return answer.get();
  }

 private:
  struct Fetch {
    std::string target;
    std::promise<std::optional<std::string>> answer;
  };
  struct Own {
    ClipContent content;
    std::promise<bool> answer;
  };
  using Job = std::variant<Fetch, Own>;

  Loop(Display* d, int fixes_event, int wake) : d_(d), fixes_event_(fixes_event), wake_fd_(wake) {
    quiet_.emplace(d_);
    win_ = XCreateSimpleWindow(d_, DefaultRootWindow(d_), -10, -10, 1, 1, 0, 0, 0);
    XSelectInput(d_, win_, PropertyChangeMask);
    clipboard_ = atom("CLIPBOARD");
    targets_ = atom("TARGETS");
    timestamp_ = atom("TIMESTAMP");
    incr_ = atom("INCR");
    utf8_ = atom("UTF8_STRING");
    text_ = atom("TEXT");
    property_ = atom("LUMIRO_CLIPBOARD");
    stamp_ = atom("LUMIRO_STAMP");
    XFixesSelectSelectionInput(d_, win_, clipboard_,
                               XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
    XFlush(d_);
    thread_ = std::thread([this] { run(); });
  }

  Atom atom(const char* name) { return XInternAtom(d_, name, False); }

  std::string atom_name(Atom a) {
    char* name = a ? XGetAtomName(d_, a) : nullptr;
    if (!name) return {};
    std::string out(name);
    XFree(name);
    return out;
  }

  void post(Job job) {
    {
      std::lock_guard lock(jobs_mutex_);
      jobs_.push_back(std::move(job));
    }
    wake();
  }

  void wake() {
    const std::uint64_t one = 1;
    (void)!::write(wake_fd_, &one, sizeof one);
  }

  void run() {
    while (!stop_) {
      while (XPending(d_) > 0) {
        XEvent event;
        XNextEvent(d_, &event);
        handle(event);
      }
      take_jobs();
      const auto now = Clock::now();
      if (pending_ && (now >= pending_deadline_ || now >= pending_limit_)) finish_fetch(std::nullopt);
      std::erase_if(sending_, [&](const Sending& s) { return now >= s.deadline; });
      start_fetch();
      XFlush(d_);
      pollfd fds[2] = {{ConnectionNumber(d_), POLLIN, 0}, {wake_fd_, POLLIN, 0}};
      ::poll(fds, 2, pending_ || !sending_.empty() ? 20 : 250);
      std::uint64_t drained = 0;
      (void)!::read(wake_fd_, &drained, sizeof drained);
    }
    if (pending_) finish_fetch(std::nullopt);
    for (Fetch& f : waiting_) f.answer.set_value(std::nullopt);
  }

  void take_jobs() {
    std::deque<Job> jobs;
    {
      std::lock_guard lock(jobs_mutex_);
      jobs.swap(jobs_);
    }
    for (Job& job : jobs) {
      if (auto* own = std::get_if<Own>(&job)) {
        take_ownership(*own);
      } else {
        waiting_.push_back(std::move(std::get<Fetch>(job)));
      }
    }
  }

  Time server_time() {
    XChangeProperty(d_, win_, stamp_, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent event;
    XIfEvent(
        d_, &event,
        [](Display*, XEvent* e, XPointer arg) -> Bool {
          return e->type == PropertyNotify && e->xproperty.atom == *reinterpret_cast<Atom*>(arg);
        },
        reinterpret_cast<XPointer>(&stamp_));
    return event.xproperty.time;
  }

  void take_ownership(Own& job) {
    owned_ = std::move(job.content);
    owned_time_ = server_time();
    XSetSelectionOwner(d_, clipboard_, win_, owned_time_);
    owning_ = XGetSelectionOwner(d_, clipboard_) == win_;
    if (!owning_) owned_.clear();
    job.answer.set_value(owning_);
  }

  std::optional<std::string> owned_bytes(const std::string& target) const {
    if (target == "TARGETS") {
      std::string names = "TARGETS\n";
      for (const auto& [format, bytes] : owned_) names += format + "\n";
      return names;
    }
    if (auto it = owned_.find(target); it != owned_.end()) return it->second;
    return std::nullopt;
  }

  void start_fetch() {
    while (!pending_ && !waiting_.empty()) {
      Fetch job = std::move(waiting_.front());
      waiting_.pop_front();
      if (owning_) {
        job.answer.set_value(owned_bytes(job.target));
        continue;
      }
      if (XGetSelectionOwner(d_, clipboard_) == None) {
        job.answer.set_value(std::nullopt);
        continue;
      }
      pending_target_ = atom(job.target.c_str());
      XDeleteProperty(d_, win_, property_);
      XConvertSelection(d_, clipboard_, pending_target_, property_, win_, CurrentTime);
      pending_ = std::move(job);
      pending_deadline_ = Clock::now() + kFetchWait;
      pending_limit_ = Clock::now() + kTransferLimit;
    }
  }

  void finish_fetch(std::optional<std::string> bytes) {
    pending_->answer.set_value(std::move(bytes));
    pending_.reset();
    receiving_.reset();
  }

  void handle(XEvent& event) {
    if (event.type == fixes_event_ + XFixesSelectionNotify) {
      ++sequence_;
      return;
    }
    switch (event.type) {
      case SelectionRequest:
        serve(event.xselectionrequest);
        break;
      case SelectionClear:
        if (event.xselectionclear.selection == clipboard_) {
          owning_ = false;
          owned_.clear();
        }
        break;
      case SelectionNotify:
        if (pending_ && !receiving_ && event.xselection.target == pending_target_) {
          if (event.xselection.property == None) {
            finish_fetch(std::nullopt);
          } else if (std::optional<Piece> piece = read_property(); !piece) {
            finish_fetch(std::nullopt);
          } else if (piece->incr) {
            // Reading deleted the property: the owner now sends the pieces.
            receiving_.emplace();
            pending_deadline_ = Clock::now() + kFetchWait;
          } else {
            finish_fetch(std::move(piece->bytes));
          }
        }
        break;
      case PropertyNotify:
        if (event.xproperty.window == win_) {
          if (receiving_ && event.xproperty.atom == property_ && event.xproperty.state == PropertyNewValue) {
            take_piece();
          }
        } else if (event.xproperty.state == PropertyDelete) {
          send_next_piece(event.xproperty.window, event.xproperty.atom);
        }
        break;
      default:
        break;
    }
  }

  struct Piece {
    std::string bytes;
    bool incr = false;  // the owner sends the content in pieces
  };

  // One piece of an incoming large transfer; an empty one ends it.
  void take_piece() {
    std::optional<Piece> piece = read_property();
    if (!piece || piece->incr) {
      finish_fetch(std::nullopt);
    } else if (piece->bytes.empty()) {
      finish_fetch(std::move(*receiving_));
    } else if (receiving_->size() + piece->bytes.size() > kMaxSavedClipBytes) {
      finish_fetch(std::nullopt);
    } else {
      receiving_->append(piece->bytes);
      pending_deadline_ = Clock::now() + kFetchWait;
    }
  }

  // The property's content, deleting it (which asks an INCR owner for more).
  std::optional<Piece> read_property() {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d_, win_, property_, 0, LONG_MAX / 4, True, AnyPropertyType, &type, &format, &count,
                           &after, &data) != Success) {
      return std::nullopt;
    }
    std::optional<Piece> out;
    if (type == incr_) {
      out = Piece{{}, true};
    } else if (type != None && data) {
      if (pending_target_ == targets_ && format == 32) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        std::string names;
        for (unsigned long i = 0; i < count; ++i) names += atom_name(atoms[i]) + "\n";
        out = Piece{std::move(names)};
      } else {
        const std::size_t unit = format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
        out = Piece{std::string(reinterpret_cast<const char*>(data), count * unit)};
      }
    } else if (type != None) {
      out = Piece{};  // an empty property: the last piece of a transfer
    }
    if (data) XFree(data);
    return out;
  }

  void serve(const XSelectionRequestEvent& request) {
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = d_;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property = request.property != None ? request.property : request.target;
    const std::size_t max_bytes = std::max<long>(XExtendedMaxRequestSize(d_), XMaxRequestSize(d_)) * 4 - 256;
    if (!owning_ || request.selection != clipboard_) {
      reply.property = None;
    } else if (request.target == targets_) {
      std::vector<Atom> atoms{targets_, timestamp_};
      for (const auto& [format, bytes] : owned_) atoms.push_back(atom(format.c_str()));
      if (owned_.contains(kUtf8Text)) atoms.push_back(text_);
      XChangeProperty(d_, request.requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
    } else if (request.target == timestamp_) {
      long stamp = static_cast<long>(owned_time_);
      XChangeProperty(d_, request.requestor, reply.property, XA_INTEGER, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(&stamp), 1);
    } else {
      const bool as_text = request.target == text_;
      const std::string name = as_text ? std::string(kUtf8Text) : atom_name(request.target);
      auto it = owned_.find(name);
      if (it == owned_.end()) {
        reply.property = None;
      } else if (it->second.size() > std::min(kPieceBytes, max_bytes)) {
        start_sending(request.requestor, reply.property, as_text ? utf8_ : request.target, it->second);
      } else {
        XChangeProperty(d_, request.requestor, reply.property, as_text ? utf8_ : request.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(it->second.data()),
                        static_cast<int>(it->second.size()));
      }
    }
    XSendEvent(d_, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
  }

  // A large transfer to another client: announced with INCR, then a piece
  // each time the requestor deletes the property, and an empty one last.
  struct Sending {
    Window requestor = None;
    Atom property = None;
    Atom type = None;
    std::string bytes;
    std::size_t sent = 0;
    Clock::time_point deadline;
  };

  void start_sending(Window requestor, Atom property, Atom type, const std::string& bytes) {
    XSelectInput(d_, requestor, PropertyChangeMask);
    long size = static_cast<long>(bytes.size());
    XChangeProperty(d_, requestor, property, incr_, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&size), 1);
    std::erase_if(sending_, [&](const Sending& s) { return s.requestor == requestor && s.property == property; });
    sending_.push_back({requestor, property, type, bytes, 0, Clock::now() + kFetchWait * 4});
  }

  void send_next_piece(Window requestor, Atom property) {
    auto it = std::ranges::find_if(
        sending_, [&](const Sending& s) { return s.requestor == requestor && s.property == property; });
    if (it == sending_.end()) return;
    const std::size_t n = std::min(kPieceBytes, it->bytes.size() - it->sent);
    XChangeProperty(d_, requestor, property, it->type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(it->bytes.data() + it->sent), static_cast<int>(n));
    it->sent += n;
    it->deadline = Clock::now() + kFetchWait * 4;
    if (n == 0) sending_.erase(it);  // the empty piece ends the transfer
  }

  Display* d_;
  const int fixes_event_;
  const int wake_fd_;
  std::optional<QuietXErrors> quiet_;
  Window win_ = 0;
  Atom clipboard_ = 0, targets_ = 0, timestamp_ = 0, incr_ = 0, utf8_ = 0, text_ = 0, property_ = 0, stamp_ = 0;
  std::mutex jobs_mutex_;
  std::deque<Job> jobs_;
  std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> sequence_{1};
  std::thread thread_;
  // Touched by the loop thread only.
  ClipContent owned_;
  bool owning_ = false;
  Time owned_time_ = CurrentTime;
  std::deque<Fetch> waiting_;
  std::optional<Fetch> pending_;
  Atom pending_target_ = None;
  Clock::time_point pending_deadline_{};
  Clock::time_point pending_limit_{};
  std::optional<std::string> receiving_;  // the pieces of an INCR transfer so far
  std::vector<Sending> sending_;
};

X11Clipboard::X11Clipboard(const char* display_name) : loop_(Loop::open(display_name)) {}

X11Clipboard::~X11Clipboard() = default;

std::uint64_t X11Clipboard::clipboard_sequence() { return loop_ ? loop_->sequence() : 0; }

std::vector<std::string> X11Clipboard::clipboard_formats() {
  std::vector<std::string> formats;
  if (!loop_) return formats;
  std::optional<std::string> names = loop_->fetch("TARGETS");
  if (!names) return formats;
  std::string_view rest = *names;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view name = rest.substr(0, end);
    if (!name.empty() && name != "TARGETS") formats.emplace_back(name);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  }
  return formats;
}

std::optional<std::string> X11Clipboard::clipboard_data(std::string_view format) {
  if (!loop_ || format.empty() || format == "TARGETS") return std::nullopt;
  return loop_->fetch(std::string(format));
}

std::optional<std::string> X11Clipboard::read_clipboard_text() {
  if (!loop_) return std::nullopt;
  // Other programs may offer broken UTF-8; nothing past here has to cope with it.
  if (auto text = loop_->fetch(std::string(kUtf8Text))) return core::to_valid_utf8(*text);
  if (auto text = loop_->fetch(std::string(kMimeText))) return core::to_valid_utf8(*text);
  if (auto text = loop_->fetch("STRING")) return latin1_to_utf8(*text);
  return std::nullopt;
}

bool X11Clipboard::write_clipboard_text(std::string_view text) { return write_clipboard_content(text_content(text)); }

bool X11Clipboard::write_clipboard_content(const ClipContent& content) {
  mute_clip_watcher();
  if (!loop_) return false;
  ClipContent marked = content;
  marked[std::string(kExcludeFromHistory)] = "";
  return loop_->own(std::move(marked));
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
