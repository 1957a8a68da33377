/*
 * An in-memory Clipboard with all its state under one mutex. replace is the single place content
 * changes, and each call bumps the sequence. Both writes mute the watcher first and add the
 * exclusion mark. The mute runs on the real steady clock, not on a desktop's fake clock.
 */
#include "app/sys/memory_clipboard.hpp"

namespace lumiro {
namespace {
constexpr const char* kTextFormat = "UTF8_STRING";
}

void MemoryClipboard::replace(std::optional<std::string> text, std::map<std::string, std::string> formats) {
  std::lock_guard lock(mutex_);
  // The text also appears under UTF8_STRING; emplace keeps any UTF8_STRING the caller already
  // gave.
  if (text) formats.emplace(kTextFormat, *text);
  text_ = std::move(text);
  formats_ = std::move(formats);
  // The sequence moves on every replace, even when the content is identical.
  ++sequence_;
}

void MemoryClipboard::copy_text(std::string text, std::map<std::string, std::string> extra) {
  replace(std::move(text), std::move(extra));
}

void MemoryClipboard::copy_files(const std::vector<std::string>& uris) {
  std::string list;
  // Each URI is followed by CRLF, so one URI gives "uri\r\n".
  for (const std::string& uri : uris) list += uri + "\r\n";
  replace(std::nullopt, {{"text/uri-list", list}});
}

void MemoryClipboard::copy_other(std::string format) { replace(std::nullopt, {{std::move(format), "\x89PNG"}}); }

bool MemoryClipboard::write_clipboard_text(std::string_view text) {
  // The mute is set even when the write is then refused.
  mute_clip_watcher();
  {
    std::lock_guard lock(mutex_);
    if (!writable_) return false;
  }
  replace(std::string(text), {{std::string(kExcludeFromHistory), ""}});
  return true;
}

bool MemoryClipboard::write_clipboard_content(const ClipContent& content) {
  mute_clip_watcher();
  {
    std::lock_guard lock(mutex_);
    if (!writable_) return false;
  }
  std::map<std::string, std::string> formats(content.begin(), content.end());
  formats[std::string(kExcludeFromHistory)] = "";
  std::optional<std::string> text;
  // Text comes from UTF8_STRING first, then from the MIME text format; content with neither leaves
  // no text to read.
  if (auto it = content.find(kUtf8Text); it != content.end()) {
    text = it->second;
  } else if (auto mime = content.find(kMimeText); mime != content.end()) {
    text = mime->second;
  }
  replace(std::move(text), std::move(formats));
  return true;
}

void MemoryClipboard::mute_clip_watcher() {
  std::lock_guard lock(mutex_);
  mute_until_ = std::chrono::steady_clock::now() + kMute;
}

void MemoryClipboard::end_mute() {
  std::lock_guard lock(mutex_);
  // Only a mute that was set is ended; a clipboard never muted stays unmuted.
  if (mute_until_) mute_until_ = std::chrono::steady_clock::now();
}

void MemoryClipboard::set_writable(bool writable) {
  std::lock_guard lock(mutex_);
  writable_ = writable;
}

std::uint64_t MemoryClipboard::clipboard_sequence() {
  std::lock_guard lock(mutex_);
  return sequence_;
}

bool MemoryClipboard::clip_watcher_muted() {
  std::lock_guard lock(mutex_);
  // Before the first mute, mute_until_ is empty and this is false.
  return mute_until_ && std::chrono::steady_clock::now() < *mute_until_;
}

std::vector<std::string> MemoryClipboard::clipboard_formats() {
  std::lock_guard lock(mutex_);
  std::vector<std::string> names;
  // Names come out in the map's sorted order.
  for (const auto& [name, data] : formats_) names.push_back(name);
  return names;
}

std::optional<std::string> MemoryClipboard::clipboard_data(std::string_view format) {
  std::lock_guard lock(mutex_);
  auto it = formats_.find(std::string(format));
  if (it == formats_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> MemoryClipboard::read_clipboard_text() {
  std::lock_guard lock(mutex_);
  return text_;
}

}  // namespace lumiro
