// Where the program keeps its files, and its clock.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace lumiro {

// "Lumiro" inside $APPDATA when that is set and non-empty (a sandbox for
// tests), else inside $XDG_CONFIG_HOME or ~/.config. Computed afresh and
// created (0700) at every call, so a folder deleted while the program runs
// comes back; a failure to create it surfaces when files in it are used.
std::filesystem::path app_data_dir();

// Creates DIR (and parents) with mode 0700 when missing, then checks that it
// is a real folder of the current user that group and others cannot reach.
std::expected<void, std::string> ensure_private_dir(const std::filesystem::path& dir);

// Writes BYTES to TMP (mode 0600, never through a symbolic link), flushes it
// to disk and renames it over TARGET, so TARGET is always whole. The error is
// the system's description.
std::expected<void, std::string> replace_file(const std::filesystem::path& target, const std::filesystem::path& tmp,
                                              std::string_view bytes);

// Seconds since 1970-01-01 UTC with sub-second precision; 0 before 1970.
double now_secs();

}  // namespace lumiro
