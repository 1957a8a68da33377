#include "app/store/clip_watcher.hpp"

#include <condition_variable>
#include <cstring>
#include <mutex>

#include "core/text.hpp"

namespace lumiro {
namespace {

constexpr std::string_view kFileKind = "file";

// Marks that ask clipboard programs to leave the content alone: our own
// writes carry the first; password managers on Linux set the last to
// "secret".
constexpr std::string_view kViewerIgnore = "Clipboard Viewer Ignore";
constexpr std::string_view kPasswordHint = "x-kde-passwordManagerHint";
// Flags whose 32-bit value 0 means "keep out of any history".
constexpr std::string_view kHistoryFlags[] = {"CanIncludeInClipboardHistory", "CanUploadToCloudClipboard"};
constexpr std::string_view kUriList = "text/uri-list";

bool has(const std::vector<std::string>& formats, std::string_view name) {
  for (const std::string& f : formats) {
    if (f == name) return true;
  }
  return false;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::vector<std::string> paths_of_uri_list(std::string_view list) {
  std::vector<std::string> paths;
  while (!list.empty()) {
    std::size_t end = list.find('\n');
    std::string_view line = list.substr(0, end);
    list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.starts_with('#')) continue;
    // file:///path or file://localhost/path; other hosts are not ours to open.
    if (line.starts_with("file://localhost/")) {
      line.remove_prefix(16);
    } else if (line.starts_with("file:///")) {
      line.remove_prefix(7);
    } else {
      continue;
    }
    std::string path;
    bool ok = true;
    for (std::size_t i = 0; i < line.size() && ok; ++i) {
      if (line[i] != '%') {
        path += line[i];
        continue;
      }
      int hi = i + 2 < line.size() ? hex_digit(line[i + 1]) : -1;
      int lo = hi >= 0 ? hex_digit(line[i + 2]) : -1;
      ok = lo >= 0 && (hi | lo) != 0;
      path += static_cast<char>(hi * 16 + lo);
      i += 2;
    }
    if (ok && core::is_valid_utf8(path)) paths.push_back(std::move(path));
  }
  return paths;
}

ClipWatcher::ClipWatcher(ClipStore& store, Desktop& desktop, Hooks hooks)
    : store_(store), desktop_(desktop), hooks_(std::move(hooks)) {}

void ClipWatcher::start() {
  last_sequence_ = desktop_.clipboard().clipboard_sequence();
  settings_ = hooks_.settings();
  store_.prune_clips(settings_.clip_retention_days, settings_.key_retention_hours);
}

bool ClipWatcher::cycle() {
  settings_ = hooks_.settings();
  if (++cycles_ % kPruneEvery == 0) store_.prune_clips(settings_.clip_retention_days, settings_.key_retention_hours);
  std::uint64_t sequence = desktop_.clipboard().clipboard_sequence();
  if (sequence == last_sequence_) return false;
  // Whatever happens below, this change is never looked at again.
  last_sequence_ = sequence;
  if (!examine()) return false;
  if (hooks_.clips_changed) hooks_.clips_changed();
  return true;
}

bool ClipWatcher::excluded_by_format() {
  const std::vector<std::string> formats = desktop_.clipboard().clipboard_formats();
  if (has(formats, kExcludeFromHistory) || has(formats, kViewerIgnore)) return true;
  if (has(formats, kPasswordHint) && desktop_.clipboard().clipboard_data(kPasswordHint) == "secret") return true;
  for (std::string_view flag : kHistoryFlags) {
    if (!has(formats, flag)) continue;
    auto data = desktop_.clipboard().clipboard_data(flag);
    if (!data) continue;
    if (data->size() < sizeof(std::uint32_t)) return true;
    std::uint32_t value = 0;
    std::memcpy(&value, data->data(), sizeof value);
    if (value == 0) return true;
  }
  return false;
}

bool ClipWatcher::examine() {
  if (desktop_.clipboard().clip_watcher_muted()) return false;
  if (!settings_.record_clipboard) return false;
  if (settings_.paused_until > hooks_.now()) return false;
  if (excluded_by_format()) return false;
  const WindowInfo window = desktop_.foreground_window();
  if (is_blocked(settings_.blocked, window.exe)) return false;

  if (has(desktop_.clipboard().clipboard_formats(), kUriList)) {
    if (auto list = desktop_.clipboard().clipboard_data(kUriList)) {
      std::vector<std::string> paths = paths_of_uri_list(*list);
      if (!paths.empty()) {
        std::string joined;
        for (const std::string& p : paths) joined += (joined.empty() ? "" : "\n") + p;
        store_.record_clip(kFileKind, joined, window.app);
        return true;
      }
    }
  }

  auto copied = desktop_.clipboard().read_clipboard_text();
  if (!copied || core::is_blank(*copied)) return false;
  std::string_view text = core::cut_chars(*copied, kMaxChars);
  const std::string kind = hooks_.text_kind(core::cut_chars(text, kKindChars));
  if (kind == "key" && !settings_.keep_keys) return false;
  store_.record_clip(kind, text, window.app);
  return true;
}

void ClipWatcher::run(std::stop_token stop, const std::function<void()>& started) {
  start();
  if (started) started();
  std::mutex mutex;
  std::condition_variable_any wake;
  std::unique_lock lock(mutex);
  for (;;) {
    wake.wait_for(lock, stop, kPoll, [] { return false; });
    if (stop.stop_requested()) return;
    cycle();
  }
}

}  // namespace lumiro
