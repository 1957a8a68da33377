#include "app/capture_flow.hpp"

#include <future>
#include <memory>

#include "app/identity.hpp"
#include "app/page/timed_read.hpp"
#include "app/popups.hpp"
#include "app/sys/capture.hpp"
#include "core/text.hpp"

namespace lumiro {

namespace {

std::uint64_t word_count(std::string_view text) {
  std::uint64_t words = 0;
  bool in_word = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const core::Utf8Char c = core::decode_utf8(text, pos);
    const bool space = core::is_white_space(c.cp);
    if (!space && !in_word) ++words;
    in_word = !space;
    pos += c.len;
  }
  return words;
}

}  // namespace

void capture_selection_worker(App& app, CaptureRequest request) {
  const FocusOutcome outcome = capture_focused_text(app.desktop, request.window.pid);
  if (std::holds_alternative<PasswordField>(outcome)) {
    show_panel_message(app, kPasswordFieldMessage);
    return;
  }
  const auto* found = std::get_if<FocusText>(&outcome);
  if (!found) {
    open_ask_window(app, request.window);
    return;
  }
  // Before the capture is stored, so that a rewrite asked for by the panel
  // waits for this capture's page and never for an earlier one's.
  app.state.rewrite_page.set(PagePending{});
  (void)app.state.page_task.take();  // an earlier read runs on; its result is dropped
  if (request.page_context && request.ask_consent) {
    auto promise = std::make_shared<std::promise<std::optional<PageRecord>>>();
    PageTask task = promise->get_future().share();
    app.runtime.spawn([&desktop = app.desktop, promise, window = request.window] {
      promise->set_value(read_page_for_rewrite(desktop, window));
    });
    app.state.page_task.set(std::move(task));
  }
  const PanelOpen payload{request.window.app, found->from_selection, request.mode, request.pack,
                          word_count(found->text)};
  app.state.capture.set(Capture{found->text, request.window, found->from_selection});
  show_window(app, kPanelWindow);
  (void)app.events.panel_open(payload);
}

}  // namespace lumiro
