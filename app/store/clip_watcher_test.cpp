#include "app/store/clip_watcher.hpp"

#include <thread>

#include <fmt/core.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/sys/desktop.hpp"

namespace lumiro {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr double kNow = 1'800'000'000;

WindowInfo window(std::string exe, std::string app) {
  WindowInfo w;
  w.exe = std::move(exe);
  w.app = std::move(app);
  return w;
}

// A watcher over an in-memory store and clipboard, with settings, clock and
// classifier the test controls.
struct WatcherRig {
  WatcherRig()
      : store_(std::nullopt, [this] { return now_; }),
        watcher_(store_, desktop_,
                 {.settings = [this] { return settings_; },
                  .text_kind =
                      [this](std::string_view text) {
                        classified_.push_back(text.size());
                        return std::string(text.starts_with("sk-") ? "key" : "text");
                      },
                  .clips_changed = [this] { ++events_; },
                  .now = [this] { return now_; }}) {
    desktop_.front = window("editor", "Editor");
  }

  std::vector<ClipRow> all() { return store_.list_clips("", "all"); }
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const ClipRow& row : all()) out.push_back(*store_.take_clip_text(row.id));
    return out;
  }

  double now_ = kNow;
  WatchSettings settings_{.keep_keys = true, .blocked = {"keepass.exe"}};
  std::vector<std::size_t> classified_;
  int events_ = 0;
  ClipStore store_;
  FakeDesktop desktop_;
  MemoryClipboard& clipboard_ = desktop_.clip;
  ClipWatcher watcher_;
};

class ClipWatcherTest : public ::testing::Test, public WatcherRig {};

TEST_F(ClipWatcherTest, RecordsOnlyChangesAfterStart) {
  clipboard_.copy_text("there before");
  watcher_.start();
  EXPECT_FALSE(watcher_.cycle());
  clipboard_.copy_text("copied later");
  EXPECT_TRUE(watcher_.cycle());
  EXPECT_FALSE(watcher_.cycle()) << "a change is examined once";
  EXPECT_THAT(texts(), ElementsAre("copied later"));
  EXPECT_EQ(events_, 1);
}

TEST_F(ClipWatcherTest, CopyingTheSameTextTwiceIsOneEntryWithTwoUses) {
  watcher_.start();
  desktop_.front = window("writer", "Writer");
  clipboard_.copy_text("again");
  watcher_.cycle();
  desktop_.front = window("terminal", "Terminal");
  clipboard_.copy_text("again");
  watcher_.cycle();
  auto rows = all();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].uses, 2);
  EXPECT_EQ(rows[0].app, "Terminal");
  EXPECT_EQ(events_, 2);
}

TEST_F(ClipWatcherTest, WhatIsLeftOut) {
  struct Case {
    const char* what;
    std::function<void(WatcherRig&)> copy;
    bool recorded;
  };
  auto text_with = [](std::map<std::string, std::string> formats) {
    return [formats](WatcherRig& t) { t.clipboard_.copy_text("copied", formats); };
  };
  auto from = [](std::string exe) {
    return [exe](WatcherRig& t) {
      t.desktop_.front = window(exe, "App");
      t.clipboard_.copy_text("copied");
    };
  };
  auto zero = std::string(4, '\0');
  const Case cases[] = {
      {"plain text", text_with({}), true},
      {"our own write", [](WatcherRig& t) { t.clipboard_.write_clipboard_text("copied"); }, false},
      {"our own write, mute over", [](WatcherRig& t) {
         t.clipboard_.write_clipboard_text("copied");
         t.clipboard_.end_mute();
       }, false},
      {"a copy while muted", [](WatcherRig& t) {
         t.clipboard_.mute_clip_watcher();
         t.clipboard_.copy_text("copied");
       }, false},
      {"recording off", [](WatcherRig& t) {
         t.settings_.record_clipboard = false;
         t.clipboard_.copy_text("copied");
       }, false},
      {"paused", [](WatcherRig& t) {
         t.settings_.paused_until = kNow + 60;
         t.clipboard_.copy_text("copied");
       }, false},
      {"pause over", [](WatcherRig& t) {
         t.settings_.paused_until = kNow - 1;
         t.clipboard_.copy_text("copied");
       }, true},
      {"exclusion mark", text_with({{"ExcludeClipboardContentFromMonitorProcessing", ""}}), false},
      {"viewer ignore", text_with({{"Clipboard Viewer Ignore", ""}}), false},
      {"password manager secret", text_with({{"x-kde-passwordManagerHint", "secret"}}), false},
      {"password manager other hint", text_with({{"x-kde-passwordManagerHint", "none"}}), true},
      {"history flag 0", text_with({{"CanIncludeInClipboardHistory", zero}}), false},
      {"history flag 1", text_with({{"CanIncludeInClipboardHistory", std::string("\1\0\0\0", 4)}}), true},
      {"cloud flag 0", text_with({{"CanIncludeInClipboardHistory", std::string("\1\0\0\0", 4)},
                                  {"CanUploadToCloudClipboard", zero}}), false},
      {"history flag too short", text_with({{"CanIncludeInClipboardHistory", "\1"}}), false},
      {"blocked application", from("keepass.exe"), false},
      {"blocked by its suffix", from("KeePass.EXE"), false},
      {"not blocked by a longer name", from("notkeepass.exe.bak"), true},
      {"blank text", [](WatcherRig& t) { t.clipboard_.copy_text(" \n\t\u00a0"); }, false},
      {"a picture", [](WatcherRig& t) { t.clipboard_.copy_other("image/png"); }, false},
      {"a key, keys kept", [](WatcherRig& t) { t.clipboard_.copy_text("sk-abc"); }, true},
      {"a key, keys not kept", [](WatcherRig& t) {
         t.settings_.keep_keys = false;
         t.clipboard_.copy_text("sk-abc");
       }, false},
  };
  for (const Case& c : cases) {
    WatcherRig t;
    t.watcher_.start();
    c.copy(t);
    EXPECT_EQ(t.watcher_.cycle(), c.recorded) << c.what;
    EXPECT_EQ(t.all().size(), c.recorded ? 1u : 0u) << c.what;
    EXPECT_EQ(t.events_, c.recorded ? 1 : 0) << c.what;
  }
}

TEST_F(ClipWatcherTest, ACopyDuringThePauseStaysOutAfterIt) {
  watcher_.start();
  settings_.paused_until = kNow + 1;
  clipboard_.copy_text("during the pause");
  watcher_.cycle();
  now_ = kNow + 2;
  watcher_.cycle();
  watcher_.cycle();
  EXPECT_THAT(all(), IsEmpty());
}

TEST_F(ClipWatcherTest, RecordsCopiedFilesAsOneEntry) {
  watcher_.start();
  clipboard_.copy_files({"file:///home/ann/report.pdf", "file:///home/ann/My%20Photos/a%C3%A9.jpg",
                         "file://localhost/tmp/notes.txt"});
  ASSERT_TRUE(watcher_.cycle());
  auto rows = all();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].kind, "file");
  EXPECT_EQ(rows[0].app, "Editor");
  EXPECT_EQ(store_.take_clip_text(rows[0].id), "/home/ann/report.pdf\n/home/ann/My Photos/aé.jpg\n/tmp/notes.txt");
}

TEST(UriList, KeepsLocalFilesOnly) {
  struct Case {
    std::string list;
    std::vector<std::string> paths;
  };
  const Case cases[] = {
      {"file:///a\r\nfile:///b\r\n", {"/a", "/b"}},
      {"# comment\nfile:///a%2Fb", {"/a/b"}},
      {"https://example.com/x\r\nfile://server/share/x\r\nfile:///ok", {"/ok"}},
      {"file:///bad%zz\r\nfile:///nul%00\r\nfile:///cut%4\r\nfile:///%FF%FE", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(paths_of_uri_list(c.list), c.paths) << c.list;
}

TEST_F(ClipWatcherTest, CopiedFilesThatAreNotLocalFallBackToText) {
  watcher_.start();
  clipboard_.copy_files({"https://example.com/page"});
  EXPECT_FALSE(watcher_.cycle()) << "no path and no text";
}

TEST_F(ClipWatcherTest, CutsLongTextsAndClassifiesTheirStart) {
  watcher_.start();
  std::string text;
  for (int i = 0; i < 250'000; ++i) text += "é";
  clipboard_.copy_text(text);
  ASSERT_TRUE(watcher_.cycle());
  EXPECT_THAT(classified_, ElementsAre(2 * 5'000u));
  EXPECT_THAT(texts(), ElementsAre(text.substr(0, 2 * 200'000)));
}

TEST_F(ClipWatcherTest, RecordsTheTextUntrimmed) {
  watcher_.start();
  clipboard_.copy_text("  padded \n");
  watcher_.cycle();
  EXPECT_THAT(texts(), ElementsAre("  padded \n"));
}

TEST_F(ClipWatcherTest, PrunesAtStartAndEvery600thCycle) {
  settings_.clip_retention_days = 1;
  now_ = kNow - 3 * 86'400;
  store_.record_clip("text", "old before start", "Editor");
  now_ = kNow;
  watcher_.start();
  EXPECT_THAT(all(), IsEmpty());

  now_ = kNow - 3 * 86'400;
  store_.record_clip("text", "old after start", "Editor");
  now_ = kNow;
  for (int i = 1; i < 600; ++i) watcher_.cycle();
  EXPECT_EQ(all().size(), 1u);
  settings_.clip_retention_days = 7;  // each prune takes the settings of its cycle
  watcher_.cycle();
  EXPECT_EQ(all().size(), 1u);
  for (int i = 0; i < 599; ++i) watcher_.cycle();
  settings_.clip_retention_days = 2;
  watcher_.cycle();
  EXPECT_THAT(all(), IsEmpty());
}

TEST(IsBlocked, CaseInsensitiveSuffix) {
  struct Case {
    std::vector<std::string> blocked;
    const char* exe;
    bool blocked_out;
  };
  const Case cases[] = {
      {{"keepass.exe"}, "keepassxc.exe", false},
      {{"KeePassXC.exe"}, "keepassxc.exe", true},
      {{"xc.exe"}, "keepassxc.exe", true},
      {{"", "other"}, "keepassxc", false},
      {{""}, "", false},
      {{" "}, "my app", false},
      {{" app"}, "my app", true},
      {{"ÉDITEUR"}, "éditeur", true},
      {{"keepassxc"}, "KEEPASSXC", true},
  };
  for (const Case& c : cases) EXPECT_EQ(is_blocked(c.blocked, c.exe), c.blocked_out) << c.exe;
}

TEST_F(ClipWatcherTest, RunsUntilStopped) {
  std::jthread thread([this](std::stop_token stop) { watcher_.run(stop); });
  // Wait for the watcher to note the starting clipboard.
  for (int i = 0; i < 200 && all().empty(); ++i) {
    clipboard_.copy_text(fmt::format("copy {}", i));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_FALSE(all().empty());
  auto started = std::chrono::steady_clock::now();
  thread.request_stop();
  thread.join();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(400));
}

}  // namespace
}  // namespace lumiro
