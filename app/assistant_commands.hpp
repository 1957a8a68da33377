// The commands of the rewrite panel and the ask window: starting rewrites
// and questions, cancelling them, copying and pasting results, and the model
// commands that answer with one reply (key test, explain, window read, model
// lists).
#pragma once

#include <functional>
#include <string>

#include "app/app.hpp"
#include "app/dispatcher.hpp"
#include "app/engine/tasks.hpp"

namespace lumiro {

// What these commands need of the desktop integration. Until it is wired in
// the defaults paste nothing, copy nothing and read no window.
struct DesktopSeams {
  // Focuses WINDOW and pastes TEXT, after Ctrl+A when SELECT_ALL. Runs on a
  // thread of its own.
  std::function<void(WindowHandle window, std::string text, bool select_all)> paste;
  // Puts TEXT on the clipboard, marked so the history skips it.
  std::function<bool(const std::string& text)> copy;
  engine::PageReader read_page;
};

// rewrite, replace, cancel, copy_text, ask, ask_insert.
void register_rewrite_commands(Dispatcher& dispatcher, App& app, DesktopSeams seams = {});

// test_key, explain, ask_read, local_models.
void register_model_commands(Dispatcher& dispatcher, App& app, DesktopSeams seams = {});

}  // namespace lumiro
