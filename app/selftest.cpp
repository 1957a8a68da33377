#include "app/selftest.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace lumiro {
namespace {

constexpr std::string_view kTempName = "lumiro-selftest.bin";
constexpr std::string_view kProtectedSample = "secret text";
constexpr std::string_view kClipboardSample = "Lumiro \u2713 \u0928\u092E\u0938\u094D\u0924\u0947";
constexpr std::string_view kHistorySample = "lumiro selftest copy";
constexpr std::string_view kHistoryApp = "Test";

constexpr std::string_view kCheckNames[] = {
    "DPAPI encrypts and decrypts",
    "nothing is stored in plain text",
    "clipboard round trip",
    "clipboard history saves and finds",
};

// The sample file lives in a folder other users can write to, under a name
// anyone can guess: it is only ever created afresh (never through a link),
// and only a leftover of our own is removed first.
struct TempSample {
  std::filesystem::path path;
  bool created = false;

  explicit TempSample(std::filesystem::path p) : path(std::move(p)) {}
  ~TempSample() {
    if (created) ::unlink(path.c_str());
  }

  bool write(std::string_view bytes) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) ::unlink(path.c_str());
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    created = true;
    bool ok = true;
    for (std::size_t done = 0; ok && done < bytes.size();) {
      ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      ok = n > 0;
      if (ok) done += static_cast<std::size_t>(n);
    }
    return ::close(fd) == 0 && ok;
  }

  std::optional<std::string> read() const {
    if (!created) return std::nullopt;
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string bytes;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return bytes;
  }
};

// Check 4 records, finds and removes its own entry. The entry is told from
// the user's by its exact text and the application "Test"; one the user had
// copied with exactly that text before is left in place.
bool history_check(ClipStore& store) {
  auto ours = [](const ClipRow& row) { return row.preview == kHistorySample && row.app == kHistoryApp; };
  bool already_there = false;
  for (const ClipRow& row : store.list_clips(kHistorySample, "all")) already_there |= row.preview == kHistorySample;
  store.record_clip("text", kHistorySample, kHistoryApp);
  const std::vector<ClipRow> found = store.list_clips(kHistorySample, "all");
  if (!already_there) {
    for (const ClipRow& row : found) {
      if (ours(row)) store.delete_clip(row.id);
    }
  }
  return found.size() == 1;
}

}  // namespace

std::string selftest_report(const std::array<bool, 4>& passed) {
  std::string report;
  bool all = true;
  for (std::size_t i = 0; i < passed.size(); ++i) {
    report += passed[i] ? "ok  " : "FAIL";
    report += ' ';
    report += kCheckNames[i];
    report += '\n';
    all = all && passed[i];
  }
  report += all ? "ALL PASSED\n" : "FAILED\n";
  return report;
}

bool run_selftest(const std::filesystem::path& report, const SelftestServices& services) {
  std::array<bool, 4> passed{};
  {
    TempSample sample(services.temp_dir / kTempName);
    auto blob = services.vault.protect(kProtectedSample);
    if (blob && sample.write(*blob)) {
      auto stored = sample.read();
      auto plain = stored ? services.vault.unprotect(*stored) : std::nullopt;
      passed[0] = plain == kProtectedSample;
    }
    // An ASCII text is found in the lossily decoded bytes exactly when it is
    // in the raw bytes.
    if (auto stored = sample.read()) passed[1] = stored->find(kProtectedSample) == std::string::npos;
  }

  if (services.clipboard.write_clipboard_text(kClipboardSample)) {
    passed[2] = services.clipboard.read_clipboard_text() == kClipboardSample;
  }

  passed[3] = history_check(services.store);

  std::ofstream out(report, std::ios::binary | std::ios::trunc);
  out << selftest_report(passed);
  return passed[0] && passed[1] && passed[2] && passed[3];
}

}  // namespace lumiro
