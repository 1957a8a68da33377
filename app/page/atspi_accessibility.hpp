// Accessibility on the Linux desktop: AT-SPI 2 through libatspi. Calls into
// libatspi are serialised (it is not made for several threads at once) and
// each has a short D-Bus time-out, so a hung application frees the reader.
#pragma once

#include <memory>
#include <mutex>

#include "app/sys/accessibility.hpp"

namespace lumiro {

class AtspiAccessibility final : public Accessibility {
 public:
  // Connects to the accessibility bus on first use, so that a program that
  // never reads another window never joins it. Without a bus (or when the
  // session has none at all) available() is false and every read finds nothing.
  AtspiAccessibility();
  ~AtspiAccessibility() override;
  AtspiAccessibility(const AtspiAccessibility&) = delete;
  AtspiAccessibility& operator=(const AtspiAccessibility&) = delete;

  bool available();

  std::unique_ptr<Element> focused_element(std::uint32_t pid) override;
  std::unique_ptr<Element> window_element(const WindowInfo& window) override;

 private:
  std::once_flag started_;
  bool available_ = false;
  std::shared_ptr<std::mutex> calls_;
};

}  // namespace lumiro
