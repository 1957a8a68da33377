/*
 * Checks app_name_for over a table: repeated ".exe" endings are stripped, an empty result becomes
 * "this app", and upper-casing may lengthen the first character.
 */
#include "app/shell/x11_desktop.hpp"

#include <gtest/gtest.h>

namespace lumiro {
namespace {

TEST(AppName, DropsExeEndingsAndCapitalises) {
  const struct {
    const char* exe;
    const char* app;
  } cases[] = {
      {"notepad++.exe", "Notepad++"}, {"winword.exe", "Winword"}, {"setup.exe.exe", "Setup"},
      {".exe", "this app"},           {"", "this app"},           {"gedit", "Gedit"},
      {"ßtool", "SStool"},            {"émacs", "Émacs"},
  };
  for (const auto& c : cases) EXPECT_EQ(app_name_for(c.exe), c.app) << c.exe;
}

}  // namespace
}  // namespace lumiro
