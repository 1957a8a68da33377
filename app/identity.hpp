// The application's identity and its four windows.
#pragma once

#include <array>
#include <string_view>

namespace lumiro {

inline constexpr std::string_view kProductName = "Lumiro";
inline constexpr std::string_view kVersion = "0.2.0";
inline constexpr std::string_view kIdentifier = "app.lumiro.desktop";

inline constexpr std::string_view kMainWindow = "main";
inline constexpr std::string_view kPanelWindow = "panel";
inline constexpr std::string_view kAskWindow = "ask";
inline constexpr std::string_view kClipsWindow = "clips";

// One row of kWindows: a label from the names above, its page and title, the starting size and the
// smallest size allowed.
struct WindowDefinition {
  std::string_view label;
  std::string_view page;
  std::string_view title;
  int width;
  int height;
  int min_width;  // 0: no minimum
  int min_height;
};

// Each label appears in exactly one row; only the main window sets a minimum size.
inline constexpr std::array<WindowDefinition, 4> kWindows{{
    {kMainWindow, "main.html", "Lumiro", 860, 620, 680, 480},
    {kPanelWindow, "panel.html", "Lumiro Rewrite", 460, 470, 0, 0},
    {kAskWindow, "ask.html", "Ask Lumiro", 460, 560, 0, 0},
    {kClipsWindow, "clips.html", "Clipboard", 420, 520, 0, 0},
}};

}  // namespace lumiro
