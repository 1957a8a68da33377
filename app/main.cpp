// Lumiro: start-up. The self-test and the desktop shell plug in here.
#include <csignal>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "app/folders.hpp"
#include "app/start.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  if (lumiro::selftest_report_path(args)) {
    fmt::print(stderr, "This build of Lumiro has no self-test yet.\n");
    return 1;
  }
  // Until the desktop shell is part of the build, the program only waits to
  // be ended; lumiro-driver runs the back end headless.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  sigprocmask(SIG_BLOCK, &set, nullptr);
  fmt::print("Lumiro is running without its desktop shell; end it with Ctrl+C.\n");
  std::fflush(stdout);
  int sig = 0;
  sigwait(&set, &sig);
  return 0;
}
