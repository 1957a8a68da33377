#include "app/sys/x11_desktop.hpp"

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

namespace lumiro {
namespace {

TEST(Title, CutTo511Utf16Units) {
  const std::string ascii(600, 'a');
  EXPECT_EQ(cut_title(ascii), std::string(511, 'a'));
  // A character outside the BMP takes two units and is never split.
  const std::string astral = std::string(510, 'a') + "\xF0\x9F\x98\x80";
  EXPECT_EQ(cut_title(astral), std::string(510, 'a'));
  EXPECT_EQ(cut_title("Straße"), "Straße");
}

}  // namespace
}  // namespace lumiro
