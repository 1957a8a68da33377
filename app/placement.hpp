// Where a pop-up opens: next to the pointer, kept on the pointer's monitor.
// Everything is in physical pixels of the virtual screen.
#pragma once

#include <cstdint>
#include <optional>

namespace lumiro {

struct Point {
  double x = 0;
  double y = 0;
};

struct MonitorRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

struct WindowPos {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const WindowPos&) const = default;
};

struct PopupMargins {
  static constexpr double kOffsetRight = 12;
  static constexpr double kOffsetDown = 16;
  static constexpr double kRight = 8;
  static constexpr double kLeftTop = 8;
  static constexpr double kBottom = 48;
};

// The pop-up's top-left corner for a pointer, the window's outer size and
// the monitor holding the pointer (none: no correction).
WindowPos place_popup(Point pointer, std::int32_t width, std::int32_t height,
                      std::optional<MonitorRect> monitor);

}  // namespace lumiro
