// The headless driver: the real back end on the in-memory shell and desktop,
// driven by JSON lines.
#pragma once

#include <expected>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lumiro {

struct DriverOptions {
  std::optional<std::filesystem::path> appdata;  // sets APPDATA for the back end
  // --endpoint PROVIDER=URL: that provider's requests go to URL (an origin,
  // "http://127.0.0.1:8080"), keeping the provider's paths. Tests only: the
  // program itself has no such setting.
  std::vector<std::pair<std::string, std::string>> endpoints = {};
};

// Parses the command line; the error is the usage message.
std::expected<DriverOptions, std::string> parse_driver_args(int argc, char** argv);

// Reads lines from IN until it ends and writes every answer, event and window
// operation to OUT, one JSON object a line. Returns the exit code. Lines:
//   {"invoke": COMMAND, "args": {...}, "window": LABEL}  a page's call; waits for its reply
//   {"capture": {"text", "app", "exe", "title", "had_selection"}, "page": {...}}
//       what Alt+Space would have captured, with the page read for it (or none)
//   {"ask_target": {"app", "exe", "title"}}  the window Alt+Shift+Space chose
//   {"wait": EVENT, "timeout_ms": N}  waits for the next final ("done") EVENT
int run_driver(const DriverOptions& options, std::istream& in, std::ostream& out);

}  // namespace lumiro
