// An accessibility tree held in memory, for tests and the driver. A node
// answers each query with what the test put in it; an empty optional is a
// query that fails.
#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

#include "app/sys/accessibility.hpp"

namespace lumiro {

struct FakeNode {
  std::optional<bool> password = false;
  std::optional<std::uint32_t> pid = 0;
  std::optional<std::string> name{};
  std::optional<Role> role = Role::kOther;
  std::vector<std::string> selections{};
  std::optional<std::string> value{};
  std::optional<std::string> text{};
  std::optional<std::string> url{};
  std::vector<std::shared_ptr<FakeNode>> children{};

  // Builds a child in place and returns it.
  FakeNode& add(FakeNode child);
};

class FakeA11y final : public Accessibility {
 public:
  FakeA11y();

  void set_focused(std::shared_ptr<FakeNode> node);
  void set_window(WindowHandle hwnd, std::shared_ptr<FakeNode> node);

  // The next READS queries for the focused element find none: an
  // application that has not yet taken the focus back.
  void hide_focus_for(int reads);

  // Makes every query wait until release(): an application that hangs.
  void hang();
  void release();

  // The focused node, whatever process it claims: tests set the pids.
  std::unique_ptr<Element> focused_element(std::uint32_t pid) override;
  std::unique_ptr<Element> window_element(const WindowInfo& window) override;

  struct Gate {
    std::mutex mutex;
    std::condition_variable cv;
    bool hung = false;
    void pass();
  };

 private:
  std::mutex mutex_;
  std::shared_ptr<FakeNode> focused_;
  int unfocused_reads_ = 0;
  std::map<WindowHandle, std::shared_ptr<FakeNode>> windows_;
  std::shared_ptr<Gate> gate_;
};

}  // namespace lumiro
