/*
 * Serves an in-memory accessibility tree. FakeElement wraps a shared FakeNode and a shared Gate,
 * and every query passes the gate first, blocking while the tree is hung. FakeA11y hands out
 * elements for the focused node and for nodes registered per window. A countdown can make focus
 * reads find nothing. Its own state sits under mutex_, and the gate has a separate mutex so that a
 * hang never holds mutex_.
 */
#include "app/sys/fake_accessibility.hpp"

#include "core/text.hpp"

namespace lumiro {

namespace {

class FakeElement final : public Element {
 public:
  FakeElement(std::shared_ptr<FakeNode> node, std::shared_ptr<FakeA11y::Gate> gate)
      : node_(std::move(node)), gate_(std::move(gate)) {}

  // The comma operator passes the gate and then returns the node's field.
  std::optional<bool> is_password() override { return pass(), node_->password; }
  std::optional<std::uint32_t> pid() override { return pass(), node_->pid; }
  std::optional<std::string> name() override { return pass(), node_->name; }
  std::optional<Role> role() override { return pass(), node_->role; }
  // Each selection is cut to max_chars on its own, so the limit applies per range rather than to
  // them all together.
  std::vector<std::string> selections(std::size_t max_chars) override {
    pass();
    std::vector<std::string> out;
    for (const std::string& s : node_->selections) out.emplace_back(core::cut_chars(s, max_chars));
    return out;
  }
  std::optional<std::string> value() override { return pass(), node_->value; }
  std::optional<std::string> text(std::size_t max_chars) override {
    pass();
    if (!node_->text) return std::nullopt;
    return std::string(core::cut_chars(*node_->text, max_chars));
  }
  std::optional<std::string> url() override { return pass(), node_->url; }
  // Searches only descendants, depth first, for the first node with role kDocument; the node
  // itself is never returned.
  std::unique_ptr<Element> find_document() override {
    pass();
    if (auto found = find(*node_)) return std::make_unique<FakeElement>(std::move(found), gate_);
    return nullptr;
  }
  // Hands out at most max children, in the node's order.
  std::vector<std::unique_ptr<Element>> children(std::size_t max) override {
    pass();
    std::vector<std::unique_ptr<Element>> out;
    for (const auto& child : node_->children) {
      if (out.size() >= max) break;
      out.push_back(std::make_unique<FakeElement>(child, gate_));
    }
    return out;
  }

 private:
  void pass() { gate_->pass(); }

  // Checks a child's role before descending into it, and finishes that child's subtree before
  // moving to the next sibling.
  static std::shared_ptr<FakeNode> find(const FakeNode& node) {
    for (const auto& child : node.children) {
      if (child->role == Role::kDocument) return child;
      if (auto below = find(*child)) return below;
    }
    return nullptr;
  }

  std::shared_ptr<FakeNode> node_;
  std::shared_ptr<FakeA11y::Gate> gate_;
};

}  // namespace

// The returned reference stays valid as more children are added, because each child lives in its
// own heap node.
FakeNode& FakeNode::add(FakeNode child) {
  children.push_back(std::make_shared<FakeNode>(std::move(child)));
  return *children.back();
}

// Returns at once when not hung; otherwise it waits until release() clears the flag and notifies.
void FakeA11y::Gate::pass() {
  std::unique_lock lock(mutex);
  cv.wait(lock, [&] { return !hung; });
}

FakeA11y::FakeA11y() : gate_(std::make_shared<Gate>()) {}

void FakeA11y::set_focused(std::shared_ptr<FakeNode> node) {
  std::lock_guard lock(mutex_);
  focused_ = std::move(node);
}

void FakeA11y::set_window(WindowHandle hwnd, std::shared_ptr<FakeNode> node) {
  std::lock_guard lock(mutex_);
  windows_[hwnd] = std::move(node);
}

void FakeA11y::hang() {
  std::lock_guard lock(gate_->mutex);
  gate_->hung = true;
}

void FakeA11y::release() {
  {
    std::lock_guard lock(gate_->mutex);
    gate_->hung = false;
  }
  // Notifies after the lock is dropped; waiters recheck hung under the mutex.
  gate_->cv.notify_all();
}

void FakeA11y::hide_focus_for(int reads) {
  std::lock_guard lock(mutex_);
  unfocused_reads_ = reads;
}

// The gate is passed before mutex_ is taken, so a hung query does not block set_focused or
// hide_focus_for. The pid argument is ignored.
std::unique_ptr<Element> FakeA11y::focused_element(std::uint32_t) {
  gate_->pass();
  std::lock_guard lock(mutex_);
  // Each hidden read uses up one count, even when no node is focused.
  if (unfocused_reads_ > 0) {
    --unfocused_reads_;
    return nullptr;
  }
  if (!focused_) return nullptr;
  return std::make_unique<FakeElement>(focused_, gate_);
}

// Looks the window up by hwnd alone.
std::unique_ptr<Element> FakeA11y::window_element(const WindowInfo& window) {
  gate_->pass();
  std::lock_guard lock(mutex_);
  auto it = windows_.find(window.hwnd);
  if (it == windows_.end()) return nullptr;
  return std::make_unique<FakeElement>(it->second, gate_);
}

}  // namespace lumiro
