// Runs on a display only: CTest starts these under a private Xvfb.
#include "app/sys/x11_clipboard.hpp"

#include <cstdio>
#include <cstdlib>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace lumiro {
namespace {

using ::testing::Contains;

std::string run(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buffer[512];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
  ::pclose(p);
  return out;
}

class X11ClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display";
    ASSERT_TRUE(clipboard.connected());
  }
  // Waits for the selection change to come back as an event.
  bool changed_since(std::uint64_t sequence) {
    for (int i = 0; i < 100; ++i) {
      if (clipboard.clipboard_sequence() != sequence) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  X11Clipboard clipboard;
};

TEST_F(X11ClipboardTest, OurTextGoesRoundAndOthersSeeItMarked) {
  const std::uint64_t before = clipboard.clipboard_sequence();
  const std::string text = "Lumiro \u2713 \u0928\u092E\u0938\u094D\u0924\u0947\nsecond line";
  ASSERT_TRUE(clipboard.write_clipboard_text(text));
  EXPECT_TRUE(clipboard.clip_watcher_muted());
  EXPECT_EQ(clipboard.read_clipboard_text(), text);
  EXPECT_TRUE(changed_since(before));
  EXPECT_THAT(clipboard.clipboard_formats(), Contains("ExcludeClipboardContentFromMonitorProcessing"));
  EXPECT_EQ(run("xclip -selection clipboard -o"), text);
}

TEST_F(X11ClipboardTest, ReadsWhatAnotherProgramCopied) {
  const std::uint64_t before = clipboard.clipboard_sequence();
  std::string big(300'000, 'x');  // more than one request carries: sent in pieces
  run("head -c 300000 /dev/zero | tr '\\0' x | xclip -selection clipboard -i >/dev/null 2>&1");
  ASSERT_TRUE(changed_since(before));
  EXPECT_EQ(clipboard.read_clipboard_text(), big);
  EXPECT_THAT(clipboard.clipboard_formats(), Contains("UTF8_STRING"));
  EXPECT_THAT(clipboard.clipboard_formats(), ::testing::Not(Contains("ExcludeClipboardContentFromMonitorProcessing")));

  const std::uint64_t second = clipboard.clipboard_sequence();
  run("printf '\\377 bad' | xclip -selection clipboard -i >/dev/null 2>&1");
  ASSERT_TRUE(changed_since(second));
  EXPECT_EQ(clipboard.read_clipboard_text(), "\xEF\xBF\xBD bad");
}

// Content above one piece goes out as an INCR transfer, and comes in as one.
TEST_F(X11ClipboardTest, LargeContentTravelsInPieces) {
  // Larger than the largest request, which could not carry it whole.
  std::string big;
  for (int i = 0; big.size() < 20'000'000; ++i) big += std::to_string(i) + " ";
  ASSERT_TRUE(clipboard.write_clipboard_text(big));
  EXPECT_EQ(run("xclip -selection clipboard -o"), big) << "another program reads it whole";
  X11Clipboard other;
  ASSERT_TRUE(other.connected());
  EXPECT_EQ(other.read_clipboard_text(), big) << "and so does a second connection of ours";
}

TEST_F(X11ClipboardTest, ReadsALargeCopyOfAnotherProgram) {
  const std::uint64_t before = clipboard.clipboard_sequence();
  // Larger than the largest request: xclip can only send it in pieces.
  run("head -c 20000000 /dev/zero | tr '\\0' y | xclip -selection clipboard -i >/dev/null 2>&1");
  ASSERT_TRUE(changed_since(before));
  const std::optional<std::string> text = clipboard.read_clipboard_text();
  ASSERT_TRUE(text);
  EXPECT_EQ(text->size(), 20000000u);
  EXPECT_EQ(text->find_first_not_of('y'), std::string::npos);
}

}  // namespace
}  // namespace lumiro
