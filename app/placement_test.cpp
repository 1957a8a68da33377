/*
 * Table-driven checks of place_popup. Each case gives a pointer, an outer size and an optional
 * monitor, and expects a top-left corner. The cases cover the plain offset, flips and lifts at the
 * edges, exact margin boundaries, windows larger than the monitor, monitors at negative
 * coordinates, and cutting fractional and out-of-range coordinates to pixels.
 */
#include "app/placement.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

namespace lumiro {

// Lets gtest print a WindowPos as "(x, y)" in failure messages.
void PrintTo(const WindowPos& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }

namespace {

TEST(PlacePopup, KeepsThePopupOnThePointersMonitor) {
  const MonitorRect primary{0, 0, 1920, 1080};
  const MonitorRect left{-1280, 0, 1280, 1024};
  struct Case {
    const char* name;
    PhysicalPoint pointer;
    int w, h;
    std::optional<MonitorRect> monitor;
    WindowPos want;
  };
  // Worked case, bottom-right: 1900 + 12 + 460 = 2372 passes 1912, so x = max(1900 - 460 - 12, 8)
  // = 1428. Then 900 + 16 + 470 = 1386 passes 1032, so y = max(1080 - 470 - 48, 8) = 562. On the
  // left monitor the right limit is -1280 + 1280 - 8 = -8.
  const Case cases[] = {
      {"no correction", {100, 100}, 460, 470, primary, {112, 116}},
      {"bottom-right corner: flipped and lifted", {1900, 900}, 460, 470, primary, {1428, 562}},
      // 1440 + 12 + 460 = 1912 = 1920 - 8; 546 + 16 + 470 = 1032 = 1080 - 48.
      {"right edge exactly on the margin", {1440, 100}, 460, 470, primary, {1452, 116}},
      {"bottom edge exactly on the margin", {100, 546}, 460, 470, primary, {112, 562}},
      {"one pixel over on the right", {1441, 100}, 460, 470, primary, {969, 116}},
      {"wider than the monitor", {1800, 100}, 1950, 470, primary, {8, 116}},
      {"taller than the monitor", {100, 100}, 460, 1100, primary, {112, 8}},
      {"monitor left of the primary", {-20, 1000}, 460, 470, left, {-492, 506}},
      {"flip stops at the left margin", {-300, 10}, 1000, 100, left, {-1272, 26}},
      {"pointer on no monitor", {5000.7, -300.2}, 460, 470, std::nullopt, {5012, -284}},
      {"fractions cut towards zero", {100.9, 100.9}, 460, 470, primary, {112, 116}},
      {"negative fractions cut towards zero", {-100.9, 10.5}, 460, 470, std::nullopt, {-88, 26}},
      {"beyond the 32-bit range clamps", {3e9, -3e9}, 460, 470, std::nullopt,
       {std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()}},
  };
  // The case name is streamed into each failure message to show which row broke.
  for (const Case& c : cases) {
    EXPECT_EQ(place_popup(c.pointer, {c.w, c.h}, c.monitor), c.want) << c.name;
  }
}

}  // namespace
}  // namespace lumiro
