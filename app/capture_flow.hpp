// The capture thread of Alt+Space: takes the selection of the window in
// front, starts the page read for context and opens the rewrite panel; or
// says that a password field is never read, or turns into a question about
// the window when there is nothing to take.
#pragma once

#include "app/app.hpp"
#include "app/flows.hpp"

namespace lumiro {

// Thread body; blocks for up to about 3 s on the target application.
void capture_selection_worker(App& app, CaptureRequest request);

// The flow hook that runs it.
inline FlowHooks with_capture(FlowHooks hooks) {
  hooks.capture = capture_selection_worker;
  return hooks;
}

}  // namespace lumiro
