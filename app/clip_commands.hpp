// The clipboard-history commands of the clips window and the privacy tab,
// and the watcher that fills the history.
#pragma once

#include <functional>
#include <thread>

#include "app/app.hpp"
#include "app/dispatcher.hpp"
#include "app/store/clip_store.hpp"

namespace lumiro {

inline constexpr std::string_view kClipGone = "That copy is gone.";

// How the commands reach the history; opened on first use.
using ClipStoreAccess = std::function<ClipStore&()>;

// The process-wide history in the application-data folder.
ClipStore& clip_db();

// The list reply: "id", "created", "kind", "preview", "app", "pinned",
// "uses", in this order.
nlohmann::ordered_json clip_rows_json(const std::vector<ClipRow>& rows);

// clips_list, clip_paste, clip_copy, clip_pin, clip_delete, clips_clear.
void register_clip_commands(Dispatcher& dispatcher, App& app, ClipStoreAccess store = clip_db);

// Starts the clipboard watcher on a thread of its own; it stops when the
// returned thread is destroyed. Returns once the watcher has noted the
// clipboard as it is.
std::jthread start_clip_watcher(App& app, ClipStoreAccess store = clip_db);

}  // namespace lumiro
