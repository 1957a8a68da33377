/*
 * Registers the rewrite-panel and ask-window commands, and the model commands that give one reply,
 * with the dispatcher. A rewrite reads the stored capture, moves the rewrite generation on and
 * hands a job to the task runner, so the page gets the generation as its reply before any work is
 * done. Replace and ask_insert hide the asking window and paste through the seams on a detached
 * thread. Every model command is marked as a job in the dispatcher table, so it runs on the task
 * runner and its engine result goes through reply.
 */
#include "app/assistant_commands.hpp"

#include <thread>

namespace lumiro {
namespace {

// Turns an engine result into a command outcome: the error string passes through as a failure, and
// a value is converted to ordered JSON, so T must be convertible to it.
template <typename T>
Outcome reply(std::expected<T, std::string> result) {
  if (!result) return std::unexpected(std::move(result.error()));
  return nlohmann::ordered_json(std::move(*result));
}

// Hides the window that asked, then pastes on a detached thread: the
// command has replied long before the paste ends.
void paste_detached(App& app, const DesktopSeams& seams, std::string_view hide, WindowHandle window,
                    std::string text, bool select_all) {
  if (app.shell.has_window(hide)) app.shell.hide(hide);
  // With the default seams the window is still hidden, but nothing is pasted.
  if (!seams.paste) return;
  // The thread holds its own copy of the paste function and owns the text, and it captures neither
  // app nor seams, so it does not depend on the command's frame after the reply.
  std::thread([paste = seams.paste, window, text = std::move(text), select_all]() mutable {
    paste(window, std::move(text), select_all);
  }).detach();
}

}  // namespace

void register_rewrite_commands(Dispatcher& d, App& app, DesktopSeams seams) {
  d.add("rewrite", [&app](const Call& call) -> Outcome {
    std::optional<Capture> capture = app.state.capture.snapshot();
    if (!capture) return std::unexpected(std::string("Select some text first, then press Alt+Space."));
    // next_generation returns the counter after it has moved on (0 gives 1). The job carries this
    // number and the page gets it as the reply; cancel later moves the same counter past it.
    const std::uint64_t gen = next_generation(app.state.rewrite_gen);
    // The settings are copied now, so a save made while the rewrite runs does not reach this job.
    engine::RewriteJob job{settings_snapshot(app.state), std::move(*capture), gen, call.args.text("mode"),
                           call.args.text("pack"), call.args.optional_text("extra")};
    app.runtime.spawn([&app, job = std::move(job)]() mutable { engine::rewrite_task(app, std::move(job)); });
    return gen;
  });

  d.add("replace", [&app, seams](const Call& call) -> Outcome {
    std::optional<Capture> capture = app.state.capture.snapshot();
    if (!capture) return std::unexpected(std::string("Nothing to replace."));
    // When the capture had no selection the whole field was taken, so select_all asks for Ctrl+A
    // before the paste and the result replaces the whole field.
    paste_detached(app, seams, kPanelWindow, capture->window.hwnd, call.args.text("text"), !capture->had_selection);
    return nullptr;
  });

  d.add("cancel", [&app](const Call&) -> Outcome {
    // Both counters move on; no running task is stopped here.
    next_generation(app.state.rewrite_gen);
    next_generation(app.state.ask_gen);
    return nullptr;
  });

  d.add("copy_text", [seams](const Call& call) -> Outcome {
    // With no copy seam the reply is false.
    return seams.copy ? seams.copy(call.args.text("text")) : false;
  });

  d.add("ask", [&app](const Call& call) -> Outcome {
    return reply(engine::ask_command(app, call.args.text("question"), call.args.history("history"),
                                     call.args.text("brand")));
  });

  d.add("ask_insert", [&app, seams](const Call& call) -> Outcome {
    std::optional<WindowInfo> target = app.state.ask_target.snapshot();
    if (!target) return std::unexpected(std::string("No window to paste into."));
    // An answer is always pasted at the cursor: no Ctrl+A.
    paste_detached(app, seams, kAskWindow, target->hwnd, call.args.text("text"), false);
    return nullptr;
  });
}

void register_model_commands(Dispatcher& d, App& app, DesktopSeams seams) {
  d.add("test_key", [&app](const Call&) -> Outcome { return reply(engine::test_key(app)); });
  d.add("explain", [&app](const Call& call) -> Outcome {
    return reply(engine::explain(app, call.args.text("original"), call.args.text("improved")));
  });
  d.add("ask_read", [&app, seams](const Call&) -> Outcome { return reply(engine::ask_read(app, seams.read_page)); });
  d.add("local_models", [&app](const Call& call) -> Outcome {
    return reply(engine::list_models(app.models, provider_kind(call.args.text("provider"))));
  });
}

}  // namespace lumiro
