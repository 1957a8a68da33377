/*
 * Tests semantic-version parsing, the four window definitions and the pages' access grant. The
 * context is built from the test fixture assets, so each window's page must be present in that
 * set.
 */
#include "ui/app_context.hpp"

#include <gtest/gtest.h>

namespace lumiro::ui {
AssetSet fixture_assets();
namespace {

TEST(SemVer, ParsesOnlyValidVersions) {
  const auto v = parse_semver("0.2.0");
  ASSERT_TRUE(v);
  EXPECT_EQ(std::tie(v->major, v->minor, v->patch), std::make_tuple(0u, 2u, 0u));
  EXPECT_TRUE(v->pre_release.empty() && v->build.empty());
  const auto pre = parse_semver("1.10.3-rc.1+abc");
  ASSERT_TRUE(pre);
  EXPECT_EQ(pre->pre_release, "rc.1");
  EXPECT_EQ(pre->build, "abc");
  for (const char* bad : {"", "0.2", "0.2.0.1", "01.2.0", "0.2.x", "0.2.0-", "a.b.c", "0..0"}) {
    EXPECT_FALSE(parse_semver(bad)) << bad;
  }
}

TEST(AppContext, DefinesTheFourWindows) {
  const AppContext ctx = build_app_context(fixture_assets());
  EXPECT_EQ(ctx.identity.version, "0.2.0");
  EXPECT_EQ(ctx.identity.identifier, "app.lumiro.desktop");
  std::vector<std::string> labels;
  for (const auto& w : ctx.windows) {
    labels.push_back(w.label);
    EXPECT_FALSE(w.visible_at_start) << w.label;
    EXPECT_EQ(w.page, w.label + ".html");
    EXPECT_TRUE(ctx.assets.lookup("/" + w.page)) << w.page;
    // Every window but main is expected to carry exactly the flags that floating() sets.
    const bool floating = w.label != "main";
    EXPECT_EQ(w.always_on_top, floating);
    EXPECT_EQ(w.taskbar_button, !floating);
    EXPECT_EQ(w.decorated, !floating);
    EXPECT_EQ(w.transparent, floating);
    if (floating) {
      // Floating windows get no size limits; only main has a minimum.
      EXPECT_FALSE(w.min_size || w.max_size) << w.label;
    }
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"main", "panel", "ask", "clips"}));
  EXPECT_EQ(ctx.window("main")->min_size, (Size{680, 480}));
  EXPECT_EQ(ctx.window("ask")->size, (Size{460, 560}));
  // Labels match exactly, so a longer label that starts with "main" is not found.
  EXPECT_EQ(ctx.window("mainx"), nullptr);
  EXPECT_TRUE(ctx.default_icon);
}

TEST(AccessTable, GrantsOnlyEventListeningInTheFourWindows) {
  const AccessTable acl = AccessTable::pages_grant();
  for (const char* w : {"main", "panel", "ask", "clips"}) {
    EXPECT_TRUE(acl.check(w, true, "plugin:event|listen")) << w;
    EXPECT_TRUE(acl.check(w, true, "plugin:event|unlisten")) << w;
    // Every other shell command is refused, and the error text names the refused command.
    for (const char* cmd : {"plugin:window|show", "plugin:window|set_size", "plugin:window|hide",
                            "plugin:event|emit", "plugin:global-shortcut|register", "plugin:app|version"}) {
      const auto r = acl.check(w, true, cmd);
      ASSERT_FALSE(r) << cmd;
      EXPECT_EQ(r.error(), std::string("Command ") + cmd + " not allowed by ACL");
    }
  }
  EXPECT_FALSE(acl.check("mainx", true, "plugin:event|listen"));
  EXPECT_FALSE(acl.check("", true, "plugin:event|listen"));
  // With own_page false, even a granted command in a granted window is refused.
  EXPECT_FALSE(acl.check("main", false, "plugin:event|listen"));  // not one of our pages
}

}  // namespace
}  // namespace lumiro::ui
