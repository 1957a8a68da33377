#include "app/page/timed_read.hpp"

#include "app/page/window_reader.hpp"
#include "core/text.hpp"

namespace lumiro {

PageRecord read_window_text(Desktop& desktop, const WindowInfo& window, ReadLimits limits) {
  auto page = desktop.reader_threads().run<PageRecord>(
      [&a11y = desktop.accessibility(), window, limits] {
        return read_window_page(a11y, window, limits.budget, limits.max_chars);
      },
      limits.budget + limits.grace);
  if (!page) return timed_out_page(window.app);
  return std::move(*page);
}

std::optional<PageRecord> read_page_for_rewrite(Desktop& desktop, const WindowInfo& window, ReadLimits limits) {
  PageRecord page = read_window_text(desktop, window, limits);
  if (core::char_count(core::trim(page.text)) < kMinPageChars) return std::nullopt;
  return page;
}

PageRecord read_page_for_ask(Desktop& desktop, const WindowInfo& window, ReadLimits limits) {
  return read_window_text(desktop, window, limits);
}

}  // namespace lumiro
