// The application handle: the services every command, flow and task reaches
// the program through. Start-up builds them once; they live for the process.
#pragma once

#include "app/events.hpp"
#include "app/key_store.hpp"
#include "app/shell.hpp"
#include "app/state.hpp"
#include "app/sys/desktop.hpp"
#include "app/task_runner.hpp"

namespace lumiro {

struct App {
  Shell& shell;
  Desktop& desktop;
  AppState& state;
  Events& events;
  KeyStore& keys;
  TaskRunner& runtime;
};

}  // namespace lumiro
