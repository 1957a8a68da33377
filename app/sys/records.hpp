// What the desktop integration learns about other applications: the window in
// front, a captured selection and a window read. Plain values owning their
// texts; copies are deep.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lumiro {

// An X11 window id; 0 when no window is in front.
using WindowHandle = std::uint64_t;

struct WindowInfo {
  std::string exe{};  // lower-case file name of the process image; empty when unknown
  std::string app = "this app";  // display name derived from exe
  std::string title{};
  WindowHandle hwnd = 0;
  std::uint32_t pid = 0;

  bool operator==(const WindowInfo&) const = default;
};

struct Capture {
  std::string text{};  // exactly as obtained, not trimmed
  WindowInfo window{};
  bool had_selection = false;  // false: the whole value of the focused field

  bool operator==(const Capture&) const = default;
};

struct PageRecord {
  std::string app{};
  std::string title{};
  std::string text{};
  std::optional<std::string> url{};
  std::optional<std::string> selection{};
  std::optional<std::string> focused{};
  bool truncated = false;

  bool operator==(const PageRecord&) const = default;
};

// The record of a read that delivered nothing in time.
inline PageRecord timed_out_page(std::string app) {
  PageRecord page;
  page.app = std::move(app);
  page.truncated = true;
  return page;
}

}  // namespace lumiro
