/*
 * Finds elements in other applications through AT-SPI and wraps them as Element objects.
 * AtspiAccessibility connects lazily, once per object, and searches the desktop's applications and
 * their top-level windows either for the focused element or for a window matching a recorded
 * process and title. Every libatspi call, in the searches and in each AtspiElement, holds one
 * mutex shared through a shared_ptr, so elements can be used from several threads and outlive
 * individual calls. Ref and Error release GObject references and GError values on every return
 * path.
 */
#include "app/page/atspi_accessibility.hpp"

#include <atspi/atspi.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "core/text.hpp"

namespace lumiro {

namespace {

// How long one D-Bus call to another application may take.
constexpr int kCallTimeoutMs = 3000;
// The focused element is searched for among at most this many elements.
constexpr int kFocusSearchLimit = 4000;

// A GObject reference, released with the object.
template <typename T>
class Ref {
 public:
  // Move-only: declaring the move constructor deletes the copies, so each reference is released
  // exactly once.
  Ref() = default;
  explicit Ref(T* p) : p_(p) {}
  ~Ref() {
    if (p_) g_object_unref(p_);
  }
  Ref(Ref&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  Ref& operator=(Ref&& other) noexcept {
    // Swapping hands the old pointer to OTHER, which releases it when it is destroyed.
    std::swap(p_, other.p_);
    return *this;
  }
  T* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

// Runs a call that reports failure through a GError; false when it failed.
struct Error {
  GError* e = nullptr;
  ~Error() {
    if (e) g_error_free(e);
  }
  // Passed to a libatspi call as its error argument; the destructor frees whatever the call
  // stored.
  GError** out() { return &e; }
  bool failed() const { return e != nullptr; }
};

// Takes ownership of S and frees it on every path; a failed call or a null string gives nullopt.
std::optional<std::string> take_string(gchar* s, const Error& error) {
  if (error.failed() || !s) {
    g_free(s);
    return std::nullopt;
  }
  // Applications may hand out broken UTF-8; decode it lossily.
  std::string out = core::to_valid_utf8(s);
  g_free(s);
  return out;
}

bool has_state(AtspiAccessible* a, AtspiStateType state) {
  Ref<AtspiStateSet> set(atspi_accessible_get_state_set(a));
  // A null state set counts as not having the state.
  return set && atspi_state_set_contains(set.get(), state);
}

// Returns at most MAX children. A child that comes with an error has its reference dropped and is
// skipped, so the result may have gaps but never a broken element. A failed count gives an empty
// list.
std::vector<Ref<AtspiAccessible>> children_of(AtspiAccessible* a, std::size_t max) {
  std::vector<Ref<AtspiAccessible>> out;
  Error error;
  const gint count = atspi_accessible_get_child_count(a, error.out());
  if (error.failed()) return out;
  for (gint i = 0; i < count && out.size() < max; ++i) {
    Error child_error;
    AtspiAccessible* child = atspi_accessible_get_child_at_index(a, i, child_error.out());
    if (child && !child_error.failed()) {
      out.emplace_back(child);
    } else if (child) {
      g_object_unref(child);
    }
  }
  return out;
}

// Collapses the many AT-SPI roles into the few Role values Element uses; any role not listed
// becomes kOther.
Role role_of(AtspiRole role) {
  switch (role) {
    case ATSPI_ROLE_ENTRY:
    case ATSPI_ROLE_TEXT:
    case ATSPI_ROLE_PARAGRAPH:
    case ATSPI_ROLE_SPIN_BUTTON:
      return Role::kEdit;
    case ATSPI_ROLE_LINK:
      return Role::kHyperlink;
    case ATSPI_ROLE_LIST_ITEM:
      return Role::kListItem;
    case ATSPI_ROLE_PAGE_TAB:
      return Role::kTabItem;
    case ATSPI_ROLE_LABEL:
    case ATSPI_ROLE_STATIC:
    case ATSPI_ROLE_HEADING:
      return Role::kText;
    case ATSPI_ROLE_TREE_ITEM:
      return Role::kTreeItem;
    case ATSPI_ROLE_TABLE_CELL:
      return Role::kDataItem;
    case ATSPI_ROLE_DOCUMENT_FRAME:
    case ATSPI_ROLE_DOCUMENT_WEB:
    case ATSPI_ROLE_DOCUMENT_TEXT:
      return Role::kDocument;
    case ATSPI_ROLE_COLUMN_HEADER:
    case ATSPI_ROLE_ROW_HEADER:
    case ATSPI_ROLE_TABLE_COLUMN_HEADER:
    case ATSPI_ROLE_TABLE_ROW_HEADER:
      return Role::kHeaderItem;
    default:
      return Role::kOther;
  }
}

bool is_document(AtspiAccessible* a) {
  Error error;
  const AtspiRole role = atspi_accessible_get_role(a, error.out());
  return !error.failed() && role_of(role) == Role::kDocument;
}

class AtspiElement final : public Element {
 public:
  AtspiElement(Ref<AtspiAccessible> a, std::shared_ptr<std::mutex> calls) : a_(std::move(a)), calls_(std::move(calls)) {}
  // The reference is dropped under the lock so the release does not run at the same time as
  // another element's call.
  ~AtspiElement() override {
    std::lock_guard lock(*calls_);
    a_ = Ref<AtspiAccessible>();
  }

  std::optional<bool> is_password() override {
    std::lock_guard lock(*calls_);
    Error error;
    const AtspiRole role = atspi_accessible_get_role(a_.get(), error.out());
    if (error.failed()) return std::nullopt;
    // Only the dedicated password role counts; a failed role query gives nullopt rather than
    // false.
    return role == ATSPI_ROLE_PASSWORD_TEXT;
  }

  std::optional<std::uint32_t> pid() override {
    std::lock_guard lock(*calls_);
    Error error;
    const guint pid = atspi_accessible_get_process_id(a_.get(), error.out());
    if (error.failed()) return std::nullopt;
    return static_cast<std::uint32_t>(pid);
  }

  std::optional<std::string> name() override {
    std::lock_guard lock(*calls_);
    Error error;
    gchar* s = atspi_accessible_get_name(a_.get(), error.out());
    return take_string(s, error);
  }

  std::optional<Role> role() override {
    std::lock_guard lock(*calls_);
    Error error;
    const AtspiRole role = atspi_accessible_get_role(a_.get(), error.out());
    if (error.failed()) return std::nullopt;
    return role_of(role);
  }

  std::vector<std::string> selections(std::size_t max_chars) override {
    std::lock_guard lock(*calls_);
    std::vector<std::string> out;
    Ref<AtspiText> text(atspi_accessible_get_text_iface(a_.get()));
    if (!text) return out;
    Error error;
    const gint count = atspi_text_get_n_selections(text.get(), error.out());
    if (error.failed()) return out;
    for (gint i = 0; i < count; ++i) {
      Error range_error;
      AtspiRange* range = atspi_text_get_selection(text.get(), i, range_error.out());
      if (!range || range_error.failed()) {
        g_free(range);
        continue;
      }
      const gint start = range->start_offset;
      // Each selection is cut to MAX_CHARS from its start: a range from 10 to 500 with max_chars
      // 100 reads 10 to 110. An empty or reversed range is skipped, while a failed read adds an
      // empty string.
      const gint end = std::min<gint>(range->end_offset, start + static_cast<gint>(max_chars));
      g_free(range);
      if (end <= start) continue;
      Error text_error;
      gchar* s = atspi_text_get_text(text.get(), start, end, text_error.out());
      out.push_back(take_string(s, text_error).value_or(""));
    }
    return out;
  }

  // The value of an editable field is its text.
  std::optional<std::string> value() override {
    {
      // This lock is released before text() is called, because text() takes the same non-recursive
      // mutex and would otherwise deadlock.
      std::lock_guard lock(*calls_);
      Ref<AtspiEditableText> editable(atspi_accessible_get_editable_text_iface(a_.get()));
      if (!editable) return std::nullopt;
    }
    return text(kEditableValueChars);
  }

  std::optional<std::string> text(std::size_t max_chars) override {
    std::lock_guard lock(*calls_);
    Ref<AtspiText> text(atspi_accessible_get_text_iface(a_.get()));
    if (!text) return std::nullopt;
    Error count_error;
    const gint count = atspi_text_get_character_count(text.get(), count_error.out());
    if (count_error.failed()) return std::nullopt;
    // The limit is capped at 2^30 so the cast to gint cannot overflow: with max_chars 60000 and a
    // 100-character field, end is 100.
    const gint end = std::min<gint>(count, static_cast<gint>(std::min<std::size_t>(max_chars, 1 << 30)));
    Error error;
    gchar* s = atspi_text_get_text(text.get(), 0, end, error.out());
    return take_string(s, error);
  }

  std::optional<std::string> url() override {
    std::lock_guard lock(*calls_);
    Ref<AtspiDocument> document(atspi_accessible_get_document_iface(a_.get()));
    if (!document) return std::nullopt;
    // The first of the two attributes that is present and non-empty wins.
    for (const char* key : {"DocURL", "URI"}) {
      Error error;
      gchar* s = atspi_document_get_document_attribute_value(document.get(), const_cast<gchar*>(key), error.out());
      if (auto value = take_string(s, error); value && !value->empty()) return value;
    }
    return std::nullopt;
  }

  std::unique_ptr<Element> find_document() override {
    std::lock_guard lock(*calls_);
    // Breadth first: the main document sits near the top of a window.
    std::vector<Ref<AtspiAccessible>> level = children_of(a_.get(), 2001);
    int seen = 0;
    while (!level.empty() && seen < kFocusSearchLimit) {
      std::vector<Ref<AtspiAccessible>> next;
      for (auto& child : level) {
        ++seen;
        // The child is moved into the result; the elements of the remaining levels are released as
        // the vectors go out of scope.
        if (is_document(child.get())) return std::make_unique<AtspiElement>(std::move(child), calls_);
        for (auto& grandchild : children_of(child.get(), 2001)) next.push_back(std::move(grandchild));
      }
      level = std::move(next);
    }
    return nullptr;
  }

  std::vector<std::unique_ptr<Element>> children(std::size_t max) override {
    std::lock_guard lock(*calls_);
    std::vector<std::unique_ptr<Element>> out;
    // Each child wrapper shares this element's mutex.
    for (auto& child : children_of(a_.get(), max)) out.push_back(std::make_unique<AtspiElement>(std::move(child), calls_));
    return out;
  }

 private:
  static constexpr std::size_t kEditableValueChars = 60000;

  Ref<AtspiAccessible> a_;
  std::shared_ptr<std::mutex> calls_;
};

// The first element below A (A included) with the keyboard focus.
Ref<AtspiAccessible> find_focused(Ref<AtspiAccessible> a, int& budget) {
  // Depth first with an explicit stack; children are pushed in reverse so the first child is
  // examined next. BUDGET is shared across calls and drops by one per element visited, so the
  // whole search stops once it reaches zero.
  std::vector<Ref<AtspiAccessible>> stack;
  stack.push_back(std::move(a));
  while (!stack.empty() && budget-- > 0) {
    Ref<AtspiAccessible> cur = std::move(stack.back());
    stack.pop_back();
    if (has_state(cur.get(), ATSPI_STATE_FOCUSED)) return cur;
    if (!has_state(cur.get(), ATSPI_STATE_SHOWING) && !has_state(cur.get(), ATSPI_STATE_ACTIVE)) {
      // Hidden parts of a window cannot hold the focus; frames count as
      // showing only while mapped, so an active one is searched anyway.
      continue;
    }
    auto children = children_of(cur.get(), 2001);
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(std::move(*it));
  }
  return Ref<AtspiAccessible>();
}

}  // namespace

AtspiAccessibility::AtspiAccessibility() : calls_(std::make_shared<std::mutex>()) {}

bool AtspiAccessibility::available() {
  // Connects once per object even when several threads ask at the same time; a failed start is
  // remembered as unavailable and never retried.
  std::call_once(started_, [this] {
    std::lock_guard lock(*calls_);
    // 0: connected now, 1: connected before. Anything else leaves libatspi
    // unusable: its next call would end the process.
    const int started = atspi_init();
    available_ = started == 0 || started == 1;
    // Sets the call timeouts, with the second value at double the first.
    if (available_) atspi_set_timeout(kCallTimeoutMs, kCallTimeoutMs * 2);
  });
  return available_;
}

AtspiAccessibility::~AtspiAccessibility() = default;

// PID 0 means any process, and then only active windows are searched; with a PID, that process's
// inactive windows are searched after its active ones.
std::unique_ptr<Element> AtspiAccessibility::focused_element(std::uint32_t pid) {
  if (!available()) return nullptr;
  std::lock_guard lock(*calls_);
  Ref<AtspiAccessible> desktop(atspi_get_desktop(0));
  if (!desktop) return nullptr;
  // One budget covers every window of every application, so a large tree in one window can leave
  // nothing for the rest.
  int budget = kFocusSearchLimit;
  for (auto& app : children_of(desktop.get(), 500)) {
    // Our own windows are never captured, and asking our own bridge from
    // here would wait on the UI thread that serves it.
    Error error;
    const guint app_pid = atspi_accessible_get_process_id(app.get(), error.out());
    if (error.failed() || app_pid == static_cast<guint>(::getpid()) || (pid != 0 && app_pid != pid)) continue;
    // The active window first; in the process in front, the others too (a
    // window manager may not have told it that it is active).
    auto frames = children_of(app.get(), 100);
    std::vector<Ref<AtspiAccessible>> rest;
    for (auto& frame : frames) {
      if (!has_state(frame.get(), ATSPI_STATE_ACTIVE)) {
        if (pid != 0) rest.push_back(std::move(frame));
        continue;
      }
      if (auto found = find_focused(std::move(frame), budget)) return std::make_unique<AtspiElement>(std::move(found), calls_);
    }
    for (auto& frame : rest) {
      if (auto found = find_focused(std::move(frame), budget)) return std::make_unique<AtspiElement>(std::move(found), calls_);
    }
  }
  return nullptr;
}

std::unique_ptr<Element> AtspiAccessibility::window_element(const WindowInfo& window) {
  // A window without a process id can never be matched, so the search is skipped.
  if (window.pid == 0 || !available()) return nullptr;
  std::lock_guard lock(*calls_);
  Ref<AtspiAccessible> desktop(atspi_get_desktop(0));
  if (!desktop) return nullptr;
  for (auto& app : children_of(desktop.get(), 500)) {
    Error error;
    const guint pid = atspi_accessible_get_process_id(app.get(), error.out());
    if (error.failed() || pid != window.pid) continue;
    auto frames = children_of(app.get(), 100);
    if (frames.empty()) continue;
    // The window with the recorded title, else the active one, else the first.
    std::size_t pick = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      Error name_error;
      auto name = take_string(atspi_accessible_get_name(frames[i].get(), name_error.out()), name_error);
      if (name && *name == window.title) {
        pick = i;
        break;
      }
      if (has_state(frames[i].get(), ATSPI_STATE_ACTIVE)) pick = i;
    }
    return std::make_unique<AtspiElement>(std::move(frames[pick]), calls_);
  }
  return nullptr;
}

}  // namespace lumiro
