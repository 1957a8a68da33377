/*
 * Parses semantic versions and builds the program's fixed context. build_app_context first checks
 * its own version constant with parse_semver, then fills AppContext in a single designated
 * initializer. That context holds a decorated main window, three frameless floating windows made
 * by floating(), the content security policy, the access grant and the embedded assets. Its last
 * step looks up the window icon in those assets.
 */
#include "ui/app_context.hpp"

#include <charconv>
#include <cstdio>
#include <stdexcept>

namespace lumiro::ui {

namespace {

// Rejects an empty string and any leading zero such as "01". from_chars must consume the whole
// string, so "2x" fails, and a value too large for unsigned fails with result_out_of_range.
std::expected<unsigned, std::string> number(std::string_view s) {
  // Numeric identifiers: digits only, no leading zero.
  if (s.empty() || (s.size() > 1 && s[0] == '0')) return std::unexpected("bad number");
  unsigned v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::unexpected("bad number");
  return v;
}

}  // namespace

std::expected<SemVer, std::string> parse_semver(std::string_view text) {
  SemVer v;
  std::string_view core = text;
  // Build metadata is cut at the first '+' before the pre-release is looked for. So
  // "1.10.3-rc.1+abc" gives build "abc", then pre-release "rc.1", then core "1.10.3", and a '-'
  // inside the build part is never taken for a pre-release.
  if (auto plus = core.find('+'); plus != std::string_view::npos) {
    v.build = core.substr(plus + 1);
    core = core.substr(0, plus);
    if (v.build.empty()) return std::unexpected("empty build metadata");
  }
  if (auto dash = core.find('-'); dash != std::string_view::npos) {
    v.pre_release = core.substr(dash + 1);
    core = core.substr(0, dash);
    if (v.pre_release.empty()) return std::unexpected("empty pre-release");
  }
  unsigned* parts[] = {&v.major, &v.minor, &v.patch};
  for (int i = 0; i < 3; ++i) {
    auto dot = core.find('.');
    if ((i < 2) == (dot == std::string_view::npos)) return std::unexpected("not major.minor.patch");
    auto n = number(core.substr(0, dot));
    if (!n) return std::unexpected(n.error());
    *parts[i] = *n;
    // After the patch the remainder is emptied; any leftover text would already have failed the
    // dot rule above.
    core = dot == std::string_view::npos ? std::string_view() : core.substr(dot + 1);
  }
  return v;
}

// Linear search by exact label; returns the first match, or nullptr when no window has that label.
const WindowDefinition* AppContext::window(std::string_view label) const {
  for (const WindowDefinition& w : windows) {
    if (w.label == label) return &w;
  }
  return nullptr;
}

namespace {

// The page name is built from label before label is moved from, so these two assignments must stay
// in this order.
WindowDefinition floating(std::string label, std::string title, Size size) {
  WindowDefinition w;
  w.page = label + ".html";
  w.label = std::move(label);
  w.title = std::move(title);
  w.size = size;
  w.decorated = false;
  w.transparent = true;
  w.backdrop = Backdrop::Mica;
  w.always_on_top = true;
  w.taskbar_button = false;
  return w;
}

}  // namespace

AppContext build_app_context(AssetSet assets) {
  constexpr std::string_view kVersion = "0.2.0";
  auto version = parse_semver(kVersion);
  // The version is a constant, so a parse failure is a programming error and is thrown as
  // logic_error.
  if (!version) throw std::logic_error("Failed to parse the program version: " + version.error());

  WindowDefinition main;
  main.label = "main";
  main.page = "main.html";
  main.title = "Lumiro";
  main.size = {860, 620};
  main.min_size = Size{680, 480};
  main.centered = true;

  // The package version is the parsed form of the same constant the identity stores as text; the
  // authors field is left empty.
  AppContext ctx{
      .identity = {"Lumiro", std::string(kVersion), "app.lumiro.desktop"},
      .package = {"Lumiro", *version, "", "Lumiro: writing and clipboard companion for the Linux desktop",
                  "lumiro-linux"},
      .frontend_dir = "../ui",
      .security_policy = "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; "
                         "connect-src ipc: " + std::string(kIpcOrigin),
      .global_api = true,
      .windows = {main, floating("panel", "Lumiro Rewrite", {460, 470}),
                  floating("ask", "Ask Lumiro", {460, 560}), floating("clips", "Clipboard", {420, 520})},
      .packaging_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.ico"},
      .default_icon = std::nullopt,
      .access = AccessTable::pages_grant(),
      .assets = AssetProvider(assets),
  };
  // The window icon is the application mark of the front end.
  ctx.default_icon = ctx.assets.lookup("/orb.png");
  // A missing icon is not fatal: default_icon stays empty and only a warning goes to stderr.
  if (!ctx.default_icon) std::fputs("lumiro: no application icon; windows and tray go without\n", stderr);
  return ctx;
}

}  // namespace lumiro::ui
