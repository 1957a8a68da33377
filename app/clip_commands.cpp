/*
 * Clipboard-history commands and the watcher that records copies. Every command reaches the
 * history through the ClipStoreAccess function, which by default opens the shared store in the
 * application-data folder, so a test can supply its own store. clip_paste hides the clips window
 * and then either pastes into the window saved as the clips target on a detached thread, or puts
 * the text on the clipboard. The watcher is built and run on its own jthread and reads the live
 * settings through a callback. start_clip_watcher blocks until the watcher reports that it has
 * noted the current clipboard.
 */
#include "app/clip_commands.hpp"

#include <future>

#include "app/folders.hpp"
#include "app/identity.hpp"
#include "app/store/clip_watcher.hpp"
#include "core/clip_kind.hpp"

namespace lumiro {

// Looks up the shared store for the current application-data folder on each call.
ClipStore& clip_db() { return shared_clip_store(app_data_dir()); }

// ordered_json keeps insertion order, so the keys reach the page in the order written here.
nlohmann::ordered_json clip_rows_json(const std::vector<ClipRow>& rows) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const ClipRow& row : rows) {
    nlohmann::ordered_json item;
    item["id"] = row.id;
    item["created"] = row.created;
    item["kind"] = row.kind;
    item["preview"] = row.preview;
    item["app"] = row.app;
    item["pinned"] = row.pinned;
    item["uses"] = row.uses;
    list.push_back(std::move(item));
  }
  return list;
}

void register_clip_commands(Dispatcher& d, App& app, ClipStoreAccess store) {
  d.add("clips_list", [store](const Call& call) -> Outcome {
    return clip_rows_json(store().list_clips(call.args.text("q"), call.args.text("group")));
  });

  d.add("clip_paste", [&app, store](const Call& call) -> Outcome {
    // An id with no text gets the kClipGone error.
    auto text = store().take_clip_text(call.args.integer("id"));
    if (!text) return std::unexpected(std::string(kClipGone));
    std::optional<WindowInfo> target = app.state.clips_target.snapshot();
    // The clips window is hidden whether or not there is a target.
    if (app.shell.has_window(kClipsWindow)) app.shell.hide(kClipsWindow);
    if (!target) {
      // Nowhere to paste: the user pastes by hand.
      app.desktop.clipboard().write_clipboard_text(*text);
      return nullptr;
    }
    // The thread owns the target handle and the text. The desktop is captured by reference, and
    // the App lives for the whole process.
    std::thread([&desktop = app.desktop, hwnd = target->hwnd, text = std::move(*text)]() mutable {
      desktop.paste_into_window(hwnd, std::move(text), false);
    }).detach();
    return nullptr;
  });

  d.add("clip_copy", [&app, store](const Call& call) -> Outcome {
    auto text = store().take_clip_text(call.args.integer("id"));
    // Replies false both when the clip is gone and when the clipboard write fails, with no message
    // that tells the two apart.
    return text && app.desktop.clipboard().write_clipboard_text(*text);
  });

  d.add("clip_pin", [store](const Call& call) -> Outcome {
    if (auto done = store().pin_clip(call.args.integer("id"), call.args.boolean("on")); !done) {
      return std::unexpected(done.error());
    }
    return nullptr;
  });

  d.add("clip_delete", [store](const Call& call) -> Outcome {
    // Whatever delete_clip reports is not checked: the reply is always null.
    store().delete_clip(call.args.integer("id"));
    return nullptr;
  });

  d.add("clips_clear", [store](const Call& call) -> Outcome {
    if (auto done = store().clear_clips(call.args.boolean("keepPinned")); !done) {
      return std::unexpected(done.error());
    }
    return nullptr;
  });
}

std::jthread start_clip_watcher(App& app, ClipStoreAccess store) {
  std::promise<void> started;
  std::future<void> ready = started.get_future();
  // The store is first reached on the watcher thread. The jthread passes its stop token to run,
  // and destroying the thread requests stop and then joins.
  std::jthread thread([&app, store, started = std::move(started)](std::stop_token stop) mutable {
    ClipWatcher watcher(store(), app.desktop,
                        {.settings =
                             [&app] {
                               // Each call snapshots the whole settings record and copies out only
                               // the fields the watcher uses. The blocked list is moved out of
                               // that local copy.
                               Settings s = settings_snapshot(app.state);
                               return WatchSettings{.record_clipboard = s.record_clipboard,
                                                    .keep_keys = s.keep_keys,
                                                    .blocked = std::move(s.blocked),
                                                    .clip_retention_days = s.clip_retention_days,
                                                    .key_retention_hours = s.key_retention_hours,
                                                    .paused_until = s.paused_until};
                             },
                         .text_kind = [](std::string_view text) {
                           return std::string(core::clip_kind_name(core::text_kind(text)));
                         },
                         .clips_changed = [&app] { app.events.clips_changed(); },
                         .now = now_secs});
    // The second argument fulfils the promise, which releases the ready.wait below.
    watcher.run(stop, [&started] { started.set_value(); });
  });
  // What is on the clipboard now is never recorded: wait until the watcher
  // has noted it, so a copy made after this call always counts.
  ready.wait();
  return thread;
}

}  // namespace lumiro
