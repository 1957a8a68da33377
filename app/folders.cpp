/*
 * Works out the private data folder from the environment and makes sure it exists, belongs to the
 * effective user and is closed to group and others. replace_file swaps in new file contents by
 * writing a temporary sibling, syncing it and renaming it over the target. now_secs gives
 * wall-clock seconds as a double.
 */
#include "app/folders.hpp"

#include <chrono>
#include <cstdlib>
#include <system_error>

#include <fmt/core.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumiro {
namespace {

// Unset and set-but-empty variables both come back empty, so callers treat them alike.
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::filesystem::path home_dir() {
  std::string home = env("HOME");
  if (!home.empty()) return home;
  // getpwuid_r keeps this free of shared static buffers.
  struct passwd pw {};
  struct passwd* out = nullptr;
  char buf[4096];
  // With HOME empty, the password record of the real user is tried; if that lookup fails,
  // including a record too large for the 4096-byte buffer, the root folder is used.
  if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &out) == 0 && out && out->pw_dir) return out->pw_dir;
  return "/";
}

std::filesystem::path base_dir() {
  std::string appdata = env("APPDATA");
  if (!appdata.empty()) return appdata;
  std::string xdg = env("XDG_CONFIG_HOME");
  // The XDG rules ignore a relative value.
  if (!xdg.empty() && xdg.front() == '/') return xdg;
  return home_dir() / ".config";
}

}  // namespace

std::expected<void, std::string> ensure_private_dir(const std::filesystem::path& dir) {
  std::error_code ec;
  if (!dir.parent_path().empty()) std::filesystem::create_directories(dir.parent_path(), ec);
  // Any error from creating the parents is dropped, so a missing parent shows up here as the mkdir
  // errno; an existing folder (EEXIST) goes on to the checks.
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
    return std::unexpected(std::system_category().message(errno));
  struct stat st {};
  // lstat rather than stat, so a symbolic link standing in for the folder fails the S_ISDIR test
  // instead of being followed.
  if (lstat(dir.c_str(), &st) != 0) return std::unexpected(std::system_category().message(errno));
  if (!S_ISDIR(st.st_mode)) return std::unexpected(fmt::format("{} is not a folder.", dir.string()));
  if (st.st_uid != geteuid()) return std::unexpected(fmt::format("{} belongs to another user.", dir.string()));
  // Mode 0755 gives 0755 & 077 = 055, so it is tightened to 0700; a folder already at 0700 is not
  // touched.
  if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0)
    return std::unexpected(std::system_category().message(errno));
  return {};
}

std::filesystem::path app_data_dir() {
  std::filesystem::path dir = base_dir() / "Lumiro";
  (void)ensure_private_dir(dir);
  return dir;
}

std::expected<void, std::string> replace_file(const std::filesystem::path& target, const std::filesystem::path& tmp,
                                              std::string_view bytes) {
  // errno is read before unlink, which may overwrite it, and the partly written temporary file is
  // removed.
  auto fail = [&tmp] {
    std::string error = std::system_category().message(errno);
    ::unlink(tmp.c_str());
    return std::unexpected(error);
  };
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected(std::system_category().message(errno));
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // An interrupted write is retried; a short write only advances done, and the loop writes the
    // rest.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int saved = errno;
      ::close(fd);
      errno = saved;
      return fail();
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) {
    int saved = errno;
    ::close(fd);
    errno = saved;
    return fail();
  }
  if (::close(fd) != 0 || ::rename(tmp.c_str(), target.c_str()) != 0) return fail();
  return {};
}

double now_secs() {
  using namespace std::chrono;
  auto ns = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
  if (ns <= 0) return 0.0;
  // Whole seconds and the remainder are converted separately so one large double does not lose the
  // nanoseconds: ns = 2,500,000,001 gives 2 + 0.500000001.
  return static_cast<double>(ns / 1'000'000'000) + static_cast<double>(ns % 1'000'000'000) / 1e9;
}

}  // namespace lumiro
