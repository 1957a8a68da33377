/*
 * Tests saving, restoring and the exclusion check against a MemoryClipboard.
 */
#include "app/sys/clipboard.hpp"

#include <gtest/gtest.h>

#include "app/sys/memory_clipboard.hpp"

namespace lumiro {
namespace {

TEST(SaveClipboard, KeepsContentFormatsWithinTheSize) {
  MemoryClipboard clip;
  // copy_text adds "abc" under UTF8_STRING. With a budget of 10, TARGETS is dropped as bookkeeping
  // and the 100-byte HTML does not fit, leaving "abc" and "png" for 6 bytes in all.
  clip.copy_text("abc", {{"TARGETS", "x"}, {"text/html", std::string(100, 'h')}, {"image/png", "png"}});
  const auto saved = save_clipboard(clip, 10);
  ASSERT_TRUE(saved);
  EXPECT_EQ(*saved, (ClipContent{{"UTF8_STRING", "abc"}, {"image/png", "png"}}))
      << "bookkeeping targets and formats past the size are left out";
  // A fresh clipboard has no formats and no text, so nothing is saved.
  EXPECT_EQ(save_clipboard(*std::make_unique<MemoryClipboard>()), std::nullopt);
}

TEST(SaveClipboard, RestoresWhatItSaved) {
  MemoryClipboard clip;
  clip.copy_files({"file:///tmp/a.txt"});
  const auto saved = save_clipboard(clip);
  // The clipboard is overwritten first, so the checks that follow prove the restore rather than
  // leftover content.
  clip.write_clipboard_text("pasted");
  ASSERT_TRUE(saved && clip.write_clipboard_content(*saved));
  EXPECT_EQ(clip.clipboard_data("text/uri-list"), "file:///tmp/a.txt\r\n");
  // The saved content holds no text format, so the restore sets no text.
  EXPECT_EQ(clip.read_clipboard_text(), std::nullopt);
}

TEST(ClipboardExcluded, MarksAndPasswordHints) {
  const struct {
    const char* name;
    std::map<std::string, std::string> formats;
    bool excluded;
  } cases[] = {
      {"plain", {}, false},
      {"exclusion mark", {{std::string(kExcludeFromHistory), ""}}, true},
      {"password manager secret", {{std::string(kPasswordManagerHint), "secret"}}, true},
      {"password manager, not secret", {{std::string(kPasswordManagerHint), "plain"}}, false},
  };
  for (const auto& c : cases) {
    MemoryClipboard clip;
    // Each case's formats sit beside the text "x" written under UTF8_STRING.
    clip.copy_text("x", c.formats);
    EXPECT_EQ(clipboard_excluded(clip), c.excluded) << c.name;
  }
}

}  // namespace
}  // namespace lumiro
