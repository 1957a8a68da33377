#include "app/sys/blocked.hpp"

#include <gtest/gtest.h>

namespace lumiro {
namespace {

TEST(IsBlocked, WindowsNamesBlockLinuxExecutables) {
  const struct {
    std::vector<std::string> blocked;
    const char* exe;
    bool want;
  } cases[] = {
      {{"keepassxc.exe"}, "keepassxc", true},
      {{"KeePassXC.exe"}, "keepassxc", true},
      {{"keepassxc.exe"}, "keepassxc.exe", true},
      {{".exe"}, "gedit", false},  // nothing is left to match
      {{"bitwarden.exe"}, "keepassxc", false},
      {{"keepassxc.exe"}, "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_blocked(c.blocked, c.exe), c.want) << c.blocked[0] << " " << c.exe;
}

}  // namespace
}  // namespace lumiro
