#include "app/page/timed_read.hpp"

#include <gtest/gtest.h>

namespace lumiro {
namespace {

using namespace std::chrono_literals;

WindowInfo window() {
  WindowInfo w;
  w.app = "Notes";
  w.hwnd = 42;
  w.pid = 7;
  return w;
}

struct Fixture {
  FakeDesktop desktop;
  std::shared_ptr<FakeNode> root = std::make_shared<FakeNode>();
  Fixture() {
    root->name = "Notes window";
    root->pid = 7;
    desktop.a11y.set_window(42, root);
  }
  ~Fixture() {
    desktop.a11y.release();
    desktop.reader_threads().wait_idle(10s);
  }
  void page_text(std::string text) {
    FakeNode& doc = root->add(FakeNode{});
    doc.role = Role::kDocument;
    doc.text = std::move(text);
  }
};

constexpr ReadLimits kQuick{50ms, 12000, 100ms};

TEST(TimedRead, AnswersTheReadersRecord) {
  Fixture f;
  f.page_text("some page text");
  const PageRecord page = read_window_text(f.desktop, window(), kQuick);
  EXPECT_EQ(page.title, "Notes window");
  EXPECT_EQ(page.text, "some page text");
}

TEST(TimedRead, AHungWindowGivesTheTimeOutRecordInTime) {
  Fixture f;
  f.desktop.a11y.hang();
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(read_window_text(f.desktop, window(), kQuick), timed_out_page("Notes"));
  const auto waited = std::chrono::steady_clock::now() - started;
  EXPECT_GE(waited, 150ms);
  EXPECT_LT(waited, 2s);
  EXPECT_EQ(read_page_for_rewrite(f.desktop, window(), kQuick), std::nullopt);
}

TEST(TimedRead, HungReadersDoNotPileUp) {
  Fixture f;
  f.desktop.a11y.hang();
  for (int i = 0; i < 4; ++i) (void)read_window_text(f.desktop, window(), kQuick);
  EXPECT_EQ(f.desktop.reader_threads().running(), 4);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(read_window_text(f.desktop, window(), {10s, 100}), timed_out_page("Notes"));
  EXPECT_LT(std::chrono::steady_clock::now() - started, 1s) << "refused at once, not waited for";
  EXPECT_EQ(f.desktop.reader_threads().running(), 4);
  f.desktop.a11y.release();
  ASSERT_TRUE(f.desktop.reader_threads().wait_idle(5s));
  f.page_text("readable again");
  EXPECT_EQ(read_window_text(f.desktop, window(), kQuick).text, "readable again");
}

TEST(TimedRead, TheRewriteNeedsFortyCharacters) {
  const struct {
    const char* name;
    std::string text;
    bool page;
  } cases[] = {
      {"forty", std::string(40, 'a'), true},
      {"thirty-nine", std::string(39, 'a'), false},
      {"white space does not count", "  \n" + std::string(39, 'a') + " \t", false},
      {"astral characters count once", std::string(36, 'a') + "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.page_text(c.text);
    const auto page = read_page_for_rewrite(f.desktop, window(), kQuick);
    ASSERT_EQ(page.has_value(), c.page);
    if (page) {
      EXPECT_EQ(page->text, c.text) << "kept untrimmed";
    }
  }
  Fixture f;
  f.page_text("short");
  EXPECT_EQ(read_page_for_ask(f.desktop, window(), kQuick).text, "short") << "the ask side judges for itself";
}

TEST(TimedRead, TheFlowsLimits) {
  EXPECT_EQ(kRewriteRead.budget + kRewriteRead.grace, 2500ms);
  EXPECT_EQ(kRewriteRead.max_chars, 12000u);
  EXPECT_EQ(kAskRead.budget + kAskRead.grace, 4500ms);
  EXPECT_EQ(kAskRead.max_chars, 60000u);
}

}  // namespace
}  // namespace lumiro
