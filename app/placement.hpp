// Where a pop-up opens: next to the pointer, kept on the pointer's monitor.
// Everything is in physical pixels of the virtual screen.
#pragma once

#include <cstdint>
#include <optional>

#include "app/shell.hpp"

namespace lumiro {

struct WindowPos {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const WindowPos&) const = default;
};

inline constexpr double kPopupOffsetRight = 12;
inline constexpr double kPopupOffsetDown = 16;
inline constexpr double kPopupMarginRight = 8;
inline constexpr double kPopupMarginLeftTop = 8;
inline constexpr double kPopupMarginBottom = 48;

// The pop-up's top-left corner for the pointer, the window's outer size and
// the monitor holding the pointer (none: no correction).
WindowPos place_popup(PhysicalPoint pointer, PhysicalSize size, std::optional<MonitorRect> monitor);

// A coordinate cut towards zero into the 32-bit range.
std::int32_t to_pixel(double v);

}  // namespace lumiro
