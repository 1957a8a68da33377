// The application context the shell is built from: identity, the four
// window definitions, the security policy, the access grant and the
// embedded front end. Built once at start-up, read-only afterwards.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/access.hpp"
#include "ui/assets.hpp"

namespace lumiro::ui {

struct Identity {
  std::string product_name;
  std::string version;
  std::string identifier;
};

struct SemVer {
  unsigned major = 0, minor = 0, patch = 0;
  std::string pre_release;
  std::string build;
};

std::expected<SemVer, std::string> parse_semver(std::string_view text);

struct PackageInfo {
  std::string name;
  SemVer version;
  std::string authors;
  std::string description;
  std::string package_name;
};

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

enum class Backdrop { None, Mica };

struct WindowDefinition {
  std::string label;
  std::string page;
  std::string title;
  Size size;                   // logical pixels
  std::optional<Size> min_size;
  std::optional<Size> max_size;
  bool centered = false;
  bool decorated = true;
  bool transparent = false;
  Backdrop backdrop = Backdrop::None;
  bool always_on_top = false;
  bool taskbar_button = true;
  bool resizable = true;
  bool shadow = true;
  bool visible_at_start = false;
};

// The plain-http origin of the shell's IPC host, named by connect-src.
inline constexpr std::string_view kIpcOrigin = "http://ipc.localhost";

struct AppContext {
  Identity identity;
  PackageInfo package;
  std::string frontend_dir;
  std::string security_policy;
  bool global_api = true;
  std::vector<WindowDefinition> windows;  // main, panel, ask, clips
  std::vector<std::string> packaging_icons;
  std::optional<std::string> default_icon;  // PNG bytes
  AccessTable access;
  AssetProvider assets;

  const WindowDefinition* window(std::string_view label) const;
};

AppContext build_app_context(AssetSet assets);

}  // namespace lumiro::ui
