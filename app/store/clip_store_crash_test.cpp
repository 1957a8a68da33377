// A process killed while it records clips must leave a database that opens
// with every clip it had committed.
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <set>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "app/store/clip_store.hpp"
#include "app/test_support.hpp"

namespace lumiro {
namespace {

// Child: records clips as fast as it can and reports each one after
// record_clip has returned, until it is killed.
[[noreturn]] void record_burst(const std::filesystem::path& file, int round, int report) {
  ClipStore store(file);
  for (std::uint32_t i = 0;; ++i) {
    store.record_clip(i % 7 == 0 ? "code" : "text", fmt::format("round {} clip {} {:0>200}", round, i, i), "Burst");
    if (i % 50 == 49) store.prune_clips(30, 24);
    if (::write(report, &i, sizeof i) != sizeof i) ::_exit(1);
  }
}

TEST(ClipStoreCrash, KilledWhileRecordingKeepsEveryCommittedClip) {
  testing::TempDir folder;
  const auto file = folder.path() / "clips.sqlite";
  std::set<std::string> committed;
  for (int round = 0; round < 4; ++round) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      record_burst(file, round, fds[1]);
    }
    ::close(fds[1]);
    std::uint32_t i = 0;
    int seen = 0;
    // Kill it at a different point in each round, in the middle of its work.
    const int kill_after = 150 + 97 * round;
    while (::read(fds[0], &i, sizeof i) == sizeof i) {
      committed.insert(fmt::format("round {} clip {} {:0>200}", round, i, i));
      if (++seen == kill_after) ::kill(child, SIGKILL);
    }
    ::close(fds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  }
  ASSERT_GE(committed.size(), 4u * 150);
  ASSERT_LT(committed.size(), 2000u) << "the count limit would prune committed clips";

  ClipStore reopened(file);
  ASSERT_FALSE(reopened.in_memory());

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "ok");
  sqlite3_finalize(s);

  std::set<std::string> stored;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT text FROM clips", -1, &s, nullptr), SQLITE_OK);
  while (sqlite3_step(s) == SQLITE_ROW) stored.insert(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
  sqlite3_finalize(s);
  sqlite3_close(db);

  for (const std::string& text : committed) EXPECT_TRUE(stored.contains(text)) << text.substr(0, 24);
}

}  // namespace
}  // namespace lumiro
