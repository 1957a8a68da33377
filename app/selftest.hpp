// `lumiro --selftest REPORT`: checks the services the privacy promises and
// the clipboard features rest on, and writes a short report.
#pragma once

#include <array>
#include <filesystem>
#include <string>

#include "app/store/clip_store.hpp"
#include "app/sys/clipboard.hpp"
#include "app/vault.hpp"

namespace lumiro {

struct SelftestServices {
  Vault& vault;
  Clipboard& clipboard;
  ClipStore& store;
  std::filesystem::path temp_dir;  // where the encrypted sample is written
};

// The report: one "ok  " or "FAIL" line per check, then "ALL PASSED" or
// "FAILED", each ended by a line feed.
std::string selftest_report(const std::array<bool, 4>& passed);

// Runs the four checks in order, writes the report to REPORT (a failure to
// write is ignored) and answers whether every check passed.
bool run_selftest(const std::filesystem::path& report, const SelftestServices& services);

}  // namespace lumiro
