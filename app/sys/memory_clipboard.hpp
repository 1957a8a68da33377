// An in-memory clipboard for tests and the driver: other applications
// "copy" through copy_text and copy_files, and the program's own writes carry
// the exclusion mark and mute the watcher, as on the desktop.
#pragma once

#include <chrono>
#include <map>
#include <mutex>

#include "app/sys/clipboard.hpp"

namespace lumiro {

class MemoryClipboard final : public Clipboard {
 public:
  static constexpr std::chrono::milliseconds kMute{1500};

  // Another application puts text on the clipboard, with extra formats
  // (name to bytes) such as the exclusion marks.
  void copy_text(std::string text, std::map<std::string, std::string> extra = {});
  // A file manager copies files (URIs).
  void copy_files(const std::vector<std::string>& uris);
  // Something that is not text (a picture).
  void copy_other(std::string format);

  // Lets the mute run out at once.
  void end_mute();
  // Makes later writes fail (false), as with a clipboard another program holds.
  void set_writable(bool writable);

  std::uint64_t clipboard_sequence() override;
  std::vector<std::string> clipboard_formats() override;
  std::optional<std::string> clipboard_data(std::string_view format) override;
  std::optional<std::string> read_clipboard_text() override;
  bool write_clipboard_text(std::string_view text) override;
  bool write_clipboard_content(const ClipContent& content) override;
  void mute_clip_watcher() override;
  bool clip_watcher_muted() override;

 private:
  void replace(std::optional<std::string> text, std::map<std::string, std::string> formats);

  std::mutex mutex_;
  std::uint64_t sequence_ = 1;
  std::optional<std::string> text_;
  std::map<std::string, std::string> formats_;
  std::optional<std::chrono::steady_clock::time_point> mute_until_;
  bool writable_ = true;
};

}  // namespace lumiro
