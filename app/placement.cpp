#include "app/placement.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumiro {

std::int32_t to_pixel(double v) {
  if (std::isnan(v)) return 0;
  v = std::trunc(v);
  if (v <= std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  if (v >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(v);
}

WindowPos place_popup(PhysicalPoint p, PhysicalSize size, std::optional<MonitorRect> m) {
  const double w = size.width, h = size.height;
  double x = p.x + kPopupOffsetRight;
  double y = p.y + kPopupOffsetDown;
  if (m) {
    const double mx = m->x, my = m->y, mw = m->width, mh = m->height;
    // Flipped to the left of the pointer, lifted above the bottom edge; the
    // left and top margins win when the window does not fit at all.
    if (x + w > mx + mw - kPopupMarginRight) x = std::max(p.x - w - kPopupOffsetRight, mx + kPopupMarginLeftTop);
    if (y + h > my + mh - kPopupMarginBottom) y = std::max(my + mh - h - kPopupMarginBottom, my + kPopupMarginLeftTop);
  }
  return {to_pixel(x), to_pixel(y)};
}

}  // namespace lumiro
