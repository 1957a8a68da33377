#include "app/placement.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumiro {

namespace {

std::int32_t to_i32(double v) {
  if (std::isnan(v)) return 0;
  v = std::trunc(v);
  if (v <= std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  if (v >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(v);
}

}  // namespace

WindowPos place_popup(Point p, std::int32_t width, std::int32_t height, std::optional<MonitorRect> m) {
  using M = PopupMargins;
  const double w = width, h = height;
  double x = p.x + M::kOffsetRight;
  double y = p.y + M::kOffsetDown;
  if (m) {
    const double mx = m->x, my = m->y, mw = m->width, mh = m->height;
    // Flipped to the left of the pointer, lifted above the bottom edge; the
    // left and top margins win when the window does not fit at all.
    if (x + w > mx + mw - M::kRight) x = std::max(p.x - w - M::kOffsetRight, mx + M::kLeftTop);
    if (y + h > my + mh - M::kBottom) y = std::max(my + mh - h - M::kBottom, my + M::kLeftTop);
  }
  return {to_i32(x), to_i32(y)};
}

}  // namespace lumiro
