// The headless driver: the real back end on the in-memory shell and desktop,
// driven by JSON lines.
#pragma once

#include <expected>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

namespace lumiro {

struct DriverOptions {
  std::optional<std::filesystem::path> appdata;  // sets APPDATA for the back end
};

// Parses the command line; the error is the usage message.
std::expected<DriverOptions, std::string> parse_driver_args(int argc, char** argv);

// Reads lines from IN until it ends and writes every answer, event and window
// operation to OUT, one JSON object a line. Returns the exit code.
int run_driver(const DriverOptions& options, std::istream& in, std::ostream& out);

}  // namespace lumiro
